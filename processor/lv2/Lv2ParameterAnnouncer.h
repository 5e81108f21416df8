#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <vector>

/** Tells an LV2 host the parameter values it cannot learn from JUCE's wrapper.

    JUCE 7.0.5 publishes the parameters as patch properties but sends a patch:Set only when the
    processor itself changes one, and ignores the host's patch:Get. This answers every patch:Get
    (one property, or all of them when none is named) and sends every value after instantiation,
    activation and a state restore, as patch:Set messages appended to the control output.

    readRequests and write run on the audio thread and neither allocate nor lock. */
class Lv2ParameterAnnouncer final
{
public:
    /** Maps the URIs JUCE gives the parameters: the plug-in's URI, ':' and the escaped ID. */
    Lv2ParameterAnnouncer (juce::AudioProcessor& processor, const char* pluginUri, const LV2_URID_Map& map);

    /** Notes the patch:Get requests among the host's input events. */
    void readRequests (const LV2_Atom_Sequence* input) noexcept;

    /** Every value goes out with the next write. Any thread. */
    void announceAll() noexcept { announceAllPending.store (true); }

    /** Appends a patch:Set for each value asked for or to be announced, after the events already
        in `output`, within `capacity` (the size the host gave the port's atom before the run).
        What does not fit goes out with the next write. */
    void write (LV2_Atom_Sequence* output, uint32_t capacity) noexcept;

private:
    void markRequest (const LV2_Atom_Object& request) noexcept;
    float currentValue (size_t index) const noexcept;

    struct Published
    {
        juce::AudioProcessorParameter* parameter;
        const juce::RangedAudioParameter* ranged; // null when the value is the normalised one
        LV2_URID property;
    };
    std::vector<Published> published;
    std::vector<char> pending; // per parameter, touched on the audio thread only
    std::atomic<bool> announceAllPending { true };

    LV2_Atom_Forge forge {};
    LV2_URID atomSequence, atomObject, atomBlank, atomUrid, patchGet, patchSet, patchProperty, patchValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lv2ParameterAnnouncer)
};
