/*
 * Draws the background, the face image at (faceOffsetX, faceOffsetY) and the logo centred near the
 * bottom, then gives each child absolute pixel bounds. paint and resized share the face offsets
 * and the logo's rise and size, so the invisible logo menu lands on the drawn logo and each face
 * widget lands on its picture. Knobs, switches and LEDs take the size of one frame of their strip;
 * the other children use the fixed sizes below.
 */
#include "KelvornAudioProcessorEditor.h"

#include <array>

// Every child sits at a fixed place: the face widgets over their pictures in the face image,
// measured from the face's top-left corner, the menus and the preset bar from the editor's edges.
namespace
{
const juce::Colour backgroundColour { 0xff23262e };

// An offset from the face's top-left corner; resized adds faceOffsetX and faceOffsetY, so moving
// the face moves every widget on it.
struct FacePoint
{
    int x, y;
};

// Face-relative, in the order of the widget table.
constexpr FacePoint knobPlaces[] { { 28, 29 }, { 136, 29 }, { 248, 29 }, { 360, 29 },
                                   { 28, 161 }, { 136, 161 }, { 248, 161 }, { 360, 161 } };
constexpr FacePoint switchPlaces[] { { 119, 124 }, { 230, 124 }, { 343, 124 }, { 230, 255 } };
constexpr FacePoint boostLedPlace { 66, 298 };
constexpr FacePoint activityLedPlace { 379, 298 };
constexpr FacePoint boostButtonPlace { 38, 443 };
constexpr FacePoint enableButtonPlace { 343, 443 };
constexpr int footSwitchWidth = 120;
constexpr int footSwitchHeight = 129;

// Above the face, from the editor's top and sides.
constexpr int menuInsetX = 10;       // amp menu from the face's left edge
// Measured back from the right edge less faceOffsetX: the cabinet menu's left edge is at w -
// faceOffsetX - 158, so its 150-pixel box ends 8 pixels inside the face's right margin.
constexpr int cabMenuInsetRight = 158;
constexpr int menuTop = 28;
constexpr int menuWidth = 150;
constexpr int menuHeight = 20;
constexpr int captionRise = 15;      // menu captions above their menus
constexpr int captionHeight = 10;
constexpr int smallSliderDrop = 70;  // small sliders below the menus
constexpr int smallSliderHeight = 30;

// Below the face, from the editor's bottom.
constexpr int logoRise = 90;
constexpr int versionRise = 65;
constexpr int versionHeight = 20;
constexpr float versionFontHeight = 10.0f;

// The preset bar: reset, previous, the box, next, save, delete.
constexpr int presetBarTop = 790;
// The six pieces take 5 × 30 + 150 = 300 pixels, so the bar runs from 135 left of centre to 165
// right of it, and the box itself sits centred, from 75 left to 75 right.
constexpr int presetBarLeftOfCentre = 135;
constexpr int presetBarHeight = 40;
constexpr int iconButtonWidth = 30;
constexpr int presetBoxWidth = 150;
} // namespace

void KelvornAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    // An image that did not decode is skipped; the widgets are still placed where its pictures
    // would be.
    if (faceImage.isValid())
        g.drawImageAt (faceImage, faceOffsetX, faceOffsetY);

    if (logoImage.isValid())
        g.drawImageAt (logoImage, getWidth() / 2 - logoImage.getWidth() / 2, getHeight() - logoRise);
}

void KelvornAudioProcessorEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Turns a face-relative point into editor coordinates; every face widget goes through it.
    const auto placeOnFace = [this] (juce::Component& child, FacePoint place, int width, int height) {
        child.setBounds (faceOffsetX + place.x, faceOffsetY + place.y, width, height);
    };

    aboutOverlay.setBounds (0, 0, w, h);

    // Must list the knobs in knobPlaces' order: swapping two entries puts each knob over the
    // other's picture.
    const std::array<velquor::QX_Knob*, 8> knobs { gainSlider.get(), dyna1Slider.get(), dyna2Slider.get(), levelSlider.get(),
                                                   bassSlider.get(), eq1Slider.get(), eq2Slider.get(), trebleSlider.get() };
    for (size_t i = 0; i < knobs.size(); ++i)
        placeOnFace (*knobs[i], knobPlaces[i], knobs[i]->frameWidth, knobs[i]->frameHeight);

    const std::array<velquor::QX_Knob*, 4> switches { boostSwitchSlider.get(), dynaSwitchSlider.get(),
                                                      ampSwitchSlider.get(), eqSwitchSlider.get() };
    for (size_t i = 0; i < switches.size(); ++i)
        placeOnFace (*switches[i], switchPlaces[i], switches[i]->frameWidth, switches[i]->frameHeight);

    placeOnFace (*ledLeftAnim, boostLedPlace, ledLeftAnim->frameWidth, ledLeftAnim->frameHeight);
    placeOnFace (*ledRightAnim, activityLedPlace, ledRightAnim->frameWidth, ledRightAnim->frameHeight);
    placeOnFace (boostButton, boostButtonPlace, footSwitchWidth, footSwitchHeight);
    placeOnFace (enableButton, enableButtonPlace, footSwitchWidth, footSwitchHeight);

    ampMenu.setBounds (faceOffsetX + menuInsetX, menuTop, menuWidth, menuHeight);
    cabMenu.setBounds (w - faceOffsetX - cabMenuInsetRight, ampMenu.getY(), menuWidth, menuHeight);
    ampCaption.setBounds (ampMenu.getX(), ampMenu.getY() - captionRise, menuWidth, captionHeight);
    cabCaption.setBounds (cabMenu.getX(), cabMenu.getY() - captionRise, menuWidth, captionHeight);
    // boostLevelCaption and blendCaption are attached to these sliders, so they follow them and
    // get no bounds of their own here.
    boostLevelSlider->setBounds (ampMenu.getX(), ampMenu.getY() + smallSliderDrop, menuWidth, smallSliderHeight);
    blendSlider->setBounds (cabMenu.getX(), boostLevelSlider->getY(), menuWidth, smallSliderHeight);

    // The rectangle paint gives the logo; with no valid logo image its size is zero and the menu
    // takes no clicks.
    logoMenu.setBounds (w / 2 - logoImage.getWidth() / 2, h - logoRise, logoImage.getWidth(), logoImage.getHeight());

    versionLabel.setFont (juce::Font (versionFontHeight, juce::Font::plain));
    versionLabel.setBounds (w / 4, h - versionRise, w / 2, versionHeight);

    // Width w is more than the pieces need; each removeFromLeft cuts the next piece off the left,
    // so the call order below is the order on screen, and the rest is left unused.
    juce::Rectangle<int> presetBar (w / 2 - presetBarLeftOfCentre, presetBarTop, w, presetBarHeight);
    fxresetButton->setBounds (presetBar.removeFromLeft (iconButtonWidth));
    fxprevButton->setBounds (presetBar.removeFromLeft (iconButtonWidth));
    presetMenu.setBounds (presetBar.removeFromLeft (presetBoxWidth));
    fxnextButton->setBounds (presetBar.removeFromLeft (iconButtonWidth));
    fxsaveButton->setBounds (presetBar.removeFromLeft (iconButtonWidth));
    fxdelButton->setBounds (presetBar.removeFromLeft (iconButtonWidth));
}
