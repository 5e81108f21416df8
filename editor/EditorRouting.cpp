/*
 * Slider callbacks look up the bound parameter in one table and pass the slider's 0-to-1 value
 * straight through, wrapping drags in host change gestures. Menu and foot-switch callbacks write
 * parameters by index, open links or the about overlay, or hand preset-bar clicks on. Menu ids and
 * parameter values convert both ways through ampMenuIdFor and cabMenuIdFor. A response-file choice
 * goes through the dialogs object and comes back later through a SafePointer. timerCallback
 * rewrites widgets without notification, so it never marks the preset modified or writes back to
 * the host.
 */
#include "KelvornAudioProcessorEditor.h"

#include <array>
#include <utility>

// Clicks, drags and menu choices become parameter changes here, and the 50 ms timer brings every
// widget back in line with the parameters, whoever changed them.
namespace
{
// The ids must equal those the constructor gives logoMenu; 100 and 101 come from its submenu.
enum LogoMenuItem
{
    websiteItem = 1,
    manualItem = 2, // no manual yet: the item only resets the menu
    aboutItem = 4,
    videoChannelItem = 100,
    socialPageItem = 101
};

const char* const websiteAddress = "https://orvanel.example";
const char* const videoChannelAddress = "https://orvanel.example/video";
const char* const socialPageAddress = "https://orvanel.example/community";

// The "Load From File..." id: it opens the file panel and is never written to the cabinet
// parameter.
constexpr int loadFromFileItem = 999;
// It is written to the cabinet parameter as (7 - 1) / 7, about 0.857.
constexpr int userCabinetItem = 7;
constexpr int ampModeSteps = 4;     // five modes, 0.25 apart
constexpr int cabinetChoiceSteps = 7; // eight choices, 1/7 apart
// Menu id and value convert as value = (id - 1) / 7: id 1 (1x12) is 0, and id 8 (NONE) is 1.
constexpr float cabinetStep = 1.0f / static_cast<float> (cabinetChoiceSteps);

// These are put back over the small sliders when a drag ends, and they match the texts the
// constructor gives.
const juce::String boostLevelCaptionText { "BOOST LEVEL" };
const juce::String blendCaptionText { "BLEND" };
} // namespace

int KelvornAudioProcessorEditor::ampMenuIdFor (float amp)
{
    return static_cast<int> (amp * static_cast<float> (ampModeSteps)) + 1;
}

int KelvornAudioProcessorEditor::cabMenuIdFor (float cab)
{
    return static_cast<int> (cab * static_cast<float> (cabinetChoiceSteps)) + 1;
}

// Only the fourteen bound widgets map to a parameter; the LEDs, any other slider and null give
// nullptr.
QX_NewFloatParameter* KelvornAudioProcessorEditor::getParameterForSlider (const juce::Slider* slider) const
{
    if (slider == nullptr)
        return nullptr;

    const std::array<std::pair<const juce::Slider*, int>, 14> bindings { {
        { gainSlider.get(), ParameterIndex::gain },
        { dyna1Slider.get(), ParameterIndex::dynamics1 },
        { dyna2Slider.get(), ParameterIndex::dynamics2 },
        { levelSlider.get(), ParameterIndex::level },
        { bassSlider.get(), ParameterIndex::bass },
        { eq1Slider.get(), ParameterIndex::eq1 },
        { eq2Slider.get(), ParameterIndex::eq2 },
        { trebleSlider.get(), ParameterIndex::treble },
        { boostSwitchSlider.get(), ParameterIndex::gainType },
        { dynaSwitchSlider.get(), ParameterIndex::dynamicsType },
        { ampSwitchSlider.get(), ParameterIndex::ampSwitch },
        { eqSwitchSlider.get(), ParameterIndex::eqType },
        { boostLevelSlider.get(), ParameterIndex::boostLevel },
        { blendSlider.get(), ParameterIndex::blendLevel },
    } };

    for (const auto& [widget, index] : bindings)
        if (widget == slider)
            return audioProcessor.parameters[static_cast<size_t> (index)];
    return nullptr;
}

