/*
 * Checks how the editor routes values between its widgets and the processor's parameters. A knob
 * drag must write its parameter, send the host one begin/end gesture pair and mark the preset.
 * Foot-switch clicks and menu choices must write their parameter without marking the preset.
 * Automated values reach the widgets only on the editor's timer tick, are shown at the nearest
 * step and are never written back. Tests drive that refresh by calling timerCallback directly,
 * except one that waits on the real timer. The load-from-file choice is answered through a
 * ScriptedDialogs object handed to the editor.
 */
#include "EditorTestSupport.h"

#include "EditorResources.h"

#include <cmath>
#include <functional>

namespace
{
// One knob step as a double. The quotient is taken in float first, so expected values carry the
// same rounding as 1.0f / 127.0f.
const double knobStep = static_cast<double> (1.0f / 127.0f);
// Spacing of the cabinet choices: eight choices from 0 to 1 leave seven intervals, so id n writes
// (n - 1) / 7.
const float cabinetStep = 1.0f / 7.0f;

/** The knob step nearest to `value`, where a slider with the knobs' interval shows it. */
double nearestKnobStep (float value) { return std::round (static_cast<double> (value) / knobStep) * knobStep; }

// The centre of the component's local bounds, in its own coordinates.
juce::Point<float> centreOf (const juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }
} // namespace

using EditorRouting = EditorFixture;

TEST_F (EditorRouting, AKnobTurnedByTheUserSetsItsParameterTellsTheHostAndMarksThePreset)
{
    // 0.5 × 127 = 63.5 lies exactly between two steps, so the knob shows step 64, 64 × knobStep ≈
    // 0.504.
    automate (ParameterIndex::gain, 0.5f);
    openEditor();
    editor->timerCallback();
    listenAsHost();

    auto& knob = child<juce::Slider> ("gainSlider");
    ASSERT_EQ (knob.getValue(), 64.0 * knobStep);
    MouseGesture drag (knob);
    // Starting from ≈ 0.504, a 25-pixel upward drag adds about 0.1, so the knob lands near 0.604,
    // inside the 0.59–0.61 window.
    drag.press (centreOf (knob));
    drag.drag (centreOf (knob).translated (0.0f, -25.0f)); // a tenth of the 250-pixel throw, upwards
    drag.release (centreOf (knob).translated (0.0f, -25.0f));

    EXPECT_GT (knob.getValue(), 0.59);
    EXPECT_LT (knob.getValue(), 0.61);
    // The parameter receives exactly the knob's value converted to float, and the last host
    // notification carries that same value.
    EXPECT_EQ (parameter (ParameterIndex::gain).getValue(), static_cast<float> (knob.getValue()));
    ASSERT_FALSE (host.changes.empty());
    EXPECT_EQ (host.changes.back().index, ParameterIndex::gain);
    EXPECT_EQ (host.changes.back().value, static_cast<float> (knob.getValue()));
    // Every recorded change belongs to gain, so the drag moved no other parameter.
    EXPECT_EQ (host.changesOf (ParameterIndex::gain), static_cast<int> (host.changes.size())) << "no other parameter moved";
    EXPECT_EQ (host.gestures, (std::vector<std::string> { "begin 6", "end 6" }));
    // A user move marks the preset modified, and the preset menu's text gains a trailing "*".
    EXPECT_TRUE (processor.presetModified);
    EXPECT_TRUE (child<juce::ComboBox> ("presetMenu").getText().endsWith ("*"));
}

TEST_F (EditorRouting, AutomationMovesAKnobAtTheNextTickAndMarksNothing)
{
    openEditor();
    editor->timerCallback();
    auto& knob = child<juce::Slider> ("trebleSlider");
    const double before = knob.getValue();

    automate (ParameterIndex::treble, 0.2f);
    // Automation alone leaves the knob untouched; only the next timer tick copies the parameter
    // into it.
    EXPECT_EQ (knob.getValue(), before) << "the knob follows at the refresh, not at once";

    editor->timerCallback();
    // nearestKnobStep(0.2): 0.2 × 127 = 25.4, which rounds to 25, giving 25/127 ≈ 0.1969.
    EXPECT_EQ (knob.getValue(), nearestKnobStep (0.2f));
    EXPECT_FALSE (processor.presetModified);
    EXPECT_FALSE (child<juce::ComboBox> ("presetMenu").getText().endsWith ("*"));
}

