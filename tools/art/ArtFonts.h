#pragma once

#include <juce_graphics/juce_graphics.h>

// The typefaces the art is lettered in, read from fixed paths of Debian font packages so the
// pictures never depend on which fonts a machine happens to have installed.
struct ArtFonts
{
    juce::Typeface::Ptr display; // the product name and the logo
    juce::Typeface::Ptr label;   // knob names, switch legends and foot-switch captions

    // Empty pointers and a message naming the missing file and its package when one is absent.
    static ArtFonts load (juce::String& error);

    juce::Font displayFont (float height) const { return juce::Font (display).withHeight (height); }
    juce::Font labelFont (float height) const { return juce::Font (label).withHeight (height); }
};
