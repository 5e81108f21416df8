/*
 * Checks what the editor sets up as it opens: menu items and IDs, selections that follow the amp
 * and cabinet parameters, the user cabinet item's name, the changes the menus send once opened,
 * slider attachments and their double-click return, the version label, and the preset bar's icon
 * buttons. The helpers openEditor, child, automate and describeMenu come from EditorFixture.
 */
#include "EditorTestSupport.h"

namespace
{
using Lines = std::vector<std::string>;
} // namespace

using EditorConstruction = EditorFixture;

TEST_F (EditorConstruction, MenusHoldTheirItemsInOrderWithTheirIds)
{
    openEditor();

    // describeMenu gives "id text" for each item and "-" for each separator. A submenu is given as
    // "> name", followed by its items indented by two spaces.
    EXPECT_EQ (describeMenu (*child<juce::ComboBox> ("ampMenu").getRootMenu()),
               (Lines { "1 NONE", "2 D.I.", "3 SOLID STATE", "4 TUBE", "5 SVT MODE" }));
    // IDs do not follow the shown order: the load item is 999, and NONE is 8 although it is listed
    // third.
    EXPECT_EQ (describeMenu (*child<juce::ComboBox> ("cabMenu").getRootMenu()),
               (Lines { "999 Load From File...", "-", "8 NONE", "1 1x12", "2 1x15", "3 2x15", "4 4x10", "5 8x10 Boogie",
                        "6 8x10 SVT", "7 - Empty -" }));
    EXPECT_EQ (describeMenu (*child<juce::ComboBox> ("logoMenu").getRootMenu()),
               (Lines { "1 Visit Orvanel Website", "2 Open Online Manual", "-", "> Orvanel Online", "  100 Orvanel YouTube",
                        "  101 Facebook Page", "-", "4 About" }));

    // The logo menu shows nothing over the logo.
    auto& logoMenu = child<juce::ComboBox> ("logoMenu");
    // Nothing is selected and no placeholder text is set, so the logo image stays uncovered.
    EXPECT_EQ (logoMenu.getSelectedId(), 0);
    EXPECT_EQ (logoMenu.getText(), "");
    EXPECT_EQ (logoMenu.getTextWhenNothingSelected(), "");
}

TEST_F (EditorConstruction, MenusOpenOnTheCurrentAmpAndCabinet)
{
    // The cases fit ID = floor(value * steps) + 1, with 4 steps for the amp and 7 for the cabinet.
    // For example, amp 0.74 gives floor(2.96) + 1 = 3, and cabinet 0.2 gives floor(1.4) + 1 = 2;
    // cabinet 1.0 gives 8.
    const float sixSevenths = 6.0f * (1.0f / 7.0f);
    struct Case
    {
        float amp, cab;
        int ampId;
        const char* ampText;
        int cabId;
        const char* cabText;
    };
    const Case cases[] = {
        { 0.0f, 0.0f, 1, "NONE", 1, "1x12" },
        { 0.5f, sixSevenths, 3, "SOLID STATE", 7, "- Empty -" },
        { 0.3f, 1.0f, 2, "D.I.", 8, "NONE" },            // between two modes: the lower one
        { 1.0f, 5.0f * (1.0f / 7.0f), 5, "SVT MODE", 6, "8x10 SVT" },
        { 0.74f, 0.2f, 3, "SOLID STATE", 2, "1x15" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.amp) + " / " + juce::String (c.cab));
        automate (ParameterIndex::ampMode, c.amp);
        automate (ParameterIndex::cabinet, c.cab);
        openEditor();
        auto& ampMenu = child<juce::ComboBox> ("ampMenu");
        auto& cabMenu = child<juce::ComboBox> ("cabMenu");
        EXPECT_EQ (ampMenu.getSelectedId(), c.ampId);
        EXPECT_EQ (ampMenu.getText(), c.ampText);
        EXPECT_EQ (cabMenu.getSelectedId(), c.cabId);
        EXPECT_EQ (cabMenu.getText(), c.cabText);
        // The editor is destroyed so that the next openEditor builds a new one, which reads the
        // new values.
        editor.reset();
    }
}

TEST_F (EditorConstruction, TheUserCabinetItemShowsTheLoadedResponsesName)
{
    // Once a user response is loaded, item 7 shows the file's name without its extension.
    processor.loadImpulseResponse (writeUserResponse (documents, "Studio Cab.wav"));
    // 6/7 selects item 7, the user cabinet item.
    automate (ParameterIndex::cabinet, 6.0f * (1.0f / 7.0f));
    openEditor();

    auto& cabMenu = child<juce::ComboBox> ("cabMenu");
    EXPECT_EQ (cabMenu.getItemText (cabMenu.indexOfItemId (7)), "Studio Cab");
    EXPECT_EQ (cabMenu.getText(), "Studio Cab");
}