TEST_F (EditorRouting, TheRefreshRunsEveryFiftyMilliseconds)
{
    openEditor();
    automate (ParameterIndex::level, 1.0f);

    const auto start = juce::Time::getMillisecondCounter();
    auto& knob = child<juce::Slider> ("levelSlider");
    // Handles pending messages every 5 ms, for up to 2 s, until the level knob shows the automated
    // 1.0.
    while (knob.getValue() != nearestKnobStep (1.0f) && juce::Time::getMillisecondCounter() - start < 2000)
    {
        dispatchPendingMessages();
        juce::Thread::sleep (5);
    }
    EXPECT_EQ (knob.getValue(), nearestKnobStep (1.0f));
    // The bound is ten 50 ms periods. It shows that the real timer runs and refreshes, not its
    // exact period.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 500u);
}

TEST_F (EditorRouting, AValueBetweenStepsIsShownAtTheNearestStepAndNeverWrittenBack)
{
    openEditor();
    listenAsHost();

    struct Case
    {
        const char* widget;
        int parameter;
        float value;
        double shown;
    };
    // Worked rows: 0.0021 × 127 ≈ 0.27 rounds to step 0, and 0.9999 × 127 ≈ 126.99 rounds to 127.
    // The two switch rows fit steps of 0.5: 0.3 is nearer 0.5 than 0, and 0.8 is nearer 1 than
    // 0.5.
    const Case cases[] = {
        { "gainSlider", ParameterIndex::gain, 0.3f, nearestKnobStep (0.3f) },
        { "bassSlider", ParameterIndex::bass, 0.0021f, 0.0 },
        { "eq2Slider", ParameterIndex::eq2, 0.9999f, 127.0 * knobStep },
        { "blendSlider", ParameterIndex::blendLevel, 0.5f, 64.0 * knobStep }, // the tie goes up
        { "dynaSwitchSlider", ParameterIndex::dynamicsType, 0.3f, 0.5 },
        { "eqSwitchSlider", ParameterIndex::eqType, 0.8f, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.widget);
        automate (c.parameter, c.value);
        // Changes caused by automate itself are cleared, so any change left afterwards came from
        // the ticks writing back.
        host.changes.clear();
        // Three ticks in a row. A widget that wrote its rounded value back would have done so by
        // now, and the parameter would no longer equal the automated value.
        for (int tick = 0; tick < 3; ++tick)
            editor->timerCallback();
        dispatchPendingMessages();

        EXPECT_EQ (child<juce::Slider> (c.widget).getValue(), c.shown);
        EXPECT_EQ (parameter (c.parameter).getValue(), c.value);
        EXPECT_TRUE (host.changes.empty());
    }
    EXPECT_FALSE (processor.presetModified);
}

TEST_F (EditorRouting, FootSwitchesFlipTheirParameterBetweenOffAndOn)
{
    struct Case
    {
        const char* button;
        int parameter;
        float start;
        float afterFirst, afterSecond;
    };
    // The first row starts at 0.3: one click turns the switch off to exactly 0, and a second click
    // turns it on at 1.
    const Case cases[] = {
        { "boostButton", ParameterIndex::boostEnable, 0.3f, 0.0f, 1.0f }, // anything but exactly 0 counts as on
        { "boostButton", ParameterIndex::boostEnable, 0.0f, 1.0f, 0.0f },
        { "enableButton", ParameterIndex::enable, 1.0f, 0.0f, 1.0f },
        { "enableButton", ParameterIndex::enable, 0.0f, 1.0f, 0.0f },
    };
    openEditor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.button) + " from " + juce::String (c.start));
        automate (c.parameter, c.start);
        auto& button = child<juce::Button> (c.button);

        // triggerClick delivers its click asynchronously, and dispatchPendingMessages runs it
        // before the check.
        button.triggerClick();
        dispatchPendingMessages();
        EXPECT_EQ (parameter (c.parameter).getValue(), c.afterFirst);

        button.triggerClick();
        dispatchPendingMessages();
        EXPECT_EQ (parameter (c.parameter).getValue(), c.afterSecond);
        // After the pair of clicks the button holds no toggle state of its own; only the parameter
        // records on or off.
        EXPECT_FALSE (button.getToggleState());
    }
    EXPECT_FALSE (processor.presetModified);
}

