#pragma once

#include "ArtFonts.h"

#include <vector>

// Every picture the editor embeds, drawn from code.
struct ArtImage
{
    juce::String name; // resource name, written as <name>.png
    juce::Image image;
    int frames;        // film-strip frames stacked top to bottom; 1 for single pictures
};

std::vector<ArtImage> drawPedalArt (const ArtFonts& fonts);
