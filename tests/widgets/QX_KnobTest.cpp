#include "QX_Knob.h"
#include "MessagePump.h"
#include "WidgetPixels.h"

#include <gtest/gtest.h>

namespace
{
constexpr int knobFrames = 128;
constexpr int switchFrames = 3;

// The rotary knobs' step, 1/127 as the editor gives it: evaluated in single precision.
const double knobInterval = static_cast<double> (1.0f / 127.0f);

void setUpAsKnob (velquor::QX_Knob& knob)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setRange (0.0, 1.0, knobInterval);
    knob.setSize (knob.frameWidth, knob.frameHeight);
}

void setUpAsSwitch (velquor::QX_Knob& knob)
{
    knob.setSliderStyle (juce::Slider::LinearVertical);
    knob.setRange (0.0, 1.0, 0.5);
    knob.setSize (knob.frameWidth, knob.frameHeight);
}
} // namespace

TEST (QX_Knob, FrameSizeIsTheStripWidthAndAnEvenShareOfItsHeight)
{
    struct Case
    {
        int width, height, frames, frameWidth, frameHeight;
    };
    const Case cases[] = {
        { 101, 12800, 128, 101, 100 }, // the knob strip
        { 24, 114, 3, 24, 38 },        // the switch strip
        { 41, 84, 2, 41, 42 },         // the boost LED
        { 41, 126, 3, 41, 42 },        // the activity LED
        { 10, 31, 3, 10, 10 },         // leftover rows belong to no frame
        { 10, 31, 0, 10, 31 },         // no frames or fewer count as one: no division by zero
        { 10, 31, -4, 10, 31 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + ", " + juce::String (c.frames));
        const velquor::QX_Knob knob (juce::Image (juce::Image::ARGB, c.width, c.height, true), c.frames);
        EXPECT_EQ (knob.frameWidth, c.frameWidth);
        EXPECT_EQ (knob.frameHeight, c.frameHeight);
    }
}

TEST (QX_Knob, EveryStepOfTheRotaryKnobShowsItsOwnFrame)
{
    velquor::QX_Knob knob (widgetpixels::makeStrip (3, 2, knobFrames), knobFrames);
    setUpAsKnob (knob);

    for (int k = 0; k < knobFrames; ++k)
    {
        SCOPED_TRACE (k);
        knob.setValue (k / 127.0, juce::dontSendNotification);
        EXPECT_EQ (widgetpixels::shownFrame (widgetpixels::paint (knob), knobFrames), k);
    }
}

TEST (QX_Knob, ValuesOffTheStepsShowTheFrameOfTheStepTheSliderKeeps)
{
    struct Case
    {
        bool isSwitch;
        double value;
        int frame;
    };
    const Case cases[] = {
        { false, 0.5, 64 },   // the rotary default: a tie between two steps goes to the upper one
        { false, -3.0, 0 },   // clamped to the start of the range
        { false, 7.0, 127 },  // and to its end
        { false, 0.004, 1 },  // just past half a step
        { false, 0.0039, 0 }, // just short of it
        { true, 0.0, 0 },     // lever down
        { true, 0.5, 1 },     // centre
        { true, 1.0, 2 },     // up
        { true, 0.3, 1 },
        { true, 0.2, 0 },
        { true, 0.8, 2 },
    };
    velquor::QX_Knob knob (widgetpixels::makeStrip (3, 2, knobFrames), knobFrames);
    setUpAsKnob (knob);
    // Two rows more than three whole frames: they belong to no frame and never show.
    velquor::QX_Knob leverSwitch (widgetpixels::makeStrip (24, 38, switchFrames, 2), switchFrames);
    setUpAsSwitch (leverSwitch);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.isSwitch ? "switch " : "knob ") + juce::String (c.value));
        auto& widget = c.isSwitch ? leverSwitch : knob;
        widget.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (widgetpixels::shownFrame (widgetpixels::paint (widget), widget.numFrames), c.frame);
    }
}

