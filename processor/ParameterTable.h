#pragma once

#include "EngineInputs.h"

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

/** Parameter indices 0..17 are the engine's input indices. */
namespace ParameterIndex = EngineInput;

constexpr int numParameters = 18;

/** The engine input that switches the cabinet on (1) or off (0); not a parameter. */
constexpr int cabinetEnableInput = EngineInput::cabinetEnable;

/** The 18 parameters in index order. */
extern const std::array<ParameterDefinition, numParameters> parameterTable;

/** The index of the parameter with this ID, or -1. */
int findParameterIndex (const char* id);
