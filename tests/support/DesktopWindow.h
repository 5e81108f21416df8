#pragma once

#include "MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

/** Lets components go on the desktop of a bare X server. Without a window manager some window
    hints JUCE sets do not exist, and Xlib's default error handler ends the process; JUCE installs
    a tolerant handler only in stand-alone applications, not in a plug-in, so a test does it. */
inline void tolerateBareXServer()
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    static const bool installed = []
    {
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
            if (auto* set = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
        return true;
    }();
    juce::ignoreUnused (installed);
}

/** A plain window on the (virtual) desktop, for popups and dialogs to open from. */
struct DesktopWindow final : juce::Component
{
    DesktopWindow()
    {
        tolerateBareXServer();
        setBounds (0, 0, 600, 900);
        addToDesktop (0);
        setVisible (true);
    }
};

/** Runs the message loop for `milliseconds`. Once a window is on the desktop its peer posts
    messages all the time, so "until nothing is pending" would not end. */
inline void dispatchMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
