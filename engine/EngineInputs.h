#pragma once

/** Engine input indices, shared with the processor's parameter indices. */
namespace EngineInput
{
enum : int
{
    enable = 0,
    boostEnable = 1,
    gainType = 2,
    dynamicsType = 3,
    ampSwitch = 4, // ignored by the engine
    eqType = 5,
    gain = 6,
    dynamics1 = 7,
    dynamics2 = 8,
    level = 9,
    bass = 10,
    eq1 = 11,
    eq2 = 12,
    treble = 13,
    ampMode = 14,
    cabinet = 15, // ignored by the engine
    boostLevel = 16,
    blendLevel = 17,
    cabinetEnable = 18,
    count = 19
};
}
