/*
 * The constructor builds the children: the about texts, the embedded images, eight knobs and four
 * switches from two image strips, two LEDs, two foot switches, the amp, cabinet and logo menus,
 * two small sliders with captions, and five icon buttons for the preset bar. Each value widget has
 * a 0-to-1 range, so its value is the parameter's normalised value. It ends by sizing the editor
 * from the face image, which runs resized, and then starting the timer whose callback reads the
 * widgets made above. userCabinetItemText reads the response name under the processor's lock, and
 * lookUpShownPreset matches the processor's preset name against the listed presets.
 */
#include "KelvornAudioProcessorEditor.h"

#include "EditorResources.h"
#include "PresetFolders.h"

#include <array>

namespace
{
const juce::Colour white { 0xffffffff };
// Used for menu parts meant to be invisible and as the foot switches' overlay colour, which at
// alpha 0 leaves their images as they are.
const juce::Colour clear { 0x00000000 };

// The knobs move in 128 steps; the interval is 1/127 as a float, as the parameters hold it.
constexpr double knobInterval = static_cast<double> (1.0f / 127.0f);
// Switch values 0, 0.5 and 1 select the three frames of the switch strip.
constexpr double switchInterval = 0.5; // three positions
// One frame for each step of knobInterval: 0 to 1 in 127 steps is 128 positions.
constexpr int knobFrames = 128;
constexpr int switchFrames = 3;

// Shown as the user cabinet item while the response name is empty.
const juce::String userCabinetPlaceholder { "- Empty -" };
// Shown for a new instance, whose preset index is 0 and whose preset name is empty.
const juce::String initPresetName { "00 - INIT" };

// JUCE's ImageCache keeps decoded images, so a reopened editor reuses them. Data that fails to
// decode gives an invalid image, which paint skips.
juce::Image embeddedImage (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

/** Made once per process from the embedded icon font and shared by every editor. */
juce::Typeface::Ptr iconTypeface()
{
    // A function-local static: C++ runs its initialisation once even with several threads, and the
    // pointer keeps the typeface alive for the process.
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (EditorResources::iconFontData_ttf,
                                                 static_cast<size_t> (EditorResources::iconFontData_ttfSize));
    return typeface;
}

// The fields are in the order setMenuColours applies them.
struct MenuColours
{
    juce::Colour background, outline, button, arrow, text;
};

void setMenuColours (juce::ComboBox& box, const MenuColours& colours)
{
    box.setColour (juce::ComboBox::backgroundColourId, colours.background);
    box.setColour (juce::ComboBox::outlineColourId, colours.outline);
    box.setColour (juce::ComboBox::buttonColourId, colours.button);
    box.setColour (juce::ComboBox::arrowColourId, colours.arrow);
    box.setColour (juce::ComboBox::textColourId, colours.text);
}

const MenuColours choiceMenuColours { clear, white, clear, white, white }; // amp and cabinet: a thin white frame
const MenuColours logoMenuColours { clear, clear, clear, clear, white };   // invisible over the logo
// The preset box shows only its arrow and its text.
const MenuColours presetMenuColours { clear, clear, clear, white, white };
} // namespace

KelvornAudioProcessorEditor::KelvornAudioProcessorEditor (KelvornAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      presetMenu ({ PresetFolders::listBanks, PresetFolders::listPresets }),
      shownPresetName (p.presetName.get())
{
    const auto& dsp = audioProcessor.dspVersion;
    // Joins the plug-in version with the processor's DSP version parts as major.minor.revision.
    aboutOverlay.aboutPanel.versionLabel.setText (juce::String ("v") + JucePlugin_VersionString + " - DSP: v"
                                                      + juce::String (dsp.major) + "." + juce::String (dsp.minor) + "."
                                                      + juce::String (dsp.revision),
                                                  juce::dontSendNotification);
    aboutOverlay.aboutPanel.contentBox.setText ("An analog-modelled amplifier for bass: drive, dynamics, tone and cabinet in one pedal.\r\n"
                                                "\r\n"
                                                "Concept and DSP: the Orvanel sound team\r\n"
                                                "Code and GUI: the Orvanel development team\r\n"
                                                "\r\n"
                                                "Terms of use and support: https://orvanel.example/kelvorn",
                                                true);

    faceImage = embeddedImage (EditorResources::ampFaceImage_png, EditorResources::ampFaceImage_pngSize);
    logoImage = embeddedImage (EditorResources::editorLogoImage_png, EditorResources::editorLogoImage_pngSize);

    // Each widget's reset value is its parameter's default, read once here.
    const auto defaultOf = [this] (int index) {
        return static_cast<double> (audioProcessor.parameters[static_cast<size_t> (index)]->getDefaultValue());
    };

    // Holds a pointer to the member unique_ptr, so the loop below can create each knob in place.
    struct FaceControl
    {
        std::unique_ptr<velquor::QX_Knob>* knob;
        const char* name;
        int parameter;
    };

    const auto knobStrip = embeddedImage (EditorResources::knobStripImage_png, EditorResources::knobStripImage_pngSize);
    const std::array<FaceControl, 8> knobs { {
        { &gainSlider, "gainSlider", ParameterIndex::gain },
        { &dyna1Slider, "dyna1Slider", ParameterIndex::dynamics1 },
        { &dyna2Slider, "dyna2Slider", ParameterIndex::dynamics2 },
        { &levelSlider, "levelSlider", ParameterIndex::level },
        { &bassSlider, "bassSlider", ParameterIndex::bass },
        { &eq1Slider, "eq1Slider", ParameterIndex::eq1 },
        { &eq2Slider, "eq2Slider", ParameterIndex::eq2 },
        { &trebleSlider, "trebleSlider", ParameterIndex::treble },
    } };
    for (const auto& control : knobs)
    {
        auto& knob = *control.knob;
        // Each knob shows, for its value, one of knobFrames frames of the shared strip.
        knob = std::make_unique<velquor::QX_Knob> (knobStrip, knobFrames);
        addAndMakeVisible (*knob);
        knob->setName (control.name);
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob->addListener (this);
        knob->setRange (0.0, 1.0, knobInterval);
        // Double-click or alt-click returns a knob to its parameter's default; the switches pass
        // false below, so neither gesture resets them.
        knob->setDoubleClickReturnValue (true, defaultOf (control.parameter), juce::ModifierKeys::altModifier);
    }

    const auto switchStrip = embeddedImage (EditorResources::switchStripImage_png, EditorResources::switchStripImage_pngSize);
    const std::array<FaceControl, 4> switches { {
        { &boostSwitchSlider, "boostSwitchSlider", ParameterIndex::gainType },
        { &dynaSwitchSlider, "dynaSwitchSlider", ParameterIndex::dynamicsType },
        { &ampSwitchSlider, "ampSwitchSlider", ParameterIndex::ampSwitch },
        { &eqSwitchSlider, "eqSwitchSlider", ParameterIndex::eqType },
    } };
    for (const auto& control : switches)
    {
        auto& knob = *control.knob;
        knob = std::make_unique<velquor::QX_Knob> (switchStrip, switchFrames);
        addAndMakeVisible (*knob);
        knob->setName (control.name);
        // Switches move by vertical drag over a range with three positions.
        knob->setSliderStyle (juce::Slider::LinearVertical);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob->addListener (this);
        knob->setRange (0.0, 1.0, switchInterval);
        knob->setDoubleClickReturnValue (false, defaultOf (control.parameter), juce::ModifierKeys::altModifier);
    }

    ledLeftAnim = std::make_unique<QX_Animation> (embeddedImage (EditorResources::boostLedImage_png, EditorResources::boostLedImage_pngSize), 2);
    ledRightAnim = std::make_unique<QX_Animation> (embeddedImage (EditorResources::activityLedImage_png, EditorResources::activityLedImage_pngSize), 3);
    // The LEDs get no listener: they only show values, which timerCallback sets.
    for (auto* led : { ledLeftAnim.get(), ledRightAnim.get() })
    {
        addAndMakeVisible (*led);
        led->setName (led == ledLeftAnim.get() ? "ledLeftAnim" : "ledRightAnim");
        led->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        led->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    }
    ledLeftAnim->setRange (0.0, 1.0, 1.0);  // off, on
    ledRightAnim->setRange (0.0, 1.0, 0.5); // off, on, dynamics acting

    struct FootSwitch
    {
        velquor::QX_ImageButton* button;
        const char* name;
        const char* normal;
        int normalSize;
        const char* down;
        int downSize;
    };
    const std::array<FootSwitch, 2> footSwitches { {
        { &boostButton, "boostButton", EditorResources::boostButtonNormalImage_png, EditorResources::boostButtonNormalImage_pngSize,
          EditorResources::boostButtonDownImage_png, EditorResources::boostButtonDownImage_pngSize },
        { &enableButton, "enableButton", EditorResources::enableButtonNormalImage_png, EditorResources::enableButtonNormalImage_pngSize,
          EditorResources::enableButtonDownImage_png, EditorResources::enableButtonDownImage_pngSize },
    } };
    for (const auto& footSwitch : footSwitches)
    {
        auto& button = *footSwitch.button;
        addAndMakeVisible (button);
        // The images are scaled to the button's size, which resized then sets to 120 × 129; the
        // down image shows while the foot switch is pressed.
        button.setImages (true, true, true,
                          embeddedImage (footSwitch.normal, footSwitch.normalSize), 1.0f, clear,
                          juce::Image(), 1.0f, clear,
                          embeddedImage (footSwitch.down, footSwitch.downSize), 1.0f, clear,
                          0.0f);
        button.setName (footSwitch.name);
        button.addListener (this);
        button.setClickingTogglesState (false); // buttonClicked flips the parameter instead
    }

    addAndMakeVisible (ampMenu);
    ampMenu.setName ("ampMenu");
    ampMenu.addListener (this);
    ampMenu.setEditableText (false);
    ampMenu.setLookAndFeel (&editorLookAndFeel);
    setMenuColours (ampMenu, choiceMenuColours);
    ampMenu.setJustificationType (juce::Justification::centred);
    // Ids 1 to 5 are ampMenuIdFor's results for 0, 0.25, 0.5, 0.75 and 1.
    ampMenu.addItem ("NONE", 1);
    ampMenu.addItem ("D.I.", 2);
    ampMenu.addItem ("SOLID STATE", 3);
    ampMenu.addItem ("TUBE", 4);
    ampMenu.addItem ("SVT MODE", 5);
    const float amp = audioProcessor.parameters[ParameterIndex::ampMode]->getValue();
    // Asynchronous: the change later reaches comboBoxChanged, which writes (id - 1) × 0.25 back to
    // the amp mode parameter.
    ampMenu.setSelectedId (ampMenuIdFor (amp), juce::sendNotificationAsync);

    addAndMakeVisible (cabMenu);
    cabMenu.setName ("cabMenu");
    cabMenu.addListener (this);
    cabMenu.setEditableText (false);
    cabMenu.setLookAndFeel (&editorLookAndFeel);
    setMenuColours (cabMenu, choiceMenuColours);
    cabMenu.setJustificationType (juce::Justification::centred);
    // Id 999 opens the file panel. Ids 1 to 8 are cabMenuIdFor's results, value × 7 + 1; NONE is
    // listed first but has id 8, the value 1.
    cabMenu.addItem ("Load From File...", 999);
    cabMenu.addSeparator();
    cabMenu.addItem ("NONE", 8);
    cabMenu.addItem ("1x12", 1);
    cabMenu.addItem ("1x15", 2);
    cabMenu.addItem ("2x15", 3);
    cabMenu.addItem ("4x10", 4);
    cabMenu.addItem ("8x10 Boogie", 5);
    cabMenu.addItem ("8x10 SVT", 6);
    // Named after the loaded response, or the placeholder; timerCallback renames it when the name
    // changes.
    cabMenu.addItem (userCabinetItemText(), 7);
    const float cab = audioProcessor.parameters[ParameterIndex::cabinet]->getValue();
    // As with the amp menu, the async notification writes (id - 1) / 7 back to the cabinet
    // parameter.
    cabMenu.setSelectedId (cabMenuIdFor (cab), juce::sendNotificationAsync);

    boostLevelSlider = std::make_unique<juce::Slider>();
    blendSlider = std::make_unique<juce::Slider>();
    for (auto* slider : { boostLevelSlider.get(), blendSlider.get() })
    {
        addAndMakeVisible (*slider);
        slider->setName (slider == boostLevelSlider.get() ? "boostLevelSlider" : "blendSlider");
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setLookAndFeel (&editorLookAndFeel);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider->addListener (this);
        // The small sliders take the knobs' 128 steps.
        slider->setRange (0.0, 1.0, knobInterval);
    }

    // resized places the first two captions; the last two follow the sliders they are attached to
    // below, and show values while those sliders are dragged.
    const std::array<std::pair<juce::Label*, const char*>, 4> captions { {
        { &ampCaption, "AMP MODE" },
        { &cabCaption, "CAB MODE" },
        { &boostLevelCaption, "BOOST LEVEL" },
        { &blendCaption, "BLEND" },
    } };
    for (const auto& [caption, text] : captions)
    {
        addAndMakeVisible (*caption);
        caption->setText (text, juce::dontSendNotification);
        caption->setJustificationType (juce::Justification::centred);
        caption->setColour (juce::Label::textColourId, white);
    }
    // Attached captions follow their sliders, as wide as them, directly above.
    boostLevelCaption.attachToComponent (boostLevelSlider.get(), false);
    blendCaption.attachToComponent (blendSlider.get(), false);

    addAndMakeVisible (versionLabel);
    versionLabel.setName ("versionLabel");
    // Shows only the plug-in version; the about panel adds the DSP version.
    versionLabel.setText (juce::String ("v") + JucePlugin_VersionString, juce::dontSendNotification);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setLookAndFeel (&editorLookAndFeel);
    versionLabel.setColour (juce::Label::textColourId, white);

    addAndMakeVisible (logoMenu);
    logoMenu.setName ("logoMenu");
    logoMenu.addListener (this);
    logoMenu.setEditableText (false);
    logoMenu.setLookAndFeel (&editorLookAndFeel);
    setMenuColours (logoMenu, logoMenuColours);
    logoMenu.addItem ("Visit Orvanel Website", 1);
    logoMenu.addItem ("Open Online Manual", 2);
    logoMenu.addSeparator();
    juce::PopupMenu onlineMenu;
    // These ids reach comboBoxChanged like the top-level ones and match the link items there.
    onlineMenu.addItem (100, "Orvanel YouTube", true, false);
    onlineMenu.addItem (101, "Facebook Page", true, false);
    logoMenu.getRootMenu()->addSubMenu ("Orvanel Online", onlineMenu);
    logoMenu.addSeparator();
    logoMenu.addItem ("About", 4);
    logoMenu.setTextWhenNothingSelected ({}); // the box is an invisible button over the logo

    // One font from the shared typeface; each icon button gets a copy with its own point height.
    const juce::Font iconFont (iconTypeface());

    // The folder is read first, so the box has its lists when lookUpShownPreset searches them.
    presetMenu.setPresetFolder (audioProcessor.pluginSettings.presetsPath);
    addAndMakeVisible (presetMenu);
    presetMenu.setName ("presetMenu");
    presetMenu.addListener (this);
    presetMenu.setEditableText (false);
    presetMenu.setJustificationType (juce::Justification::centred);
    presetMenu.setLookAndFeel (&editorLookAndFeel);
    setMenuColours (presetMenu, presetMenuColours);
    presetMenu.setTextWhenNothingSelected ("Default");
    // Choosing the shown entry again reloads it from its file; the change handler would load
    // nothing when the shown text stays the same.
    presetMenu.onChosenAgain = [this] { reloadShownPreset(); };
    lookUpShownPreset();

    struct IconButton
    {
        std::unique_ptr<QX_TextButton>* button;
        const char* name;
        const char* glyph; // one private-use code point of the icon font, as UTF-8
        float points;
    };
    const std::array<IconButton, 5> iconButtons { {
        { &fxprevButton, "fxprevButton", "\xef\x83\x99", 18.0f },  // caret_left
        { &fxnextButton, "fxnextButton", "\xef\x83\x9a", 18.0f },  // caret_right
        { &fxsaveButton, "fxsaveButton", "\xef\x83\x87", 16.0f },  // save
        { &fxdelButton, "fxdelButton", "\xef\x80\x8d", 16.0f },    // remove
        { &fxresetButton, "fxresetButton", "\xef\x80\x9e", 18.0f }, // repeat
    } };
    for (const auto& icon : iconButtons)
    {
        auto& button = *icon.button;
        button = std::make_unique<QX_TextButton> (white, white);
        addAndMakeVisible (*button);
        button->setName (icon.name);
        button->setButtonText (juce::String::fromUTF8 (icon.glyph));
        button->buttonLAF.buttonFont = iconFont.withPointHeight (icon.points);
        button->addListener (this);
        // Clicks reach buttonClicked, which hands them to presetBarButtonClicked; the buttons keep
        // no on or off state.
        button->setClickingTogglesState (false);
    }

    // Last child: when shown it lies over everything else.
    addChildComponent (aboutOverlay);
    // Stays hidden until the logo menu's About item shows it.
    aboutOverlay.setVisible (false);

    // The face gets faceOffsetX on each side, faceOffsetY above it and bottomSpace below it.
    setSize (2 * faceOffsetX + faceImage.getWidth(), faceOffsetY + faceImage.getHeight() + bottomSpace);
    // Started last, because timerCallback dereferences the widgets created above.
    startTimer (refreshIntervalMs);
}

KelvornAudioProcessorEditor::~KelvornAudioProcessorEditor() = default;

juce::String KelvornAudioProcessorEditor::userCabinetItemText()
{
    juce::String name;
    {
        // A response load on another thread writes the name under this lock.
        const juce::ScopedLock lock (audioProcessor.responseLock);
        name = audioProcessor.irName;
    }
    // An empty name shows the placeholder.
    return name.isNotEmpty() ? name : userCabinetPlaceholder;
}

void KelvornAudioProcessorEditor::lookUpShownPreset()
{
    // The box starts at its first entry; the lookup below then selects the match or shows an
    // unlisted name.
    presetMenu.selectIndex (0);

    // A new instance has index 0 and no preset name, and is shown as the init preset.
    const bool freshInstance = audioProcessor.currentPresetIndex == 0.0f && audioProcessor.presetName.get().isEmpty();
    shownPresetName = freshInstance ? initPresetName : audioProcessor.presetName.get();

    // Exact: letter case counts. A name no listed file has (a preset saved outside the banks, a
    // session from another machine) is shown as it is rather than as some other entry's.
    const auto index = presetMenu.presetNames.indexOf (shownPresetName);
    // This is -1 when no listed preset has the name, so choosing any listed entry afterwards
    // differs from it and loads.
    audioProcessor.currentPresetIndex = static_cast<float> (index);
    // For example, a fresh instance whose list holds "00 - INIT" selects that entry; without it,
    // showUnlisted gets an empty name.
    if (index >= 0)
        presetMenu.selectIndex (index);
    else
        presetMenu.showUnlisted (freshInstance ? juce::String() : shownPresetName); // no start-up preset was applied

    // The start-up preset's road shows its name plain.
    if (! freshInstance)
        presetMenu.setModified (audioProcessor.presetModified);
}
