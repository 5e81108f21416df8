/*
 * Holds the 18 parameter definitions in engine-input order, so a definition's place in the table
 * is its parameter index. It also turns a stored ID back into that index.
 */
#include "ParameterTable.h"

#include <cstring>

// Plain ranges differ: the toggles GAINT, DYNAT and EQT run 0..2, AMP runs 0..4, and the rest run
// 0..1.
const std::array<ParameterDefinition, numParameters> parameterTable { {
    { "ENABLE",  "Bypass",      0.0f, 1.0f, 1.0f },
    { "BOOSTEN", "Boost",       0.0f, 1.0f, 0.0f },
    { "GAINT",   "Gain Toggle", 0.0f, 2.0f, 0.0f },
    { "DYNAT",   "Dyna Toggle", 0.0f, 2.0f, 0.0f },
    { "AMPT",    "Amp Toggle",  0.0f, 1.0f, 1.0f },
    { "EQT",     "EQ Toggle",   0.0f, 2.0f, 0.0f },
    { "GAIN",    "Gain",        0.0f, 1.0f, 0.5f },
    { "DYNA1",   "Dyna 1",      0.0f, 1.0f, 0.5f },
    { "DYNA2",   "Dyna 2",      0.0f, 1.0f, 0.5f },
    { "LEVEL",   "Level",       0.0f, 1.0f, 0.5f },
    { "BASS",    "Bass",        0.0f, 1.0f, 0.5f },
    { "EQ1",     "EQ1",         0.0f, 1.0f, 0.5f },
    { "EQ2",     "EQ2",         0.0f, 1.0f, 0.5f },
    { "TREBLE",  "Treble",      0.0f, 1.0f, 0.5f },
    { "AMP",     "Amp Mode",    0.0f, 4.0f, 2.0f },
    { "CAB",     "Cab Mode",    0.0f, 1.0f, 0.0f }, // the cab of amp-switch position 2, which AMPT's default selects
    { "BOOSTL",  "Boost Level", 0.0f, 1.0f, 0.5f },
    { "BLENDL",  "Blend",       0.0f, 1.0f, 1.0f },
} };

// Linear scan with an exact, case-sensitive match: "GAIN" gives 6, "gain" gives -1.
int findParameterIndex (const char* id)
{
    for (int i = 0; i < numParameters; ++i)
        if (std::strcmp (parameterTable[static_cast<size_t> (i)].id, id) == 0)
            return i;
    return -1;
}
