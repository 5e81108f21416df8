/*
 * Drives the plug-in editor through the lifetime cases a host produces: opening and closing it
 * repeatedly, closing it while a menu popup or the "Load IR File" panel is modal, running two
 * instances side by side, and running it while other threads automate parameters and process
 * audio. EditorWindow puts the editor in a desktop window so popups and JUCE's chooser panel
 * really open, and ResponsePanel skips its tests where the panel would be a native one. Tests find
 * the open panel through the current modal component and answer it with exitModalState. They then
 * check the processor, the cabinet menu and the changes the host listener recorded.
 */
#include "DesktopWindow.h"
#include "EditorTestSupport.h"

#include <cmath>
#include <chrono>
#include <thread>

namespace
{
// Item id of the cabinet menu's load-from-file entry; selecting it opens the response panel
// instead of choosing a cabinet.
constexpr int loadFromFileItem = 999;
// Parameter value of the user cabinet, item 7: cabinet choices are spaced by 1/7, so id 7 sits at
// (7 - 1) / 7 ≈ 0.857.
const float userCabinetValue = 6.0f * (1.0f / 7.0f);

// Depth-first search of the descendants in child order. A child is tested before its own children,
// the first match on that walk wins, and nullptr comes back when nothing matches.
template <typename ComponentType>
ComponentType* findInside (juce::Component& parent)
{
    for (auto* c : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<ComponentType*> (c))
            return typed;
        if (auto* found = findInside<ComponentType> (*c))
            return found;
    }
    return nullptr;
}

/** The "Load IR File" panel: on a desktop without a native chooser, JUCE's own dialog. */
juce::FileChooserDialogBox* openChooser()
{
    // Null when nothing is modal, or when the modal component is of another kind, such as the
    // alert that follows an unreadable file.
    return dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
}

// Counts modal components across the whole application, so a popup or panel left behind by a
// closed editor is still counted here.
int openModalComponents() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }
} // namespace

using EditorLifetime = EditorFixture;

/** The editor inside a window on the desktop, as a host shows it, so its popups and dialogs open. */
class EditorWindow : public EditorFixture
{
protected:
    // The editor must sit in a visible desktop window for its popups and the chooser panel to
    // open; the 50 ms of message handling lets pending window messages run before a test acts.
    void openInWindow()
    {
        openEditor();
        window.addAndMakeVisible (*editor);
        dispatchMessagesFor (50);
    }

    void chooseLoadFromFile()
    {
        // The synchronous notification runs the menu's change handler before setSelectedId
        // returns; the message time after it lets the panel come up.
        child<juce::ComboBox> ("cabMenu").setSelectedId (loadFromFileItem, juce::sendNotificationSync);
        dispatchMessagesFor (100);
    }

    /** Selects a file of the documents folder in JUCE's panel. */
    void selectInPanel (juce::FileChooserDialogBox& dialog, const juce::String& name)
    {
        auto* browser = findInside<juce::FileBrowserComponent> (dialog);
        ASSERT_NE (browser, nullptr);

        // The folder is listed on a background thread: select once the file shows up.
        browser->setRoot (documents.get());
        // Setting the name again on each pass selects the file once the background listing has
        // caught up. The loop gives up after 5000 ms, and the assertion below then reports the
        // miss.
        const auto start = juce::Time::getMillisecondCounter();
        while (browser->getSelectedFile (0) != documents.file (name) && juce::Time::getMillisecondCounter() - start < 5000)
        {
            browser->setFileName (name);
            dispatchMessagesFor (20);
        }
        ASSERT_EQ (browser->getSelectedFile (0), documents.file (name));
    }

    DesktopWindow window;
};

/** The tests answer JUCE's own "Load IR File" panel. Where a desktop chooser program is installed
    the panel is that program's, which no test can answer. */
class ResponsePanel : public EditorWindow
{
protected:
    // Skips the test before it starts when isPlatformDialogAvailable reports a native chooser,
    // because that chooser is no JUCE component this code can find or press.
    void SetUp() override
    {
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "a desktop file chooser is installed; these tests answer JUCE's own panel only";
    }
};

