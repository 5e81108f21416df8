#pragma once

#include <array>

// Where the editor draws each widget over the face, in face pixels, and the sizes of the pictures.
// The art puts the picture of each control exactly there, so a widget's frames cover it seamlessly.
namespace PedalGeometry
{
struct Spot
{
    int x, y;
};

constexpr int faceWidth = 485, faceHeight = 591;

constexpr int knobWidth = 101, knobHeight = 100, knobFrames = 128;
constexpr std::array<Spot, 8> knobSpots { { { 28, 29 }, { 136, 29 }, { 248, 29 }, { 360, 29 },
                                            { 28, 161 }, { 136, 161 }, { 248, 161 }, { 360, 161 } } };

constexpr int switchWidth = 24, switchHeight = 38, switchFrames = 3;
constexpr std::array<Spot, 4> switchSpots { { { 119, 124 }, { 230, 124 }, { 343, 124 }, { 230, 255 } } };

constexpr int ledWidth = 41, ledHeight = 42;
constexpr Spot boostLedSpot { 66, 298 }, activityLedSpot { 379, 298 };

constexpr int footWidth = 120, footHeight = 129;
constexpr Spot boostFootSpot { 38, 443 }, bypassFootSpot { 343, 443 };

constexpr int logoWidth = 150, logoHeight = 21;
} // namespace PedalGeometry
