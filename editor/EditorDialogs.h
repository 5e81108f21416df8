#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The questions and messages the editor puts to the user: where to save a preset, which response
    file to load, OK or Cancel before a preset is deleted or reset, and what went wrong. Answers
    always arrive later, on the message thread: a plug-in runs no modal loop of its own inside a
    host. The editor owns one; tests give it one that answers for the user.

    A caller's answer function must cope with its editor being gone by the time the answer comes. */
class EditorDialogs
{
public:
    virtual ~EditorDialogs() = default;

    /** Asks for a preset file to save to, starting at `start` (a file, or a folder to open in).
        `chosen` gets the file, or File() when the user cancelled. */
    virtual void chooseSaveFile (juce::Component& owner, const juce::File& start, std::function<void (const juce::File&)> chosen) = 0;

    /** Asks for a response file to open. `chosen` gets the file, or File() when the user cancelled. */
    virtual void chooseResponseFile (juce::Component& owner, std::function<void (const juce::File&)> chosen) = 0;

    /** Asks an OK/Cancel question; `answered` gets true for OK. */
    virtual void confirm (juce::Component& owner, const juce::String& title, const juce::String& message,
                          std::function<void (bool)> answered) = 0;

    /** Tells the user something went wrong; returns at once and expects no answer. */
    virtual void tell (juce::Component& owner, const juce::String& title, const juce::String& message) = 0;
};

/** The system's file panels (JUCE's own where the system has none) and message boxes. */
class NativeEditorDialogs final : public EditorDialogs
{
public:
    NativeEditorDialogs() = default;
    /** Closes a file panel that is still open; its answer is then never delivered. */
    ~NativeEditorDialogs() override;

    void chooseSaveFile (juce::Component& owner, const juce::File& start, std::function<void (const juce::File&)> chosen) override;
    void chooseResponseFile (juce::Component& owner, std::function<void (const juce::File&)> chosen) override;
    void confirm (juce::Component& owner, const juce::String& title, const juce::String& message,
                  std::function<void (bool)> answered) override;
    void tell (juce::Component& owner, const juce::String& title, const juce::String& message) override;

private:
    /** Runs `chooser` unless a panel is open already (JUCE's chooser cannot run twice at once). */
    void launch (std::unique_ptr<juce::FileChooser> chooser, int flags, std::function<void (const juce::File&)> chosen);

    std::unique_ptr<juce::FileChooser> openChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NativeEditorDialogs)
};
