#pragma once

#include "KelvornAudioProcessor.h"
#include "EditorDialogs.h"
#include "OrvanelLookAndFeel.h"
#include "QX_Animation.h"
#include "QX_ImageButton.h"
#include "QX_Knob.h"
#include "QX_NewAboutComponent.h"
#include "QX_PresetMenu.h"
#include "QX_TextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The plug-in's editor: the amplifier face with its knobs, switches, LEDs and foot switches, the
    amp and cabinet menus with the two small sliders above it, the logo menu, the preset bar and the
    hidden about overlay, at a fixed 525 x 841.

    It keeps no parameter state: every 50 ms it copies the processor's values into its widgets, and
    it turns the user's gestures into parameter changes. Construction is in
    KelvornAudioProcessorEditor.cpp, layout and painting in EditorLayout.cpp, the handlers and the
    refresh in EditorRouting.cpp. */
class KelvornAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                          public juce::Slider::Listener,
                                          public juce::ComboBox::Listener,
                                          public juce::Button::Listener,
                                          public juce::Timer
{
public:
    /** The amp, cabinet and logo menus: a combo box that leaves every key to its parents, so the
        arrow keys never change an amplifier or cabinet behind the user's back. */
    class KV_ComboBox final : public juce::ComboBox
    {
    public:
        KV_ComboBox() : juce::ComboBox (juce::String()) {}
        ~KV_ComboBox() override = default;

        bool keyPressed (const juce::KeyPress&) override { return false; }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KV_ComboBox)
    };

    explicit KelvornAudioProcessorEditor (KelvornAudioProcessor& p);
    ~KelvornAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void timerCallback() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;

    /** The parameter a slider is bound to, or null for a slider of no parameter. */
    QX_NewFloatParameter* getParameterForSlider (const juce::Slider* slider) const;

    static constexpr int refreshIntervalMs = 50;

    /** Replaces the file panels and message boxes the editor asks with (tests answer them). */
    void setDialogs (std::unique_ptr<EditorDialogs> dialogsToUse);

private:
    /** The menu item of a normalised AMP or CAB value: the product in single precision, truncated. */
    static int ampMenuIdFor (float amp);
    static int cabMenuIdFor (float cab);

    void setParameterFromEditor (int index, float value);
    void showSmallSliderValue (juce::Slider* slider, const QX_NewFloatParameter& parameter);
    void chooseImpulseResponseFile();
    void impulseResponseChosen (const juce::File& file);
    void showCabinetThatPlays();
    juce::String userCabinetItemText();
    void lookUpShownPreset();

    // The preset bar's handlers (EditorPresetBar.cpp).
    void presetMenuChanged();
    void presetBarButtonClicked (juce::Button* button);
    void reloadShownPreset();
    bool loadPresetClearingMark (const juce::File& file);
    juce::File presetSaveStart() const;
    void askForPresetFileToSave();
    void presetFileChosen (const juce::File& chosen);
    void savePreset (const juce::File& file);
    void askToDeletePreset();
    void deletePreset (const juce::File& file, int index);
    void askToResetPreset();
    void resetPreset();

    KelvornAudioProcessor& audioProcessor;
    velquor::OrvanelLookAndFeel editorLookAndFeel;
    juce::Image faceImage;
    juce::Image logoImage;
    velquor::QX_NewAboutComponent aboutOverlay;
    std::unique_ptr<QX_TextButton> fxprevButton, fxnextButton, fxsaveButton, fxdelButton, fxresetButton;
    velquor::QX_PresetMenu presetMenu;
    std::unique_ptr<velquor::QX_Knob> gainSlider, dyna1Slider, dyna2Slider, levelSlider,
                                      bassSlider, eq1Slider, eq2Slider, trebleSlider;
    std::unique_ptr<velquor::QX_Knob> boostSwitchSlider, dynaSwitchSlider, ampSwitchSlider, eqSwitchSlider;
    std::unique_ptr<QX_Animation> ledLeftAnim, ledRightAnim;
    velquor::QX_ImageButton boostButton, enableButton;
    juce::Label ampCaption, cabCaption, boostLevelCaption, blendCaption;
    KV_ComboBox ampMenu, cabMenu, logoMenu;
    std::unique_ptr<juce::Slider> boostLevelSlider, blendSlider;
    juce::Label versionLabel;
    int faceOffsetY = 150;
    int bottomSpace = 100;
    int faceOffsetX = 20;
    juce::String shownPresetName;

    // The file panels and message boxes. Declared last so they go first: a panel still open when
    // the editor closes is dismissed without calling back into what is already gone.
    std::unique_ptr<EditorDialogs> dialogs = std::make_unique<NativeEditorDialogs>();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvornAudioProcessorEditor)
};
