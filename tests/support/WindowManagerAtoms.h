#pragma once

#include <juce_core/juce_core.h>

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

#if JUCE_LINUX
/** The tests run on a bare X server without a window manager, which would have made the window
    manager's atoms; JUCE only looks them up and, finding none, sends requests the server refuses,
    ending the process. Making them here, and keeping this connection open so the server does not
    reset and drop them, gives JUCE the desktop it expects. */
class WindowManagerAtoms final
{
public:
    WindowManagerAtoms() : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;

        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                  "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                  "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                  "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE", "_NET_FRAME_EXTENTS",
                                  "_MOTIF_WM_HINTS" })
            XInternAtom (display, name, False);
        XSync (display, False);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

private:
    Display* display;
};
#endif
