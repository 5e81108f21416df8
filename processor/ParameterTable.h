#pragma once

#include <array>

/** One automatable parameter as the processor creates it: a continuous range with skew 1. */
struct ParameterDefinition
{
    const char* id;   // what hosts store automation under: never change these
    const char* name; // shown by hosts; without its blanks, the preset record's attribute name
    float start;
    float end;
    float defaultValue; // plain, inside the range
};

/** Parameter indices; they double as the engine's input indices 0..17. */
namespace ParameterIndex
{
enum : int
{
    enable = 0,
    boostEnable = 1,
    gainType = 2,
    dynamicsType = 3,
    ampSwitch = 4,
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
    cabinet = 15,
    boostLevel = 16,
    blendLevel = 17
};
} // namespace ParameterIndex

constexpr int numParameters = 18;

/** The engine input that switches the cabinet on (1) or off (0); not a parameter. */
constexpr int cabinetEnableInput = 18;

/** The 18 parameters in index order. */
extern const std::array<ParameterDefinition, numParameters> parameterTable;

/** The index of the parameter with this ID, or -1. */
int findParameterIndex (const char* id);
