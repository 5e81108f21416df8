#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own step of its message loop (defined in juce_events, not declared in a header). Plug-in
// builds have no modal loops, so runDispatchLoopUntil is not there to call.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Delivers the messages already posted to the message thread (async callbacks, async
    notifications), as the host's event loop would on its next turns. Bounded, so a component that
    keeps posting cannot hang a test. */
inline void dispatchPendingMessages (int maxMessages = 10000)
{
    for (int i = 0; i < maxMessages && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
