/*
 * Checks QX_ImageButton against a plain juce::ImageButton. A wheel turn reaches a plain button's
 * parent, but QX_ImageButton swallows it with no click and no state change. One press calls the
 * listener once. giveImages sets green normal and red down images of 120 x 129, with resizing to
 * the image turned on, which is what sets the button's bounds.
 */
#include "QX_ImageButton.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
struct ClickCounter final : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};

struct WheelCountingParent final : juce::Component
{
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};

juce::Image solidImage (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 120, 129, true);
    image.clear (image.getBounds(), colour);
    return image;
}

void giveImages (juce::ImageButton& button)
{
    button.setImages (true, true, true, solidImage (juce::Colours::green), 1.0f, juce::Colour(), juce::Image(), 1.0f,
                      juce::Colour(), solidImage (juce::Colours::red), 1.0f, juce::Colour(), 0.0f);
}
} // namespace

TEST (QX_ImageButton, WheelIsSwallowedWhileAPlainImageButtonPassesItOn)
{
    WheelCountingParent plainParent;
    juce::ImageButton plain;
    giveImages (plain);
    plainParent.addAndMakeVisible (plain);
    syntheticmouse::wheel (plain, { 60.0f, 60.0f }, 0.5f);
    // The plain button passes the wheel up once, so a zero count below comes from QX_ImageButton
    // itself.
    ASSERT_EQ (plainParent.wheels, 1);

    WheelCountingParent parent;
    velquor::QX_ImageButton footSwitch;
    giveImages (footSwitch);
    parent.addAndMakeVisible (footSwitch);
    ClickCounter counter;
    footSwitch.addListener (&counter);

    syntheticmouse::wheel (footSwitch, { 60.0f, 60.0f }, 0.5f);
    // Turns in both directions are sent, so neither an upward nor a downward turn gets through.
    syntheticmouse::wheel (footSwitch, { 60.0f, 60.0f }, -0.5f);

    EXPECT_EQ (parent.wheels, 0);
    EXPECT_EQ (counter.clicks, 0);
    EXPECT_EQ (footSwitch.getState(), juce::Button::buttonNormal);
    EXPECT_FALSE (footSwitch.getToggleState());
    footSwitch.removeListener (&counter);
}

TEST (QX_ImageButton, OneClickCallsTheListenerOnce)
{
    velquor::QX_ImageButton footSwitch;
    giveImages (footSwitch);
    EXPECT_EQ (footSwitch.getName(), juce::String());
    EXPECT_EQ (footSwitch.getBounds(), juce::Rectangle<int> (0, 0, 120, 129)); // sized to its image
    // With toggling off, the click must not flip the toggle state, and the press alone gives one
    // buttonClicked.
    footSwitch.setClickingTogglesState (false);
    footSwitch.setVisible (true);
    ClickCounter counter;
    footSwitch.addListener (&counter);

    syntheticmouse::press (footSwitch, { 60.0f, 60.0f });

    EXPECT_EQ (counter.clicks, 1);
    EXPECT_FALSE (footSwitch.getToggleState());
    footSwitch.removeListener (&counter);
}