TEST_F (EditorConstruction, OpeningSetsAmpAndCabOnceMoreToTheirMenuValues)
{
    automate (ParameterIndex::ampMode, 0.3f);
    automate (ParameterIndex::cabinet, 0.2f);
    // listenAsHost records parameter changes the way a host would, so each announcement can be
    // counted.
    listenAsHost();

    // The editor is built directly, so the test can check that nothing is sent before messages are
    // dispatched.
    editor = std::make_unique<KelvornAudioProcessorEditor> (processor);
    EXPECT_TRUE (host.changes.empty()) << "the menus announce their first selection later, not while opening";

    // Each menu sends its selection once, and the parameter snaps to that item's value: amp 0.3
    // becomes 0.25 (item 2), and cabinet 0.2 becomes 1/7 (item 2).
    dispatchPendingMessages();
    EXPECT_EQ (host.changesOf (ParameterIndex::ampMode), 1);
    EXPECT_EQ (host.changesOf (ParameterIndex::cabinet), 1);
    EXPECT_EQ (parameter (ParameterIndex::ampMode).getValue(), 0.25f);
    EXPECT_EQ (parameter (ParameterIndex::cabinet).getValue(), 1.0f / 7.0f);
    // The menu's own resend does not count as a change to the preset.
    EXPECT_FALSE (processor.presetModified);
}

TEST_F (EditorConstruction, KnobsReturnToTheirParametersDefaultOnDoubleClickAndSwitchesDoNot)
{
    openEditor();

    struct Case
    {
        const char* name;
        int parameter;
        bool returns;
        double interval;
    };
    // The knob step is computed in float and then widened, so it equals the parameter's float step
    // exactly.
    const double knobStep = static_cast<double> (1.0f / 127.0f);
    // Switches step by 0.5, so they have three positions over 0..1. The boost level and blend
    // sliders keep the knob step but have no double-click return.
    const Case cases[] = {
        { "gainSlider", ParameterIndex::gain, true, knobStep },
        { "dyna1Slider", ParameterIndex::dynamics1, true, knobStep },
        { "dyna2Slider", ParameterIndex::dynamics2, true, knobStep },
        { "levelSlider", ParameterIndex::level, true, knobStep },
        { "bassSlider", ParameterIndex::bass, true, knobStep },
        { "eq1Slider", ParameterIndex::eq1, true, knobStep },
        { "eq2Slider", ParameterIndex::eq2, true, knobStep },
        { "trebleSlider", ParameterIndex::treble, true, knobStep },
        { "boostSwitchSlider", ParameterIndex::gainType, false, 0.5 },
        { "dynaSwitchSlider", ParameterIndex::dynamicsType, false, 0.5 },
        { "ampSwitchSlider", ParameterIndex::ampSwitch, false, 0.5 },
        { "eqSwitchSlider", ParameterIndex::eqType, false, 0.5 },
        { "boostLevelSlider", ParameterIndex::boostLevel, false, knobStep },
        { "blendSlider", ParameterIndex::blendLevel, false, knobStep },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& slider = child<juce::Slider> (c.name);
        EXPECT_EQ (editor->getParameterForSlider (&slider), &parameter (c.parameter));
        EXPECT_EQ (slider.isDoubleClickReturnEnabled(), c.returns);
        EXPECT_EQ (slider.getInterval(), c.interval);
        EXPECT_EQ (slider.getRange(), juce::Range<double> (0.0, 1.0));
        if (c.returns)
        {
            // The return value is the parameter's normalised default, widened to double.
            EXPECT_EQ (slider.getDoubleClickReturnValue(), static_cast<double> (parameter (c.parameter).getDefaultValue()));
        }
    }

    // The LED animation sliders are not attached to any parameter, and a null slider gives null
    // too.
    for (const char* led : { "ledLeftAnim", "ledRightAnim" })
        EXPECT_EQ (editor->getParameterForSlider (&child<juce::Slider> (led)), nullptr) << led;
    EXPECT_EQ (editor->getParameterForSlider (nullptr), nullptr);
}

TEST_F (EditorConstruction, VersionLineUnderTheLogo)
{
    openEditor();
    auto& versionLabel = child<juce::Label> ("versionLabel");
    EXPECT_EQ (versionLabel.getText(), "v1.0.0");
    EXPECT_EQ (versionLabel.getFont().getHeight(), 10.0f);
    EXPECT_EQ (versionLabel.findColour (juce::Label::textColourId), juce::Colour (0xffffffff));
}

TEST_F (EditorConstruction, PresetBarButtonsShareOneIconTypefaceAtTheirSizes)
{
    openEditor();

    struct Case
    {
        const char* name;
        juce::juce_wchar glyph;
        float points;
    };
    const Case cases[] = {
        { "fxprevButton", 0xf0d9, 18.0f }, { "fxnextButton", 0xf0da, 18.0f }, { "fxsaveButton", 0xf0c7, 16.0f },
        { "fxdelButton", 0xf00d, 16.0f },  { "fxresetButton", 0xf01e, 18.0f },
    };
    // The first button's typeface object is kept, and every button is compared with it, so all
    // five share one object rather than merely a name.
    const juce::Typeface* shared = nullptr;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& button = child<QX_TextButton> (c.name);
        EXPECT_EQ (button.getButtonText(), juce::String::charToString (c.glyph));
        const auto& font = button.buttonLAF.buttonFont;
        EXPECT_FLOAT_EQ (font.getHeightInPoints(), c.points);
        EXPECT_EQ (font.getTypefaceName(), "FontAwesome");
        if (shared == nullptr)
            shared = font.getTypefacePtr().get();
        EXPECT_EQ (font.getTypefacePtr().get(), shared);
        // A click does not toggle these buttons; they act and stay off.
        EXPECT_FALSE (button.getClickingTogglesState());
    }
}
