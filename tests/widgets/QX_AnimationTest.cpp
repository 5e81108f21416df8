/*
 * Checks QX_Animation set up as an LED, where a slider value picks one frame of a strip. setUp
 * makes it a rotary slider with no text box and a 0 to 1 range stepped by the LED's interval, so a
 * value snaps to a step before a frame is shown. The tests check the frame for snapped values and
 * that a null strip draws nothing. They also check that mouse gestures and arrow keys leave the
 * value, the listeners and the parent untouched. Each gesture is first proven to move a plain
 * slider.
 */
#include "QX_Animation.h"
#include "SyntheticMouse.h"
#include "WidgetPixels.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct LedSetUp
{
    int frames;
    double interval;
};
// The interval sets the steps, one per frame: 1.0 gives 0 and 1, and 0.5 gives 0, 0.5 and 1.
constexpr LedSetUp boostLed { 2, 1.0 };    // off, on
constexpr LedSetUp activityLed { 3, 0.5 }; // off, on, dynamics acting

void setUp (juce::Slider& slider, const LedSetUp& led)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 1.0, led.interval);
}

// Value changes, drag starts and drag ends all add to one count, so any one of them makes calls
// non-zero.
struct CountingListener final : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++calls; }
    void sliderDragStarted (juce::Slider*) override { ++calls; }
    void sliderDragEnded (juce::Slider*) override { ++calls; }
    int calls = 0;
};

// As parent, it counts wheel events that its child hands up instead of using.
struct WheelCountingParent final : juce::Component
{
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};

struct Gesture
{
    const char* name;
    std::function<void (juce::Component&)> perform;
};

// Each gesture moves a plain slider (the control below shows it); at the bottom centre of a 41 x 42
// LED, a press, an upward drag, a double-click and a wheel turn upward.
const Gesture gestures[] = {
    { "press", [] (juce::Component& c) { syntheticmouse::press (c, { 20.0f, 2.0f }); } },
    { "drag", [] (juce::Component& c) { syntheticmouse::drag (c, { 20.0f, 40.0f }, { 20.0f, -300.0f }); } },
    { "double-click", [] (juce::Component& c) { syntheticmouse::doubleClick (c, { 20.0f, 2.0f }); } },
    { "wheel", [] (juce::Component& c) { syntheticmouse::wheel (c, { 20.0f, 20.0f }, 0.5f); } },
};
} // namespace

TEST (QX_Animation, ShowsTheFrameOfItsSnappedValue)
{
    struct Case
    {
        const LedSetUp* led;
        double value;
        int frame;
    };
    // With step 1, 0.3 snaps to 0, and 0.5 is a tie that goes up to 1. With step 0.5, 0.3 snaps to
    // 0.5 (frame 1) and 0.2 snaps to 0.
    const Case cases[] = {
        { &boostLed, 0.0, 0 },    { &boostLed, 1.0, 1 },    { &boostLed, 0.3, 0 },
        { &boostLed, 0.5, 1 },    { &activityLed, 0.0, 0 }, { &activityLed, 0.5, 1 },
        { &activityLed, 1.0, 2 }, { &activityLed, 0.3, 1 }, { &activityLed, 0.2, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.led->frames) + " frames, value " + juce::String (c.value));
        QX_Animation led (widgetpixels::makeStrip (41, 42, c.led->frames), c.led->frames);
        setUp (led, *c.led);
        led.setSize (led.frameWidth, led.frameHeight);
        ASSERT_EQ (led.getBounds(), juce::Rectangle<int> (0, 0, 41, 42));

        led.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (widgetpixels::shownFrame (widgetpixels::paint (led), c.led->frames), c.frame);
    }
}

TEST (QX_Animation, NullStripPaintsNothing)
{
    QX_Animation led (juce::Image(), 3);
    EXPECT_EQ (led.frameWidth, 0);
    EXPECT_EQ (led.frameHeight, 0);
    setUp (led, activityLed);
    led.setSize (41, 42);
    led.setValue (1.0, juce::dontSendNotification);

    EXPECT_EQ (widgetpixels::firstDrawnPixel (widgetpixels::paint (led)), std::nullopt);
}

TEST (QX_Animation, MouseNeitherMovesItNorReachesListenersOrTheParent)
{
    for (const auto& gesture : gestures)
    {
        SCOPED_TRACE (gesture.name);

        // The control: a plain slider set up alike, which the gesture does move.
        WheelCountingParent controlParent;
        juce::Slider control;
        setUp (control, activityLed);
        control.setSliderStyle (juce::Slider::LinearVertical);
        // Without a double-click return value, the double-click gesture would not move the control
        // off 0.5.
        control.setDoubleClickReturnValue (true, 1.0);
        controlParent.addAndMakeVisible (control);
        control.setBounds (0, 0, 41, 42);
        control.setValue (0.5, juce::dontSendNotification);
        gesture.perform (control);
        // This proves each gesture moves a slider, so an unchanged LED below shows that the LED
        // ignored the gesture.
        ASSERT_NE (control.getValue(), 0.5);

        WheelCountingParent parent;
        QX_Animation led (widgetpixels::makeStrip (41, 42, activityLed.frames), activityLed.frames);
        setUp (led, activityLed);
        parent.addAndMakeVisible (led);
        led.setBounds (0, 0, led.frameWidth, led.frameHeight);
        led.setValue (0.5, juce::dontSendNotification);
        CountingListener listener;
        led.addListener (&listener);

        gesture.perform (led);

        EXPECT_EQ (led.getValue(), 0.5);
        // With three frames, frame 1 belongs to 0.5, so the picture stays with the unchanged
        // value.
        EXPECT_EQ (widgetpixels::shownFrame (widgetpixels::paint (led), activityLed.frames), 1);
        EXPECT_EQ (listener.calls, 0);
        EXPECT_EQ (parent.wheels, 0);
        led.removeListener (&listener);
    }
}

TEST (QX_Animation, ArrowKeysAreLeftToTheParent)
{
    QX_Animation led (widgetpixels::makeStrip (41, 42, activityLed.frames), activityLed.frames);
    setUp (led, activityLed);
    led.setValue (0.5, juce::dontSendNotification);

    for (const auto key : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::leftKey, juce::KeyPress::rightKey })
    {
        SCOPED_TRACE (key);
        // The cast calls keyPressed through Component. A false result means the key is not
        // consumed and goes on to the parent.
        EXPECT_FALSE (static_cast<juce::Component&> (led).keyPressed (juce::KeyPress (key)));
        EXPECT_EQ (led.getValue(), 0.5);
    }
    EXPECT_TRUE (led.getWantsKeyboardFocus());
}