TEST_F (EditorRouting, TheBoostLedShowsBoostOnlyFromHalfWayUp)
{
    openEditor();
    auto& led = child<juce::Slider> ("ledLeftAnim");
    // 0 and 0.3 leave the LED at 0, while 0.5 and 1.0 light it at 1.
    for (const auto& [value, shown] : { std::pair { 0.0f, 0.0 }, std::pair { 0.3f, 0.0 }, std::pair { 0.5f, 1.0 }, std::pair { 1.0f, 1.0 } })
    {
        SCOPED_TRACE (value);
        automate (ParameterIndex::boostEnable, value);
        editor->timerCallback();
        EXPECT_EQ (led.getValue(), shown);
    }
}

TEST_F (EditorRouting, TheActivityLedShowsTheLeftEnginesStateFrameByFrame)
{
    openEditor();
    auto& led = child<QX_Animation> ("ledRightAnim");
    // The strip stacks its frames vertically, one per state, and its width must equal the LED's
    // width for the pixel comparison below.
    const auto strip = juce::ImageCache::getFromMemory (EditorResources::activityLedImage_png, EditorResources::activityLedImage_pngSize);
    ASSERT_EQ (led.getBounds().getWidth(), strip.getWidth());

    for (int state = 0; state <= 2; ++state)
    {
        SCOPED_TRACE (state);
        // Activity states 0, 1 and 2 are shown as slider values 0, 0.5 and 1.
        activity = state;
        editor->timerCallback();
        EXPECT_EQ (led.getValue(), 0.5 * state);

        juce::Image picture (juce::Image::ARGB, led.getWidth(), led.getHeight(), true);
        {
            juce::Graphics g (picture);
            led.paintEntireComponent (g, false);
        }
        // Frame n starts n × frameHeight pixels down the strip, so state 2 is the third frame.
        const auto frame = strip.getClippedImage ({ 0, state * led.frameHeight, led.frameWidth, led.frameHeight });
        int mismatched = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                mismatched += picture.getPixelAt (x, y) == frame.getPixelAt (x, y) ? 0 : 1;
        EXPECT_EQ (mismatched, 0);
    }
}

TEST_F (EditorRouting, SmallSlidersShowTheirValueInTheCaptionWhileDragged)
{
    openEditor();

    struct Case
    {
        const char* slider;
        int parameter;
        const char* caption;
    };
    for (const auto& c : { Case { "boostLevelSlider", ParameterIndex::boostLevel, "BOOST LEVEL" },
                           Case { "blendSlider", ParameterIndex::blendLevel, "BLEND" } })
    {
        SCOPED_TRACE (c.slider);
        auto& slider = child<juce::Slider> (c.slider);
        const auto& caption = captionOf (slider);
        // The value text is read from the parameter at each check, so it follows what the drag has
        // set; 1024 is the longest text allowed.
        const auto valueText = [this, &c] {
            auto& p = parameter (c.parameter);
            return p.getText (p.getValue(), 1024);
        };

        MouseGesture drag (slider);
        drag.press (centreOf (slider));
        EXPECT_EQ (caption.getText(), valueText());
        // On press the caption already shows the value instead of its fixed name.
        EXPECT_NE (caption.getText(), c.caption);

        // x = 2 is near the left edge, the slider's low end, so the value drops below 0.1.
        drag.drag ({ 2.0f, centreOf (slider).y }); // to the low end
        EXPECT_EQ (caption.getText(), valueText());
        EXPECT_LT (parameter (c.parameter).getValue(), 0.1f);

        drag.release ({ 2.0f, centreOf (slider).y });
        // Release puts the fixed caption back.
        EXPECT_EQ (caption.getText(), c.caption);
    }
}

