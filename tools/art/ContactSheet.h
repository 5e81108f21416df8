#pragma once

#include "PedalArt.h"

// One picture for review by eye: the editor mocked up with the widgets' frames over the face,
// then every frame of every strip and the single pictures, on a neutral grey.
juce::Image drawContactSheet (const std::vector<ArtImage>& images);
