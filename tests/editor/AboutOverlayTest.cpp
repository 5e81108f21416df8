/*
 * Tests the about overlay that the logo menu opens: showing and hiding it, keeping clicks from the
 * controls beneath, the panel's layout and painting, and its version line and text. Most cases
 * open the editor through EditorFixture and find children by name. The version case builds its own
 * processor with a stubbed engine, so the engine's version can vary.
 */
#include "EditorTestSupport.h"

namespace
{
// This is the logo menu's About item, listed as "4 About" in the menu test.
constexpr int aboutItem = 4;

// The asynchronous notification and the dispatch run the same change handler a choice in the popup
// would, after setSelectedId has returned.
void chooseAbout (juce::ComboBox& logoMenu)
{
    logoMenu.setSelectedId (aboutItem, juce::sendNotificationAsync); // as the popup reports a choice
    dispatchPendingMessages();
}

// This is true for the parent itself or any descendant, so a hit on a control's inner child counts
// as the control.
bool isInside (const juce::Component* c, const juce::Component& parent)
{
    return c != nullptr && (c == &parent || parent.isParentOf (c));
}
} // namespace

using AboutOverlay = EditorFixture;

TEST_F (AboutOverlay, ShowsWhenChosenHidesWithItsCloseButtonAndShowsAgain)
{
    openEditor();
    auto& overlay = aboutOverlay();
    auto& logoMenu = child<juce::ComboBox> ("logoMenu");
    EXPECT_FALSE (overlay.isVisible());

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        chooseAbout (logoMenu);
        EXPECT_TRUE (overlay.isVisible());
        // The selection goes back to 0 so the same item can be chosen again, since setting the
        // current ID again sends no change.
        EXPECT_EQ (logoMenu.getSelectedId(), 0) << "ready to be chosen again";

        // A second round proves the overlay shows again after it is closed with its own button.
        overlay.aboutPanel.closeButton.triggerClick();
        dispatchPendingMessages();
        EXPECT_FALSE (overlay.isVisible());
    }
}

TEST_F (AboutOverlay, WhileShownTheFaceCannotBeReached)
{
    openEditor();
    auto& overlay = aboutOverlay();

    // The framework sends each click to the component under it.
    const char* const faceControls[] = { "gainSlider", "trebleSlider", "boostButton", "enableButton", "ampMenu", "cabMenu",
                                         "boostLevelSlider", "presetMenu", "fxsaveButton", "logoMenu" };
    for (const char* name : faceControls)
    {
        SCOPED_TRACE (name);
        // Child bounds are relative to the editor, which is also what getComponentAt takes.
        const auto centre = child (name).getBounds().getCentre();
        // The control itself is checked first, so the later check cannot pass merely because
        // nothing is there.
        EXPECT_TRUE (isInside (editor->getComponentAt (centre), child (name)));

        // The overlay is shown directly, so only hit testing is under test, not the menu.
        overlay.setVisible (true);
        EXPECT_TRUE (isInside (editor->getComponentAt (centre), overlay));
        EXPECT_FALSE (isInside (editor->getComponentAt (centre), child (name)));
        overlay.setVisible (false);
    }
}

TEST_F (AboutOverlay, PanelIsCentredWithItsChildrenInPlace)
{
    openEditor();
    auto& panel = aboutOverlay().aboutPanel;

    // The panel is centred in the 525 by 340... in the 525 by 841 editor: x = (525 - 285) / 2 =
    // 120 and y = (841 - 340) / 2 = 250, with integer division.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> ((525 - 285) / 2, (841 - 340) / 2, 285, 340));
    struct Case
    {
        const juce::Component* child;
        juce::Rectangle<int> bounds;
    };
    // These bounds are relative to the panel.
    for (const auto& c : { Case { &panel.titleLabel, { 0, 50, 285, 15 } }, Case { &panel.versionLabel, { 0, 68, 285, 25 } },
                           Case { &panel.contentBox, { 3, 118, 282, 160 } }, Case { &panel.footerLabel, { 0, 320, 285, 15 } },
                           Case { &panel.closeButton, { 260, 0, 24, 24 } } })
    {
        SCOPED_TRACE (c.child->getName());
        EXPECT_EQ (c.child->getBounds(), c.bounds);
    }
    EXPECT_EQ (panel.titleLabel.getText(), "Kelvorn");
    EXPECT_EQ (panel.closeButton.getButtonText(), "x");
    EXPECT_TRUE (panel.contentBox.isReadOnly());
    EXPECT_TRUE (panel.contentBox.isMultiLine());
}