TEST_F (EditorRouting, EveryMenuChoiceSurvivesTheRefreshAndMarksNothing)
{
    openEditor();
    auto& cabMenu = child<juce::ComboBox> ("cabMenu");
    auto& ampMenu = child<juce::ComboBox> ("ampMenu");

    // Ids 1 to 8 write (id - 1)/7: id 2 writes 1/7, and id 8 writes 7/7 = 1.
    for (int id = 1; id <= 8; ++id)
    {
        SCOPED_TRACE ("cabinet " + juce::String (id));
        cabMenu.setSelectedId (id, juce::sendNotificationSync);
        const float written = parameter (ParameterIndex::cabinet).getValue();
        EXPECT_EQ (written, static_cast<float> (id - 1) * cabinetStep);

        // A tick right after the choice must leave both the menu and the parameter where the
        // choice put them, so the refresh and the choice agree on the mapping.
        editor->timerCallback();
        EXPECT_EQ (cabMenu.getSelectedId(), id);
        EXPECT_EQ (parameter (ParameterIndex::cabinet).getValue(), written);
    }
    EXPECT_EQ (parameter (ParameterIndex::cabinet).getValue(), 1.0f) << "NONE is the last choice";

    // Five amp modes spaced by 0.25: id 1 writes 0, id 3 writes 0.5, and id 5 writes 1.
    for (int id = 1; id <= 5; ++id)
    {
        SCOPED_TRACE ("amp " + juce::String (id));
        ampMenu.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (parameter (ParameterIndex::ampMode).getValue(), 0.25f * static_cast<float> (id - 1));
        editor->timerCallback();
        EXPECT_EQ (ampMenu.getSelectedId(), id);
    }
    EXPECT_FALSE (processor.presetModified);
}

TEST_F (EditorRouting, TheLogoMenuReturnsToNoSelectionAfterEveryChoice)
{
    openEditor();
    auto& logoMenu = child<juce::ComboBox> ("logoMenu");
    listenAsHost();

    // The asynchronous notification runs during dispatch. Afterwards the menu is back to no
    // selection (id 0, empty text), the about overlay is hidden, and no parameter changed.
    logoMenu.setSelectedId (2, juce::sendNotificationAsync); // the manual: nothing to open
    dispatchPendingMessages();
    EXPECT_EQ (logoMenu.getSelectedId(), 0);
    EXPECT_EQ (logoMenu.getText(), "");
    EXPECT_FALSE (aboutOverlay().isVisible());
    EXPECT_TRUE (host.changes.empty());
}

