/*
 * Builds juce::MouseEvent values and passes them straight to a component's own handlers, so tests
 * can drive clicks, drags, wheel turns and hover without a window or a real pointer. Every event
 * goes through event(), which takes a fresh time from nextEventTime and uses the desktop's main
 * mouse source. press and drag call mouseDown before mouseUp. doubleClick depends on press sending
 * mouseDoubleClick between down and up when clicks is 2.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Mouse gestures delivered to a component's handlers in the order the framework delivers them,
    without a window or a real pointer. Positions are in the component's own coordinates. */
namespace syntheticmouse
{
// The counter is a function-local static, so it is read from the clock once and then rises by 10
// ms on every call for the rest of the process.
inline juce::Time nextEventTime()
{
    // Distinct times: sliders drop a wheel event whose time equals the previous one's.
    static juce::int64 millis = juce::Time::getCurrentTime().toMilliseconds();
    return juce::Time (millis += 10);
}

inline juce::MouseEvent event (juce::Component& target, juce::Point<float> position, juce::Point<float> downPosition,
                               juce::ModifierKeys mods, int clicks, bool dragged)
{
    const auto time = nextEventTime();
    // The event time and the down time are the same instant, and the target is both the event
    // component and the originator, so positions stay in the target's own coordinates.
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &target, &target, time, downPosition, time, clicks, dragged };
}

inline void press (juce::Component& target, juce::Point<float> at, int clicks = 1)
{
    const auto buttonDown = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    target.mouseDown (event (target, at, at, buttonDown, clicks, false));
    if (clicks == 2)
        target.mouseDoubleClick (event (target, at, at, buttonDown, clicks, false));
    target.mouseUp (event (target, at, at, juce::ModifierKeys(), clicks, false));
}

inline void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to)
{
    const auto buttonDown = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    target.mouseDown (event (target, from, from, buttonDown, 1, false));
    // One midpoint step comes before the end point, so a handler sees more than one drag move.
    // Both moves keep the press position as their down position.
    target.mouseDrag (event (target, (from + to) / 2.0f, from, buttonDown, 1, true));
    target.mouseDrag (event (target, to, from, buttonDown, 1, true));
    target.mouseUp (event (target, to, from, juce::ModifierKeys(), 1, true));
}

inline void doubleClick (juce::Component& target, juce::Point<float> at)
{
    press (target, at, 1);
    press (target, at, 2);
}

inline void enter (juce::Component& target, juce::Point<float> at)
{
    target.mouseEnter (event (target, at, at, juce::ModifierKeys(), 0, false));
}

inline void exit (juce::Component& target, juce::Point<float> at)
{
    target.mouseExit (event (target, at, at, juce::ModifierKeys(), 0, false));
}

inline void wheel (juce::Component& target, juce::Point<float> at, float deltaY)
{
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    target.mouseWheelMove (event (target, at, at, juce::ModifierKeys(), 1, false), details);
}
} // namespace syntheticmouse
