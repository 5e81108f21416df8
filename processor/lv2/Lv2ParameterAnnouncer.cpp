/*
 * Answers a host's patch:Get requests and announces parameter values as patch:Set events on the
 * control output. The constructor maps every parameter to a property URID once. readRequests marks
 * entries in `pending` from the input events, and announceAll raises an atomic flag from any
 * thread. write turns the flag and the marks into forged events and clears each mark only once its
 * event fits. Because `pending` is kept across runs, a request that does not fit in one write is
 * sent by a later one.
 */
#include "Lv2ParameterAnnouncer.h"

#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>

#include <algorithm>
#include <cstring>

// Every type and key URID that is compared or forged later is mapped here, so readRequests and
// write only compare and copy integers.
Lv2ParameterAnnouncer::Lv2ParameterAnnouncer (juce::AudioProcessor& processor, const char* pluginUri, const LV2_URID_Map& map)
    : atomSequence (map.map (map.handle, LV2_ATOM__Sequence)),
      atomObject (map.map (map.handle, LV2_ATOM__Object)),
      atomBlank (map.map (map.handle, LV2_ATOM__Blank)),
      atomUrid (map.map (map.handle, LV2_ATOM__URID)),
      patchGet (map.map (map.handle, LV2_PATCH__Get)),
      patchSet (map.map (map.handle, LV2_PATCH__Set)),
      patchProperty (map.map (map.handle, LV2_PATCH__property)),
      patchValue (map.map (map.handle, LV2_PATCH__value))
{
    lv2_atom_forge_init (&forge, const_cast<LV2_URID_Map*> (&map));

    for (auto* parameter : processor.getParameters())
    {
        const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter);
        // A parameter without an ID falls back to its index as text, so every parameter still gets
        // a property.
        const auto id = withId != nullptr ? withId->paramID : juce::String (parameter->getParameterIndex());
        // The URI is the plug-in URI, ':' and the escaped ID, so for example "urn:x" and ID "gain"
        // give "urn:x:gain".
        const auto uri = juce::String (pluginUri) + ":" + juce::URL::addEscapeChars (id, true);
        // `ranged` stays null for parameters that are not RangedAudioParameter, and currentValue
        // then sends their normalised value.
        published.push_back ({ parameter, dynamic_cast<const juce::RangedAudioParameter*> (parameter),
                               map.map (map.handle, uri.toRawUTF8()) });
    }
    // There is one flag per published entry, at the same index. It is sized once here, so the
    // audio thread never resizes it.
    pending.assign (published.size(), 0);
}

void Lv2ParameterAnnouncer::readRequests (const LV2_Atom_Sequence* input) noexcept
{
    // A missing port, or an atom that is not a Sequence, carries no requests, and its body must
    // not be walked as one.
    if (input == nullptr || input->atom.type != atomSequence)
        return;

    LV2_ATOM_SEQUENCE_FOREACH (input, event)
    {
        // Blank is the older type of the same object layout, so both are read as LV2_Atom_Object.
        if (event->body.type != atomObject && event->body.type != atomBlank)
            continue;
        const auto& object = *reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object.body.otype == patchGet)
            markRequest (object);
    }
}

void Lv2ParameterAnnouncer::markRequest (const LV2_Atom_Object& request) noexcept
{
    const LV2_Atom* property = nullptr;
    // The key and pointer pairs end with 0. `property` stays null when the request names no
    // property.
    lv2_atom_object_get (&request, patchProperty, &property, 0);

    // A patch:Get that names no property asks for all of them.
    if (property == nullptr)
    {
        std::fill (pending.begin(), pending.end(), 1);
        return;
    }
    // A property given as anything but a URID cannot match a published one, so the request is
    // ignored.
    if (property->type != atomUrid)
        return;

    const auto asked = reinterpret_cast<const LV2_Atom_URID*> (property)->body;
    // Every entry whose URID matches is marked, not only the first.
    for (size_t i = 0; i < published.size(); ++i)
        if (published[i].property == asked)
            pending[i] = 1;
}

float Lv2ParameterAnnouncer::currentValue (size_t index) const noexcept
{
    const auto& entry = published[index];
    const auto normalised = entry.parameter->getValue();
    // getValue is normalised to 0..1, and convertFrom0to1 maps it into the parameter's range. For
    // example, a 0..10 range with 0.25 gives 2.5.
    return entry.ranged != nullptr ? entry.ranged->convertFrom0to1 (normalised) : normalised;
}

void Lv2ParameterAnnouncer::write (LV2_Atom_Sequence* output, uint32_t capacity) noexcept
{
    // exchange reads and clears the flag in one step, so an announceAll made during write is taken
    // now or by the next write, and is never lost. This happens before the output check, so the
    // marks survive a run without an output port.
    if (announceAllPending.exchange (false))
        std::fill (pending.begin(), pending.end(), 1);

    if (output == nullptr || output->atom.type != atomSequence || capacity < sizeof (LV2_Atom))
        return;

    // Events stay in time order: ours go at the time of the last one already there.
    int64_t frames = 0;
    // This leaves `frames` at the last event's time, or at 0 for an empty sequence.
    LV2_ATOM_SEQUENCE_FOREACH (output, event)
        frames = event->time.frames;

    // Like JUCE's own writer, take the host's size to include the atom's header.
    const auto bodyCapacity = capacity - static_cast<uint32_t> (sizeof (LV2_Atom));

    for (size_t i = 0; i < published.size(); ++i)
    {
        if (pending[i] == 0)
            continue;

        // The event buffer is aligned so that it can be read as an LV2_Atom_Event. A time stamp
        // and an object with two properties fit well within 128 bytes.
        alignas (LV2_Atom_Event) uint8_t message[128];
        lv2_atom_forge_set_buffer (&forge, message, sizeof message);
        LV2_Atom_Forge_Frame frame;
        // The time stamp comes first, so the buffer begins with the layout of an LV2_Atom_Event.
        lv2_atom_forge_frame_time (&forge, frames);
        lv2_atom_forge_object (&forge, &frame, 0, patchSet);
        lv2_atom_forge_key (&forge, patchProperty);
        lv2_atom_forge_urid (&forge, published[i].property);
        lv2_atom_forge_key (&forge, patchValue);
        lv2_atom_forge_float (&forge, currentValue (i));
        // pop closes the object and fixes its size, which append_event reads.
        lv2_atom_forge_pop (&forge, &frame);

        // Returning here leaves this mark and all later marks set, so the next write starts at the
        // first entry not sent.
        if (lv2_atom_sequence_append_event (output, bodyCapacity, reinterpret_cast<const LV2_Atom_Event*> (message)) == nullptr)
            return; // full: the rest next time
        // The mark is cleared only after its event is in the output.
        pending[i] = 0;
    }
}
