#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The questions the preset bar asks the user: where to save, and OK or Cancel before a preset is
    deleted or reset. Answers always arrive later, on the message thread: a plug-in runs no modal
    loop of its own inside a host. The editor owns one; tests give it one that answers for the user.

    A caller's answer function must cope with its editor being gone by the time the answer comes. */
class PresetDialogs
{
public:
    virtual ~PresetDialogs() = default;

    /** Asks for a preset file to save to, starting at `start`. `chosen` gets the file, or File() when
        the user cancelled. */
    virtual void chooseSaveFile (juce::Component& owner, const juce::File& start, std::function<void (const juce::File&)> chosen) = 0;

    /** Asks an OK/Cancel question; `answered` gets true for OK. */
    virtual void confirm (juce::Component& owner, const juce::String& title, const juce::String& message,
                          std::function<void (bool)> answered) = 0;
};

/** The system's save panel (JUCE's own where the system has none) and OK/Cancel box. */
class NativePresetDialogs final : public PresetDialogs
{
public:
    NativePresetDialogs() = default;
    /** Closes a save panel that is still open; its answer is then never delivered. */
    ~NativePresetDialogs() override;

    void chooseSaveFile (juce::Component& owner, const juce::File& start, std::function<void (const juce::File&)> chosen) override;
    void confirm (juce::Component& owner, const juce::String& title, const juce::String& message,
                  std::function<void (bool)> answered) override;

private:
    std::unique_ptr<juce::FileChooser> saveChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NativePresetDialogs)
};
