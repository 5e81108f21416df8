#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** Opens a user's response file for reading, as safely as a file from a shared folder needs: only
    a regular file is opened, and without blocking (a named pipe or a device planted under the
    name would hold the caller for ever); the formats of `formats` are tried in their order, each
    that claims the file by its extension; and a reader whose frames are wider than JUCE's WAV and
    AIFF readers can take (they would loop for ever) or that has no channel is refused. Null when
    nothing readable was found. */
std::unique_ptr<juce::AudioFormatReader> openImpulseResponseFile (juce::AudioFormatManager& formats, const juce::File& file);