// index goes straight into the parameter list without a range check, so it must be a valid
// ParameterIndex value.
void KelvornAudioProcessorEditor::setParameterFromEditor (int index, float value)
{
    audioProcessor.parameters[static_cast<size_t> (index)]->setValueNotifyingHost (value);
}

void KelvornAudioProcessorEditor::showSmallSliderValue (juce::Slider* slider, const QX_NewFloatParameter& parameter)
{
    // While a small slider is dragged, its caption shows the parameter's text instead of its name.
    const auto text = parameter.getText (parameter.getValue(), 2);
    if (slider == boostLevelSlider.get())
        boostLevelCaption.setText (text, juce::dontSendNotification);
    else if (slider == blendSlider.get())
        blendCaption.setText (text, juce::dontSendNotification);
}

void KelvornAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    if (auto* parameter = getParameterForSlider (slider))
    {
        // The slider's 0-to-1 range is the parameter's normalised range, so no conversion is
        // needed.
        parameter->setValueNotifyingHost (static_cast<float> (slider->getValue()));
        showSmallSliderValue (slider, *parameter);
    }

    // Only the user moves a slider with notification: the refresh sets them silently.
    audioProcessor.presetModified = true;
    presetMenu.setModified (true);
}

void KelvornAudioProcessorEditor::sliderDragStarted (juce::Slider* slider)
{
    if (auto* parameter = getParameterForSlider (slider))
    {
        // Opened before the drag's first value change, so the host records the drag as one
        // gesture; sliderDragEnded closes it.
        parameter->beginChangeGesture();
        showSmallSliderValue (slider, *parameter);
    }
}

void KelvornAudioProcessorEditor::sliderDragEnded (juce::Slider* slider)
{
    if (auto* parameter = getParameterForSlider (slider))
    {
        parameter->endChangeGesture();
        if (slider == boostLevelSlider.get())
            boostLevelCaption.setText (boostLevelCaptionText, juce::dontSendNotification);
        else if (slider == blendSlider.get())
            blendCaption.setText (blendCaptionText, juce::dontSendNotification);
    }
}

void KelvornAudioProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &logoMenu)
    {
        // Ids not listed here, including the manual item and the 0 from the reset below, do
        // nothing.
        switch (logoMenu.getSelectedId())
        {
            case websiteItem:      juce::URL (websiteAddress).launchInDefaultBrowser(); break;
            case videoChannelItem: juce::URL (videoChannelAddress).launchInDefaultBrowser(); break;
            case socialPageItem:   juce::URL (socialPageAddress).launchInDefaultBrowser(); break;
            case aboutItem:        aboutOverlay.setVisible (true); break;
            default:               break;
        }
        // Back to no selection, so the same item can be chosen again.
        logoMenu.setSelectedId (0, juce::sendNotificationAsync);
    }
    else if (box == &cabMenu)
    {
        const int id = cabMenu.getSelectedId();
        // Choosing it sets no parameter; the menu is put back when the answer arrives.
        if (id == loadFromFileItem)
            chooseImpulseResponseFile();
        else
            setParameterFromEditor (ParameterIndex::cabinet, static_cast<float> (id - 1) * cabinetStep);
    }
    else if (box == &ampMenu)
    {
        // For example, TUBE, id 4, writes 0.75.
        setParameterFromEditor (ParameterIndex::ampMode, static_cast<float> (ampMenu.getSelectedId() - 1) * 0.25f);
    }
    else if (box == &presetMenu)
    {
        presetMenuChanged();
    }
}

void KelvornAudioProcessorEditor::chooseImpulseResponseFile()
{
    // If the editor is destroyed before the panel answers, the SafePointer is null and the answer
    // is dropped.
    dialogs->chooseResponseFile (*this, [editor = SafePointer<KelvornAudioProcessorEditor> (this)] (const juce::File& file)
                                 {
                                     if (editor != nullptr)
                                         editor->impulseResponseChosen (file);
                                 });
}