TEST_F (AboutOverlay, DimsTheFaceAndDrawsThePanelOverIt)
{
    openEditor();
    auto& overlay = aboutOverlay();
    overlay.setVisible (true);

    juce::Image picture (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
    {
        juce::Graphics g (picture);
        // The whole editor, with its children and the overlay, is painted into an opaque image.
        editor->paintEntireComponent (g, false);
    }
    // The background 0xff23262e under 0x33000000: each channel times 1 - 0x33 / 255, give or take the
    // renderer's rounding.
    const auto dimmed = juce::Colour (0xff23262e).overlaidWith (juce::Colour (0x33000000));
    // The point (2, 2) lies on bare background, away from every control and from the panel.
    const auto shown = picture.getPixelAt (2, 2);
    EXPECT_NEAR (shown.getRed(), dimmed.getRed(), 1);
    EXPECT_NEAR (shown.getGreen(), dimmed.getGreen(), 1);
    EXPECT_NEAR (shown.getBlue(), dimmed.getBlue(), 1);
    EXPECT_LT (shown.getRed(), 0x23) << "darker than the bare background";
    // The panel's own colour, in a corner no child covers.
    EXPECT_EQ (picture.getPixelAt (120 + 5, 250 + 40), juce::Colour (0xff393a3c));
}

TEST(AboutOverlayVersion, ShowsThePluginVersionAndTheEnginesVersion)
{
    struct Case
    {
        DspVersion version;
        const char* text;
    };
    // The second case shows that each number is printed as given, negative ones included.
    const Case cases[] = {
        { { 1, 0, 4 }, "v1.0.0 - DSP: v1.0.4" },
        { { 12, -3, 0 }, "v1.0.0 - DSP: v12.-3.0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Each case has its own documents folder, processor and editor, so nothing carries over
        // between cases.
        TemporaryFolder documents;
        std::atomic<int> activity { 0 };
        KelvornAudioProcessor processor ([&] { return new StubbedEngine (activity, c.version); }, documents.get());
        KelvornAudioProcessorEditor editor (processor);

        const velquor::QX_NewAboutComponent* overlay = nullptr;
        // The overlay is found by its type among the editor's direct children.
        for (auto* component : editor.getChildren())
            if (auto* found = dynamic_cast<velquor::QX_NewAboutComponent*> (component))
                overlay = found;
        ASSERT_NE (overlay, nullptr);
        EXPECT_EQ (overlay->aboutPanel.versionLabel.getText(), c.text);
    }
}

TEST_F (AboutOverlay, AboutTextLinesBreakAtLineEnds)
{
    openEditor();
    const auto& box = aboutOverlay().aboutPanel.contentBox;

    juce::StringArray lines;
    // Each "\n" ends a token, and blank lines still take a slot, so their count and position can
    // be checked.
    lines.addTokens (box.getText(), "\n", {});
    ASSERT_EQ (lines.size(), 6);
    for (int i : { 1, 4 })
        EXPECT_EQ (lines[i].trim(), "") << "line " << i;
    for (int i : { 0, 2, 3, 5 })
        EXPECT_NE (lines[i].trim(), "") << "line " << i;
    // The last line carries the web address.
    EXPECT_TRUE (lines[5].contains ("https://orvanel.example"));
}
