#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An indicator drawn as one frame of a film strip: a slider that only holds the value its owner
    sets. The mouse never changes it and no listener hears from it. */
class QX_Animation : public juce::Slider
{
public:
    /** `strip` shares its pixels with the caller's image; fewer than one frame counts as one. */
    QX_Animation (const juce::Image& strip, int frames);
    ~QX_Animation() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics& g) override;

    /** Consumes no key, so every key goes on to the parent (and the host). */
    bool keyPressed (const juce::KeyPress&) override;

    const juce::Image filmStrip;
    const int numFrames;
    const int frameWidth;
    const int frameHeight;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QX_Animation)
};
