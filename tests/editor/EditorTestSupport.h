/*
 * Gives editor tests a processor and editor built as a host would build them, with every outside
 * party replaced by something the test controls and inspects. The fixture's processor makes
 * engines through a factory returning StubbedEngine, which forwards audio work to a real engine
 * but reports the activity and version held by the fixture. Dialogs store their callbacks so the
 * test answers them later, and HostRecorder logs what the processor tells its listeners. Fixture
 * members are declared so the documents folder, activity and version exist before the processor is
 * built, and the destructor drops the editor and detaches the host before members are destroyed.
 */
#pragma once

#include "KelvornAudioProcessor.h"
#include "KelvornAudioProcessorEditor.h"
#include "MessagePump.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/** A real engine whose activity state and version the test chooses. */
class StubbedEngine final : public KelvornInterface
{
public:
    /* Holds `activityToReport` by reference, so the atomic must outlive the engine; the fixture
       owns it for the whole test. */
    StubbedEngine (std::atomic<int>& activityToReport, DspVersion versionToReport)
        : activity (activityToReport), version (versionToReport) {}

    /* Every method except the two reporting ones forwards unchanged to the real engine. */
    DspVersion getDSPVersion() override { return version; }
    void setParameter (int index, double value) override { real->setParameter (index, value); }
    void setImpulseResponse (const float* left, const float* right, int numSamples, double sampleRate) override
    {
        real->setImpulseResponse (left, right, numSamples, sampleRate);
    }
    int getBoostState() override { return real->getBoostState(); }
    /* Read on every call, so a test that stores a new activity value is seen at once without
       rebuilding the engine. */
    int getActivityState() override { return activity.load(); }
    void setSampleRate (double sampleRate) override { real->setSampleRate (sampleRate); }
    void setSampleRateKeepingCabinet (double sampleRate) override { real->setSampleRateKeepingCabinet (sampleRate); }
    void installCabinet (const PreparedCabinet& response) override { real->installCabinet (response); }
    void reset() override { real->reset(); }
    void processDouble (const double* in, double* out, int numSamples) override { real->processDouble (in, out, numSamples); }
    void process (const float* in, float* out, int numSamples) override { real->process (in, out, numSamples); }

private:
    /* The real engine is owned here and made when the stub is constructed, before any call can
       reach it. */
    std::unique_ptr<KelvornInterface> real { createEngine() };
    std::atomic<int>& activity;
    const DspVersion version;
};

/** A short response file in `folder`, as a user's cabinet recording. */
inline juce::File writeUserResponse (const TemporaryFolder& folder, const juce::String& name)
{
    /* A 64-sample mono impulse: 1.0 at sample 0 and 0.5 at sample 5, zero elsewhere. */
    juce::AudioBuffer<float> response (1, 64);
    response.clear();
    response.setSample (0, 0, 1.0f);
    response.setSample (0, 5, 0.5f);
    const auto file = folder.file (name);
    /* EXPECT rather than ASSERT: a failed write is recorded but the file is still returned to the
       caller. */
    EXPECT_TRUE (writeWav (file, response, 48000.0, 32));
    return file;
}

/** Dialogs answered by the test: each question waits in here until the test answers it. */
struct ScriptedDialogs final : EditorDialogs
{
    /* A pending confirmation; `answer` is called only when the test chooses to answer. */
    struct Question
    {
        juce::String title, message;
        std::function<void (bool)> answer;
    };

    struct Message
    {
        juce::String title, message;
    };

    void chooseSaveFile (juce::Component&, const juce::File& start, std::function<void (const juce::File&)> chosen) override
    {
        /* Records where the chooser would open and keeps the callback; a second call replaces an
           unanswered one. */
        saveStart = start;
        save = std::move (chosen);
    }

    void chooseResponseFile (juce::Component&, std::function<void (const juce::File&)> chosen) override
    {
        openResponse = std::move (chosen);
    }

    void confirm (juce::Component&, const juce::String& title, const juce::String& message, std::function<void (bool)> answered) override
    {
        /* Questions are appended in the order asked and never answered automatically. */
        questions.push_back ({ title, message, std::move (answered) });
    }

    void tell (juce::Component&, const juce::String& title, const juce::String& message) override
    {
        messages.push_back ({ title, message });
    }

    juce::File saveStart;
    std::function<void (const juce::File&)> save;
    std::function<void (const juce::File&)> openResponse;
    std::vector<Question> questions;
    std::vector<Message> messages;
};

/** What the host hears from the processor: value changes and gesture brackets. */
struct HostRecorder final : public juce::AudioProcessorListener
{
    struct Change
    {
        int index;
        float value;
    };

