// The main of the GUI suites: JUCE's message manager lives on the thread that runs the tests, as it
// does on a host's message thread.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowManagerAtoms.h"

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    if (testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS(); // listing runs without a display

#if JUCE_LINUX
    const WindowManagerAtoms atoms;
#endif
    const juce::ScopedJuceInitialiser_GUI messageManager;
    return RUN_ALL_TESTS();
}