TEST_F (ResponsePanel, ChoosingAResponseFileLoadsItAndSelectsTheUserCabinet)
{
    // A one-channel, 32-sample impulse: a single 1.0 at sample 0 and silence after it, written as
    // 24-bit at 44.1 kHz.
    juce::AudioBuffer<float> response (1, 32);
    response.clear();
    response.setSample (0, 0, 1.0f);
    ASSERT_TRUE (writeWav (documents.file ("Room.wav"), response, 44100.0, 24));

    openInWindow();
    // Listening starts after the editor opened and before the menu choice, so host.changes holds
    // only what the panel's answer causes.
    listenAsHost();
    chooseLoadFromFile();
    auto* dialog = openChooser();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Load IR File");
    selectInPanel (*dialog, "Room.wav");
    EXPECT_TRUE (host.changes.empty()) << "nothing happens while the panel is open";

    dialog->exitModalState (1); // "Open"
    dispatchMessagesFor (100);

    auto& cabMenu = child<juce::ComboBox> ("cabMenu");
    // The response is named after the file without its extension. Its cabinet is item 7, whose
    // parameter value is userCabinetValue.
    EXPECT_EQ (processor.irName, "Room");
    EXPECT_EQ (processor.getUserIrPath(), documents.file ("Room.wav").getFullPathName());
    EXPECT_EQ (cabMenu.getSelectedId(), 7);
    EXPECT_EQ (cabMenu.getText(), "Room");
    EXPECT_EQ (parameter (ParameterIndex::cabinet).getValue(), userCabinetValue);
    EXPECT_GE (host.changesOf (ParameterIndex::cabinet), 1);
    // Loading a response through the panel leaves the preset unmodified, even though the cabinet
    // parameter moved.
    EXPECT_FALSE (processor.presetModified);
}

TEST_F (ResponsePanel, CancelOrAFileThatCannotBeReadKeepsTheCabinet)
{
    // A RIFF header followed by text gives a file that exists and can be selected, but that cannot
    // be read as audio.
    ASSERT_TRUE (documents.file ("Broken.wav").replaceWithText ("RIFF, but no audio in here"));
    openInWindow();

    struct Case { const char* what; const char* file; };
    // Both answers run on one editor, and each round first puts the cabinet back on 1x15.
    for (const auto& c : { Case { "cancelled", nullptr }, Case { "unreadable", "Broken.wav" } })
    {
        SCOPED_TRACE (c.what);
        // A value of 1/7 is the second cabinet choice, id 2 ("1x15"); the timer tick makes the
        // menu show it before the panel opens.
        automate (ParameterIndex::cabinet, 1.0f / 7.0f);
        editor->timerCallback();
        listenAsHost();
        chooseLoadFromFile();
        auto* dialog = openChooser();
        ASSERT_NE (dialog, nullptr);
        if (c.file != nullptr)
            selectInPanel (*dialog, c.file);

        dialog->exitModalState (c.file != nullptr ? 1 : 0); // "Open" or "Cancel"
        dispatchMessagesFor (100);

        auto& cabMenu = child<juce::ComboBox> ("cabMenu");
        EXPECT_EQ (cabMenu.getSelectedId(), 2);
        EXPECT_EQ (cabMenu.getText(), "1x15");
        EXPECT_EQ (parameter (ParameterIndex::cabinet).getValue(), 1.0f / 7.0f);
        EXPECT_EQ (host.changesOf (ParameterIndex::cabinet), 0);
        EXPECT_EQ (processor.irName, "");
        // Each round calls listenAsHost again, so the host listener is removed before the next
        // round.
        processor.removeListener (&host);

        // The unreadable file is reported; nothing is said after a cancel.
        auto* message = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        // A cancel leaves nothing modal. An unreadable file leaves an alert titled like the panel,
        // which is dismissed with its OK button.
        if (c.file == nullptr)
        {
            EXPECT_EQ (openModalComponents(), 0);
            continue;
        }
        ASSERT_NE (message, nullptr) << "the player is told";
        EXPECT_EQ (message->getName(), "Load IR File");
        message->triggerButtonClick ("OK");
        dispatchMessagesFor (100);
        EXPECT_EQ (openModalComponents(), 0);
    }
}