void KelvornAudioProcessorEditor::impulseResponseChosen (const juce::File& file)
{
    // Cancelled, or a file that cannot be read: what plays stays, and the menu says so again
    // instead of "Load From File...".
    if (file == juce::File())
    {
        showCabinetThatPlays();
        return;
    }

    juce::String whyNot;
    // On failure the processor fills whyNot with the reason, which is shown to the user.
    if (! audioProcessor.loadImpulseResponse (file, &whyNot))
    {
        showCabinetThatPlays();
        dialogs->tell (*this, "Load IR File", whyNot);
        return;
    }

    // The item is renamed before it is selected, so the box shows the loaded name. The async
    // notification then comes back through comboBoxChanged with id 7 and writes the same cabinet
    // value again.
    cabMenu.changeItemText (userCabinetItem, userCabinetItemText());
    cabMenu.setSelectedId (userCabinetItem, juce::sendNotificationAsync);
    setParameterFromEditor (ParameterIndex::cabinet, static_cast<float> (userCabinetItem - 1) * cabinetStep);
}

void KelvornAudioProcessorEditor::showCabinetThatPlays()
{
    // Silent, so putting the shown item back starts no comboBoxChanged.
    cabMenu.setSelectedId (cabMenuIdFor (audioProcessor.parameters[ParameterIndex::cabinet]->getValue()), juce::dontSendNotification);
}

void KelvornAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // The five preset-bar buttons go to presetBarButtonClicked; only the two foot switches reach
    // the toggle below.
    if (button == fxprevButton.get() || button == fxnextButton.get() || button == fxsaveButton.get()
        || button == fxdelButton.get() || button == fxresetButton.get())
    {
        presetBarButtonClicked (button);
        return;
    }

    const int index = button == &enableButton  ? ParameterIndex::enable
                    : button == &boostButton ? ParameterIndex::boostEnable
                                             : -1;
    if (index < 0)
        return;

    const float current = audioProcessor.parameters[static_cast<size_t> (index)]->getValue();
    // Any non-zero value counts as on: 0 becomes 1, and anything else becomes 0.
    setParameterFromEditor (index, current == 0.0f ? 1.0f : 0.0f);
}

void KelvornAudioProcessorEditor::timerCallback()
{
    const auto valueOf = [this] (int index) {
        return static_cast<double> (audioProcessor.parameters[static_cast<size_t> (index)]->getValue());
    };
    const auto follow = [&valueOf] (juce::Slider& slider, int index) {
        // Silent: with a notification, sliderValueChanged would mark the preset modified and echo
        // each value back to the host on every tick.
        slider.setValue (valueOf (index), juce::dontSendNotification);
    };

    follow (*gainSlider, ParameterIndex::gain);
    follow (*dyna1Slider, ParameterIndex::dynamics1);
    follow (*dyna2Slider, ParameterIndex::dynamics2);
    follow (*levelSlider, ParameterIndex::level);
    follow (*bassSlider, ParameterIndex::bass);
    follow (*eq1Slider, ParameterIndex::eq1);
    follow (*eq2Slider, ParameterIndex::eq2);
    follow (*trebleSlider, ParameterIndex::treble);
    follow (*boostSwitchSlider, ParameterIndex::gainType);
    follow (*dynaSwitchSlider, ParameterIndex::dynamicsType);
    follow (*ampSwitchSlider, ParameterIndex::ampSwitch);
    follow (*eqSwitchSlider, ParameterIndex::eqType);
    // The boost LED's range has a step of 1, so the parameter's value picks one of its two frames.
    follow (*ledLeftAnim, ParameterIndex::boostEnable);

    // 0 off, 1 on, 2 dynamics acting: the LED's three frames.
    const float activity = static_cast<float> (audioProcessor.leftEngine->getActivityState()) * 0.5f;
    ledRightAnim->setValue (static_cast<double> (activity), juce::dontSendNotification);

    // A preset, a host state or another editor can load a user response: its item names what is
    // loaded. Reselecting below puts a changed name into the box when that item is shown.
    const auto userItemText = userCabinetItemText();
    if (cabMenu.getItemText (cabMenu.indexOfItemId (userCabinetItem)) != userItemText)
        cabMenu.changeItemText (userCabinetItem, userItemText);

    ampMenu.setSelectedId (ampMenuIdFor (audioProcessor.parameters[ParameterIndex::ampMode]->getValue()), juce::dontSendNotification);
    showCabinetThatPlays();

    follow (*boostLevelSlider, ParameterIndex::boostLevel);
    follow (*blendSlider, ParameterIndex::blendLevel);
}
