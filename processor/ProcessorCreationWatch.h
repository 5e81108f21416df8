#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Catches the processor that a format wrapper makes on this thread while the watch lives.

    JUCE's LV2 wrapper keeps its processor to itself; our LV2 entry point, which wraps JUCE's, needs
    it to read the parameter values it announces to the host. It holds a watch around JUCE's
    `instantiate`, which calls createPluginFilter on the same thread. */
class ProcessorCreationWatch final
{
public:
    ProcessorCreationWatch();
    ~ProcessorCreationWatch();

    /** The processor made on this thread since the watch began, or null. */
    juce::AudioProcessor* getCreated() const noexcept { return created; }

    /** Called by createPluginFilter for every processor it makes. */
    static void noteCreated (juce::AudioProcessor& processor) noexcept;

private:
    juce::AudioProcessor* created = nullptr;
    ProcessorCreationWatch* const outer;

    JUCE_DECLARE_NON_COPYABLE (ProcessorCreationWatch)
};
