#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** Synthetic film strips and pictures of painted components, so tests read what a widget drew. */
namespace widgetpixels
{
/** Frame k's uniform colour: no two frames alike, so a source rectangle one row off shows. */
inline juce::Colour frameColour (int frame)
{
    return juce::Colour::fromRGB (static_cast<juce::uint8> (2 * frame), static_cast<juce::uint8> (255 - frame),
                                  static_cast<juce::uint8> (37 * frame));
}

/** A strip of `frames` frames of width x frameHeight, each filled with its frameColour, plus
    `extraRows` rows below the last frame in a colour no frame has. */
inline juce::Image makeStrip (int width, int frameHeight, int frames, int extraRows = 0)
{
    juce::Image strip (juce::Image::ARGB, width, frameHeight * frames + extraRows, true);
    juce::Graphics g (strip);
    for (int k = 0; k < frames; ++k)
    {
        g.setColour (frameColour (k));
        g.fillRect (0, k * frameHeight, width, frameHeight);
    }
    g.setColour (juce::Colour (0xffff00ff));
    g.fillRect (0, frameHeight * frames, width, extraRows);
    return strip;
}

/** The component painted, children and all, into a transparent ARGB image of its own size. */
inline juce::Image paint (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

/** The first pixel that is not fully transparent, if any: nothing was drawn when there is none. */
inline std::optional<juce::Point<int>> firstDrawnPixel (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getARGB() != 0)
                return juce::Point<int> (x, y);
    return std::nullopt;
}

/** The frame whose colour every pixel of `image` has, if there is one. */
inline std::optional<int> shownFrame (const juce::Image& image, int frames)
{
    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != first)
                return std::nullopt;

    for (int k = 0; k < frames; ++k)
        if (first == frameColour (k))
            return k;
    return std::nullopt;
}
} // namespace widgetpixels
