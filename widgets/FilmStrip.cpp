#include "FilmStrip.h"

namespace velquor::filmstrip
{
int frameHeight (const juce::Image& strip, int numFrames)
{
    return strip.isValid() ? strip.getHeight() / juce::jmax (1, numFrames) : 0;
}

int frameWidth (const juce::Image& strip)
{
    return strip.isValid() ? strip.getWidth() : 0;
}

int frameIndex (juce::Slider& slider, int numFrames)
{
    const auto proportion = static_cast<float> (slider.valueToProportionOfLength (slider.getValue()));
    const auto clamped = proportion > 0.0f ? juce::jmin (1.0f, proportion) : 0.0f; // NaN shows frame 0

    // Truncated, never rounded to the nearest frame. The knobs' step is 1/127 in single precision,
    // a hair below the true 1/127, so k steps land a few float roundings short of frame k: that
    // shortfall (a millionth, relative) and nothing more is forgiven.
    const auto lastFrame = juce::jmax (0, numFrames - 1);
    const auto position = static_cast<float> (lastFrame) * clamped;
    return static_cast<int> (juce::jmin (static_cast<double> (lastFrame), static_cast<double> (position) * (1.0 + 1.0e-6)));
}

void drawFrame (juce::Graphics& g, const juce::Image& strip, int index, int frameWidth, int frameHeight,
                juce::Rectangle<int> area)
{
    if (! strip.isValid() || frameWidth <= 0 || frameHeight <= 0 || area.isEmpty())
        return;

    g.drawImage (strip, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 0, index * frameHeight, frameWidth, frameHeight, false);
}
} // namespace velquor::filmstrip