TEST (QX_Knob, ARangeNotStartingAtZeroMapsItsEndsToTheFirstAndLastFrames)
{
    velquor::QX_Knob knob (widgetpixels::makeStrip (4, 4, 5), 5);
    knob.setRange (-10.0, 30.0, 0.0);
    knob.setSize (knob.frameWidth, knob.frameHeight);

    knob.setValue (-10.0, juce::dontSendNotification);
    EXPECT_EQ (widgetpixels::shownFrame (widgetpixels::paint (knob), 5), 0);
    knob.setValue (30.0, juce::dontSendNotification);
    EXPECT_EQ (widgetpixels::shownFrame (widgetpixels::paint (knob), 5), 4);
    knob.setValue (9.99, juce::dontSendNotification); // 0.49975 of the way: 1.999 frames, truncated
    EXPECT_EQ (widgetpixels::shownFrame (widgetpixels::paint (knob), 5), 1);
}

TEST (QX_Knob, FrameIsScaledIntoBoundsLargerThanOneFrame)
{
    velquor::QX_Knob knob (widgetpixels::makeStrip (3, 2, switchFrames), switchFrames);
    setUpAsSwitch (knob);
    knob.setSize (30, 20);
    knob.setValue (1.0, juce::dontSendNotification);
    EXPECT_EQ (widgetpixels::paint (knob).getPixelAt (15, 10), widgetpixels::frameColour (2));
}

TEST (QX_Knob, NullStripGivesEmptyFramesAndPaintsNothing)
{
    velquor::QX_Knob knob (juce::Image(), 128);
    EXPECT_EQ (knob.frameWidth, 0);
    EXPECT_EQ (knob.frameHeight, 0);

    setUpAsKnob (knob);
    knob.setSize (20, 20);
    knob.setValue (0.7, juce::dontSendNotification);
    EXPECT_EQ (widgetpixels::firstDrawnPixel (widgetpixels::paint (knob)), std::nullopt);
}

TEST (QX_Knob, SharesTheStripsPixelsHasNoTextBoxAndWantsFocus)
{
    const auto strip = widgetpixels::makeStrip (3, 2, 3);
    const velquor::QX_Knob knob (strip, 3);
    EXPECT_EQ (knob.filmStrip.getPixelData(), strip.getPixelData()); // eight knobs, one decoded strip
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (knob.getNumChildComponents(), 0);
    EXPECT_TRUE (knob.getWantsKeyboardFocus());
}

TEST (QX_Knob, DestroyingAKnobClosesAnOpenPopupMenuWithoutAChoice)
{
    // The menu opens inside a window of its own (not the knob's), as another editor's menu would.
    juce::Component otherWindow;
    otherWindow.setSize (200, 200);
    int result = -1;
    juce::PopupMenu menu;
    menu.addItem (1, "One");
    menu.addItem (2, "Two");
    menu.showMenuAsync (juce::PopupMenu::Options().withParentComponent (&otherWindow),
                        [&result] (int chosen) { result = chosen; });
    ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    {
        const velquor::QX_Knob knob (widgetpixels::makeStrip (3, 2, 3), 3);
    }

    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    dispatchPendingMessages();
    EXPECT_EQ (result, 0);
    EXPECT_EQ (otherWindow.getNumChildComponents(), 0);
}

TEST (QX_Knob, ArrowKeysAreLeftToTheParent)
{
    velquor::QX_Knob knob (widgetpixels::makeStrip (3, 2, knobFrames), knobFrames);
    setUpAsKnob (knob);
    knob.setValue (0.5, juce::dontSendNotification);
    const auto before = knob.getValue();

    for (const auto key : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::leftKey, juce::KeyPress::rightKey })
    {
        SCOPED_TRACE (key);
        EXPECT_FALSE (static_cast<juce::Component&> (knob).keyPressed (juce::KeyPress (key)));
        EXPECT_EQ (knob.getValue(), before);
    }
}