TEST_F (EditorRouting, TheUserCabinetItemNamesTheResponseThatIsLoaded)
{
    openEditor();
    editor->timerCallback();
    auto& cabMenu = child<juce::ComboBox> ("cabMenu");
    // Before any response is loaded, item 7, the user cabinet, reads "- Empty -".
    ASSERT_EQ (cabMenu.getItemText (cabMenu.indexOfItemId (7)), "- Empty -");

    // A record that loads the response and selects the user cabinet at the recorded switch position.
    const auto recordNaming = [] (const juce::File& response)
    {
        juce::XmlElement record ("Kelvorn_Preset");
        record.setAttribute ("irFilePath", response.getFullPathName());
        record.setAttribute ("AmpToggle", 1.0);
        record.setAttribute ("ampCab_amp2", 0.5);
        record.setAttribute ("ampCab_cab2", static_cast<double> (6.0f * cabinetStep));
        return record;
    };

    // Three routes to a loaded response: a preset file, saved state restored through
    // setStateInformation, and a direct loadImpulseResponse.
    struct Case { const char* name; std::function<void (const juce::File&)> load; };
    const Case cases[] {
        { "Preset Cab", [&] (const juce::File& response)
          {
              const auto preset = documents.file ("Preset.ovpreset");
              ASSERT_TRUE (recordNaming (response).writeTo (preset));
              ASSERT_TRUE (processor.loadPresetFile (preset));
          } },
        { "State Cab", [&] (const juce::File& response)
          {
              juce::MemoryBlock state;
              juce::AudioProcessor::copyXmlToBinary (recordNaming (response), state);
              processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
          } },
        { "Loaded Cab", [&] (const juce::File& response) { ASSERT_TRUE (processor.loadImpulseResponse (response)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each response file takes the case name as its stem, so item 7 must read that name after
        // the tick.
        c.load (writeUserResponse (documents, juce::String (c.name) + ".wav"));
        // The cabinet is set to 6/7 in every case, so the check covers the item text whether or
        // not the load itself moved the cabinet.
        automate (ParameterIndex::cabinet, 6.0f * cabinetStep);
        editor->timerCallback();
        EXPECT_EQ (cabMenu.getItemText (cabMenu.indexOfItemId (7)), c.name);
        EXPECT_EQ (cabMenu.getSelectedId(), 7);
        EXPECT_EQ (cabMenu.getText(), c.name);
    }
}

TEST_F (EditorRouting, LoadFromFileChangesTheCabinetOnlyForAFileThatLoads)
{
    struct Start { const char* what; bool userResponse; float cab; int id; };
    struct Answer { const char* what; const char* file; bool readable; };
    // Two starting points times three answers make six rounds. The first start is a plain 1x15
    // (1/7, id 2). The second is 8x10 SVT (5/7, id 6) with a user response already loaded.
    for (const auto& start : { Start { "1x15", false, cabinetStep, 2 }, Start { "8x10 SVT after a user response", true, 5.0f * cabinetStep, 6 } })
    {
        for (const auto& answer : { Answer { "cancelled", nullptr, false }, Answer { "unreadable", "Broken.wav", false },
                                    Answer { "readable", "Good.wav", true } })
        {
            SCOPED_TRACE (juce::String (start.what) + ", " + answer.what);
            // Each round starts from a closed editor and a detached, emptied host listener, so
            // nothing carries over from the round before.
            editor.reset();
            processor.removeListener (&host);
            host.changes.clear();
            if (start.userResponse)
            {
                ASSERT_TRUE (processor.loadImpulseResponse (writeUserResponse (documents, "Old.wav")));
            }
            automate (ParameterIndex::cabinet, start.cab);
            openEditor();
            // The reference is taken before ownership moves into the editor, so the test can still
            // read and answer the scripted dialogs.
            auto scripted = std::make_unique<ScriptedDialogs>();
            auto& dialogs = *scripted;
            editor->setDialogs (std::move (scripted));
            const auto irNameBefore = processor.irName;
            const auto pathBefore = processor.getUserIrPath();
            listenAsHost();

            auto& cabMenu = child<juce::ComboBox> ("cabMenu");
            // 999 is the load-from-file item. Choosing it must leave a callback in openResponse
            // instead of changing the cabinet.
            cabMenu.setSelectedId (999, juce::sendNotificationSync);
            ASSERT_TRUE (dialogs.openResponse != nullptr);

            // The cancelled case passes a default File. Otherwise either a readable response or a
            // RIFF-headed text file is written under the answer's name.
            juce::File chosen;
            if (answer.file != nullptr)
            {
                chosen = answer.readable ? writeUserResponse (documents, answer.file) : documents.file (answer.file);
                if (! answer.readable)
                {
                    ASSERT_TRUE (chosen.replaceWithText ("RIFF, but no audio in here"));
                }
            }
            // Answering through the callback runs the editor's load path, and pending messages
            // then let the menu update.
            dialogs.openResponse (chosen);
            dispatchPendingMessages();

            if (answer.readable)
            {
                // A readable file selects the user cabinet at 6/7, named after the file, with no
                // message shown.
                EXPECT_EQ (cabMenu.getSelectedId(), 7);
                EXPECT_EQ (cabMenu.getText(), "Good");
                EXPECT_EQ (parameter (ParameterIndex::cabinet).getValue(), 6.0f * cabinetStep);
                EXPECT_EQ (processor.irName, "Good");
                EXPECT_TRUE (dialogs.messages.empty());
                continue;
            }

            // What plays stays, and the menu shows it.
            EXPECT_EQ (cabMenu.getSelectedId(), start.id);
            EXPECT_EQ (parameter (ParameterIndex::cabinet).getValue(), start.cab);
            EXPECT_EQ (host.changesOf (ParameterIndex::cabinet), 0);
            EXPECT_EQ (processor.irName, irNameBefore);
            // In the second start, the user response loaded before the round also stays loaded.
            EXPECT_EQ (processor.getUserIrPath(), pathBefore);
            if (answer.file == nullptr)
            {
                EXPECT_TRUE (dialogs.messages.empty());
            }
            else
            {
                // Only the unreadable file gets a message: exactly one, titled like the panel,
                // naming the file and the accepted formats.
                ASSERT_EQ (dialogs.messages.size(), 1u);
                EXPECT_EQ (dialogs.messages[0].title, "Load IR File");
                EXPECT_EQ (dialogs.messages[0].message, "\"Broken.wav\" cannot be used as a cabinet: it is not a WAV, AIFF or FLAC file.");
            }
        }
    }
}
