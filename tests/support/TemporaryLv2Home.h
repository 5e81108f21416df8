#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** Points HOME at a temporary folder whose .lv2 holds a copy of an LV2 bundle, for this process
    only: JUCE's LV2 host searches ~/.lv2 and the system folders only. Made before that host first
    looks; the folder is removed again at the end. */
class TemporaryLv2Home
{
public:
    explicit TemporaryLv2Home (const juce::File& bundle)
        // A name of its own: CTest runs several of these processes at once.
        : home (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kelvorn-lv2-home-" + juce::Uuid().toString()))
    {
        const auto folder = home.getChildFile (".lv2");
        copied = folder.createDirectory() && bundle.isDirectory() && bundle.copyDirectoryTo (folder.getChildFile (bundle.getFileName()));
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryLv2Home() { home.deleteRecursively(); }

    TemporaryLv2Home (const TemporaryLv2Home&) = delete;
    TemporaryLv2Home& operator= (const TemporaryLv2Home&) = delete;

    bool copied = false;

private:
    juce::File home;
};
