/*
 * Gives each of the eighteen parameters its ID, display name and normalised default, in index
 * order; the hosting tests compare these against what each host reports.
 */
#pragma once

/** The plug-in's parameters as every host must list them, in their order. */
struct Expected
{
    const char* id;
    const char* name;
    float normalisedDefault;
};

/* A parameter's position in this array is the index the tests use; for example, 14 is AMP and 15
   is CAB. */
const Expected expectedParameters[] = {
    { "ENABLE", "Bypass", 1.0f },   { "BOOSTEN", "Boost", 0.0f },      { "GAINT", "Gain Toggle", 0.0f },
    { "DYNAT", "Dyna Toggle", 0.0f }, { "AMPT", "Amp Toggle", 1.0f },  { "EQT", "EQ Toggle", 0.0f },
    { "GAIN", "Gain", 0.5f },       { "DYNA1", "Dyna 1", 0.5f },       { "DYNA2", "Dyna 2", 0.5f },
    { "LEVEL", "Level", 0.5f },     { "BASS", "Bass", 0.5f },          { "EQ1", "EQ1", 0.5f },
    { "EQ2", "EQ2", 0.5f },         { "TREBLE", "Treble", 0.5f },      { "AMP", "Amp Mode", 0.5f },
    { "CAB", "Cab Mode", 0.0f },    { "BOOSTL", "Boost Level", 0.5f }, { "BLENDL", "Blend", 1.0f },
};