TEST_F (ResponsePanel, ClosingTheEditorWhileTheResponsePanelIsOpenDismissesIt)
{
    openInWindow();
    automate (ParameterIndex::cabinet, 0.0f);
    chooseLoadFromFile();
    ASSERT_NE (openChooser(), nullptr);

    listenAsHost();
    // Destroying the editor while its panel is modal must take the panel down with it. The 200 ms
    // of messages give any late callback a chance to run, and the checks below show none of them
    // moved the cabinet.
    editor.reset();
    dispatchMessagesFor (200);

    EXPECT_EQ (openChooser(), nullptr);
    EXPECT_EQ (openModalComponents(), 0);
    EXPECT_TRUE (host.changes.empty()) << "the closed editor's panel changes nothing";
    EXPECT_EQ (parameter (ParameterIndex::cabinet).getValue(), 0.0f);
}

TEST_F (EditorWindow, ClosingTheEditorWhileAMenuIsOpenClosesTheMenu)
{
    // Each round opens a fresh editor, because the previous round destroyed its editor.
    for (const char* menu : { "cabMenu", "ampMenu", "logoMenu" })
    {
        SCOPED_TRACE (menu);
        openInWindow();
        child<juce::ComboBox> (menu).showPopup();
        ASSERT_EQ (openModalComponents(), 1) << "the popup did not open";

        editor.reset();
        // Checked before any message is handled: the popup must be gone the moment the editor is
        // destroyed.
        EXPECT_EQ (openModalComponents(), 0) << "closed with the editor, not later";
        dispatchMessagesFor (100);
        EXPECT_EQ (openModalComponents(), 0);
    }
}

TEST_F (EditorLifetime, OpensAndClosesManyTimesSharingOneTypeface)
{
    // Set in the first round. Every later editor must give its text buttons this same typeface
    // object, not a newly made one.
    const juce::Typeface* typeface = nullptr;
    for (int round = 0; round < 25; ++round)
    {
        openEditor();
        editor->timerCallback();
        const auto* now = child<QX_TextButton> ("fxsaveButton").buttonLAF.buttonFont.getTypefacePtr().get();
        if (typeface == nullptr)
            typeface = now;
        ASSERT_EQ (now, typeface) << "round " << round << " made a new icon typeface";
        editor.reset();
        // Lets messages queued by the destroyed editor run before the next round opens a new one.
        dispatchPendingMessages();
    }
}

TEST_F (EditorLifetime, TwoEditorsAtOnceShareTheirDecodedPictures)
{
    // A second instance of the plug-in, as a host with two inserts has it.
    TemporaryFolder otherDocuments;
    // The second processor gets its own documents folder, and its editor is built directly rather
    // than through the fixture.
    KelvornAudioProcessor otherProcessor (otherDocuments.get());
    KelvornAudioProcessorEditor other (otherProcessor);
    openEditor();

    // Unlike findInside, this looks only at the direct children of parent and matches by component
    // name.
    const auto childOf = [] (juce::Component& parent, const char* name) -> juce::Component* {
        for (auto* c : parent.getChildren())
            if (c->getName() == name)
                return c;
        return nullptr;
    };

    for (const char* name : { "gainSlider", "trebleSlider", "boostSwitchSlider", "eqSwitchSlider" })
    {
        SCOPED_TRACE (name);
        auto* mine = dynamic_cast<velquor::QX_Knob*> (childOf (*editor, name));
        auto* theirs = dynamic_cast<velquor::QX_Knob*> (childOf (other, name));
        ASSERT_TRUE (mine != nullptr && theirs != nullptr);
        EXPECT_TRUE (mine->filmStrip.isValid());
        // juce::Image equality compares the shared pixel data, so equal strips mean both editors
        // draw from one decoded picture.
        EXPECT_TRUE (mine->filmStrip == theirs->filmStrip) << "one decoded strip, not two";
    }
    for (const char* name : { "ledLeftAnim", "ledRightAnim" })
    {
        SCOPED_TRACE (name);
        auto* mine = dynamic_cast<QX_Animation*> (childOf (*editor, name));
        auto* theirs = dynamic_cast<QX_Animation*> (childOf (other, name));
        ASSERT_TRUE (mine != nullptr && theirs != nullptr);
        EXPECT_TRUE (mine->filmStrip == theirs->filmStrip);
    }
    for (const char* name : { "boostButton", "enableButton" })
    {
        SCOPED_TRACE (name);
        auto* mine = dynamic_cast<juce::ImageButton*> (childOf (*editor, name));
        auto* theirs = dynamic_cast<juce::ImageButton*> (childOf (other, name));
        ASSERT_TRUE (mine != nullptr && theirs != nullptr);
        EXPECT_TRUE (mine->getNormalImage() == theirs->getNormalImage());
        EXPECT_TRUE (mine->getDownImage() == theirs->getDownImage());
    }
    auto* mine = dynamic_cast<QX_TextButton*> (childOf (*editor, "fxprevButton"));
    auto* theirs = dynamic_cast<QX_TextButton*> (childOf (other, "fxprevButton"));
    ASSERT_TRUE (mine != nullptr && theirs != nullptr);
    // An equal typeface pointer means the button font is shared between the instances too.
    EXPECT_EQ (mine->buttonLAF.buttonFont.getTypefacePtr(), theirs->buttonLAF.buttonFont.getTypefacePtr());
}