    /* Each value change is appended in arrival order, so tests can count or inspect them later. */
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { changes.push_back ({ index, value }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    /* Gestures are kept as text such as "begin 3" and "end 3", so a whole bracket sequence
       compares as a vector of strings. */
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { gestures.push_back ("begin " + std::to_string (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { gestures.push_back ("end " + std::to_string (index)); }

    /* Counts recorded changes for one index; changes at 2, 5, 2 give changesOf (2) == 2. */
    int changesOf (int index) const
    {
        int n = 0;
        for (const auto& change : changes)
            n += change.index == index ? 1 : 0;
        return n;
    }

    std::vector<Change> changes;
    std::vector<std::string> gestures;
};

/** A processor with its folder tree in a temporary folder, and its editor, as a host opens it. */
class EditorFixture : public ::testing::Test
{
protected:
    /* The factory lambda captures `this` and builds each engine from the fixture's activity and
       version; `documents` is declared before `processor`, so its folder exists when the processor
       is constructed. */
    EditorFixture()
        : processor ([this] { return new StubbedEngine (activity, version); }, documents.get())
    {
    }

    ~EditorFixture() override
    {
        /* `host` is declared after `processor` and would be destroyed first, so it is removed here
           to keep the processor from holding a pointer to a destroyed listener. */
        editor.reset();
        processor.removeListener (&host);
    }

    /** Opens and shows the editor and lets the message loop deliver what it posted on opening. */
    void openEditor()
    {
        editor = std::make_unique<KelvornAudioProcessorEditor> (processor);
        editor->setVisible (true);
        /* Without pumping, work the editor posts on opening would run later and could land in the
           middle of a test's checks. */
        dispatchPendingMessages();
    }

    /** From here on the host records what the processor tells it. */
    void listenAsHost() { processor.addListener (&host); }

    /* `index` goes straight into processor.parameters, so it must be a valid parameter index. */
    QX_NewFloatParameter& parameter (int index) { return *processor.parameters[static_cast<size_t> (index)]; }

    /** Sets a parameter as host automation does. */
    void automate (int index, float value) { parameter (index).setValueNotifyingHost (value); }

    /** The direct child of the editor with this component name. */
    template <typename ComponentType = juce::Component>
    ComponentType& child (const juce::String& name)
    {
        /* The first direct child whose name matches and which casts to the requested type; a
           same-named child of another type is skipped. */
        for (auto* c : editor->getChildren())
            if (c->getName() == name)
                if (auto* typed = dynamic_cast<ComponentType*> (c))
                    return *typed;
        ADD_FAILURE() << "no child named " << name;
        /* A reference has to be returned, so after recording the failure the helper throws to end
           the test. */
        throw std::runtime_error ("missing child");
    }

    /** The about overlay: the editor's only child of its type. */
    velquor::QX_NewAboutComponent& aboutOverlay()
    {
        for (auto* c : editor->getChildren())
            if (auto* overlay = dynamic_cast<velquor::QX_NewAboutComponent*> (c))
                return *overlay;
        ADD_FAILURE() << "no about overlay";
        throw std::runtime_error ("missing overlay");
    }

    /** The label attached above a slider. */
    juce::Label& captionOf (juce::Component& slider)
    {
        /* Matches the label by the component it is attached to, not by name. */
        for (auto* c : editor->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (c))
                if (label->getAttachedComponent() == &slider)
                    return *label;
        ADD_FAILURE() << "no caption attached to " << slider.getName();
        throw std::runtime_error ("missing caption");
    }

    TemporaryFolder documents;
    /* The activity and version the stub reports unless a test changes them before opening. */
    std::atomic<int> activity { 1 };
    DspVersion version { 1, 0, 4 };
    KelvornAudioProcessor processor;
    HostRecorder host;
    std::unique_ptr<KelvornAudioProcessorEditor> editor;
};

/** A mouse gesture on a component, delivered as the framework's mouse handling would deliver it. */
class MouseGesture
{
public:
    explicit MouseGesture (juce::Component& target) : component (target) {}

    void press (juce::Point<float> at)
    {
        /* Press position and time are kept so later drag and release events report this press as
           their mouse-down origin. */
        downAt = at;
        downTime = juce::Time::getCurrentTime();
        component.mouseDown (event (at, juce::ModifierKeys::leftButtonModifier, false));
    }

    void drag (juce::Point<float> to) { component.mouseDrag (event (to, juce::ModifierKeys::leftButtonModifier, true)); }

    /* The release carries no held buttons, as a real button-up does. */
    void release (juce::Point<float> at) { component.mouseUp (event (at, juce::ModifierKeys(), true)); }

private:
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, bool dragged) const
    {
        /* The component is both event component and originator, with a click count of one and
           default pressure, orientation, rotation and tilt. */
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, juce::Time::getCurrentTime(),
                                 downAt, downTime, 1, dragged);
    }

    juce::Component& component;
    juce::Point<float> downAt;
    juce::Time downTime;
};

/** A combo box's items as "id text" lines, separators as "-", sub-menus as "> name" with their
    items indented. */
inline std::vector<std::string> describeMenu (const juce::PopupMenu& menu, const std::string& indent = {})
{
    /* Example: an item 1 "A", a separator, and a sub-menu "More" holding disabled item 2 "B" give
       "1 A", "-", "> More", "  2 B (disabled)". */
    std::vector<std::string> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            lines.push_back (indent + "-");
        }
        else if (item.subMenu != nullptr)
        {
            lines.push_back (indent + "> " + item.text.toStdString());
            /* Sub-menus recurse with two more spaces of indent for each level. */
            for (const auto& line : describeMenu (*item.subMenu, indent + "  "))
                lines.push_back (line);
        }
        else
        {
            lines.push_back (indent + std::to_string (item.itemID) + " " + item.text.toStdString()
                             + (item.isEnabled ? "" : " (disabled)") + (item.isTicked ? " (ticked)" : ""));
        }
    }
    return lines;
}
