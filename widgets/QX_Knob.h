#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velquor
{
/** A slider drawn as one frame of a film strip: the rotary knobs and the three-position switches of
    the face. Mouse handling is the framework slider's own; the owner sets style, range and interval. */
class QX_Knob : public juce::Slider
{
public:
    /** `strip` shares its pixels with the caller's image; fewer than one frame counts as one. */
    QX_Knob (const juce::Image& strip, int frames);

    /** Closes any popup menu still open, so no menu outlives the editor that opened it. */
    ~QX_Knob() override;

    void paint (juce::Graphics& g) override;

    /** Consumes no key, so every key goes on to the parent (and the host). */
    bool keyPressed (const juce::KeyPress&) override;

    const juce::Image filmStrip;
    const int numFrames;
    const int frameWidth;
    const int frameHeight;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QX_Knob)
};
} // namespace velquor