TEST_F (EditorLifetime, StaysWholeWhileAnotherThreadAutomatesEveryParameterAndAudioRuns)
{
    constexpr double rate = 48000.0;
    constexpr int block = 128;
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);
    openEditor();

    // Shared between the test thread and the two worker threads; atomics make the flags and the
    // block count readable across them.
    std::atomic<bool> running { true };
    std::atomic<bool> allFinite { true };
    std::atomic<int> blocks { 0 };

    std::thread automation ([&] {
        // The fixed seed gives the same stream of automated values on every run.
        juce::Random random (7);
        while (running)
        {
            for (int i = 0; i < numParameters; ++i)
                parameter (i).setValueNotifyingHost (random.nextFloat());
            std::this_thread::sleep_for (std::chrono::milliseconds (1)); // a host's automation rate, not a flood
        }
    });
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        double phase = 0.0;
        while (running)
        {
            // A 110 Hz sine at half scale on both channels. The phase advances 2π·110/48000 ≈
            // 0.0144 radians per sample and carries on across blocks.
            for (int n = 0; n < block; ++n, phase += 2.0 * juce::MathConstants<double>::pi * 110.0 / rate)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, n, static_cast<float> (0.5 * std::sin (phase)));
            {
                // Processing runs under the processor's callback lock, as in a host's audio
                // callback.
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < block; ++n)
                    if (! std::isfinite (buffer.getSample (ch, n)))
                        allFinite = false;
            ++blocks;
        }
    });

    // Meanwhile the user plays the face and the refresh follows the automation.
    auto& knob = child<juce::Slider> ("gainSlider");
    auto& cabMenu = child<juce::ComboBox> ("cabMenu");
    // At least a second and 50 blocks, however busy the machine; at most 20 seconds.
    const auto start = juce::Time::getMillisecondCounter();
    const auto elapsed = [start] { return juce::Time::getMillisecondCounter() - start; };
    // Ends once a second has passed and 50 blocks were processed, or at 20 s, whichever comes
    // first; the assertions after the joins catch a run that stopped short.
    for (int step = 0; (elapsed() < 1000 || blocks < 50) && elapsed() < 20000; ++step)
    {
        // step % 128 / 127 sweeps the gain knob from 0 to 1 in 128 steps and repeats, and 1 + step
        // % 8 cycles through cabinet ids 1 to 8.
        knob.setValue ((step % 128) / 127.0, juce::sendNotificationSync);
        cabMenu.setSelectedId (1 + step % 8, juce::sendNotificationSync);
        editor->timerCallback();
        dispatchPendingMessages (100);
    }

    // Both threads read running at the top of their loop, so each finishes its current pass before
    // join returns.
    running = false;
    automation.join();
    audio.join();

    EXPECT_TRUE (allFinite);
    EXPECT_GE (blocks.load(), 50);
    // After the concurrent writes, every parameter must still hold a normalised value between 0
    // and 1.
    for (int i = 0; i < numParameters; ++i)
    {
        const float value = parameter (i).getValue();
        EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << i;
    }
}
