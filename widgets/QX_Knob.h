#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velquor
{
/** A slider drawn as one frame of a film strip: the rotary knobs and the three-position switches of
    the face. This class only paints: presses, drags, double-clicks and the wheel act as on any
    juce::Slider, with the style, range and steps its owner chose. */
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
