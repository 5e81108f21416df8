#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Film strips: every frame of a control in one image, stacked top to bottom, each as wide as the
    image and of equal height. Rows below the last whole frame are never shown. */
namespace velquor::filmstrip
{
/** Height of one frame; an image that failed to decode has no frames, so 0. */
int frameHeight (const juce::Image& strip, int numFrames);

/** Width of one frame, the strip's width; 0 for an image that failed to decode. */
int frameWidth (const juce::Image& strip);

/** The frame a slider's value shows: its proportion along the range, in single precision, times the
    last frame's index, truncated. Never rounds to the nearest frame. */
int frameIndex (juce::Slider& slider, int numFrames);

/** Draws frame `index` straight out of the strip into `area`, scaled if the sizes differ. Without
    pixels to take (an undecoded image, a frame of no height) nothing is drawn. */
void drawFrame (juce::Graphics& g, const juce::Image& strip, int index, int frameWidth, int frameHeight,
                juce::Rectangle<int> area);
} // namespace velquor::filmstrip
