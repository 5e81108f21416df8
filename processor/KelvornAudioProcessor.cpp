#include "KelvornAudioProcessor.h"

#include "CabinetModule.h"
#include "KelvornAudioProcessorEditor.h"
#include "PresetFolders.h"

KelvornAudioProcessor::KelvornAudioProcessor (const juce::File& documentsRoot)
    : KelvornAudioProcessor (EngineFactory (&createEngine), documentsRoot)
{
}

KelvornAudioProcessor::KelvornAudioProcessor (EngineFactory makeEngine, const juce::File& documentsRoot)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      pluginSettings (documentsRoot)
{
    leftEngine.reset (makeEngine());
    rightEngine.reset (makeEngine());
    cabinetLoader = std::make_unique<CabinetLoader> ([this] { return cabinetChoiceToLoad(); },
                                                     [this] (int choice, PreparedCabinet& response) { return readCabinetChoice (choice, response); },
                                                     CabinetModule::startupRate);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& definition = parameterTable[static_cast<size_t> (i)];
        auto* parameter = new QX_NewFloatParameter (this, i, definition.id, definition.name,
                                                    { definition.start, definition.end }, definition.defaultValue, {});
        parameters[static_cast<size_t> (i)] = parameter;
        addParameter (parameter);
    }

    awaitingFirstPrepare = true;
    stateLoadedBeforePrepare = false;

    // Both engines receive every default and the default cabinet is loaded. ampCabMemory is still
    // all zero here: AMPT's push sets AMP and CAB to 0 first, their own defaults follow later. What
    // the push leaves in the memory is replaced by the defaults just after.
    for (auto* parameter : getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    setAmpCabMemory (ampCabDefaults);

    pluginSettings.setUpFolders();

    // Applied before the first preparation, so that preparation pushes the preset's values.
    const auto startUpPreset = PresetFolders::findStartUpPreset (pluginSettings.presetsPath);
    if (startUpPreset != juce::File())
    {
        initPresetPath = startUpPreset.getFullPathName();
        presetName = {};
        loadPresetFile (juce::File (initPresetPath));
    }

    currentPresetIndex = 0.0f;
    dspVersion = leftEngine->getDSPVersion();
}

// The cabinet worker reads this processor's members: it goes first.
KelvornAudioProcessor::~KelvornAudioProcessor() { cabinetLoader.reset(); }

const juce::String KelvornAudioProcessor::getName() const { return "Kelvorn"; }

// The engines keep their cabinet until the worker has prepared it for the new rate, which
// prepareToPlay waits for.
void KelvornAudioProcessor::setEnginesSampleRate (double sampleRate)
{
    {
        const juce::ScopedLock lock (getCallbackLock());
        leftEngine->setSampleRateKeepingCabinet (sampleRate);
        rightEngine->setSampleRateKeepingCabinet (sampleRate);
    }
    cabinetLoader->setEngineRate (sampleRate);
}

bool KelvornAudioProcessor::isUsableSampleRate (double sampleRate)
{
    return std::isfinite (sampleRate) && sampleRate >= minSampleRate && sampleRate <= maxSampleRate;
}

void KelvornAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // The engines keep the rate they run at rather than take one they cannot run at.
    if (! isUsableSampleRate (sampleRate))
        return;

    if (! awaitingFirstPrepare && sampleRate == currentSampleRate)
    {
        // Nothing to push, but a cabinet asked for since (a state restored into a prepared
        // instance) is in place before playback starts, whatever the worker's timing.
        waitForCabinet();
        firstBlockAfterPreparation = true;
        return;
    }

    setEnginesSampleRate (sampleRate);

    // The engines get what the parameters hold now: defaults, a restored state or values a host
    // set before. Nothing is set or announced: a host takes an announcement for the user moving
    // the control and may send it back after it has restored a state, and the amp switch's recall
    // would put its memory over an AMP or CAB a host has just set. The memory already agrees with
    // them.
    for (auto* parameter : parameters)
        parameter->sendToEngines();

    awaitingFirstPrepare = false;
    currentSampleRate = sampleRate;
    waitForCabinet();
    firstBlockAfterPreparation = true;
}

void KelvornAudioProcessor::releaseResources() {}

void KelvornAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    // A response prepared in the meantime goes to the engines between blocks. The first block
    // after a preparation, and every block of an offline render, waits for one still being
    // prepared, so that the output does not depend on how fast the worker was.
    updateCabinetSwitch();
    if (firstBlockAfterPreparation.exchange (false) || isNonRealtime())
        if (cabinetLoader->isPending())
            cabinetLoader->waitUntilPrepared();
    cabinetLoader->installReady (*leftEngine, *rightEngine);

    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    const int n = buffer.getNumSamples();

    for (int channel = juce::jmin (numIn, 2); channel < numOut; ++channel)
        buffer.clear (channel, 0, n);

    if (numIn == 1 && numOut == 2 && n > 0)
        buffer.copyFrom (1, 0, buffer, 0, 0, n);

    // Only refused layouts could hand over fewer channels than the engines expect.
    const int numChannels = buffer.getNumChannels();
    if (numChannels < 1)
        return;

    float* left = buffer.getWritePointer (0);
    leftEngine->process (left, left, n);

    if ((numIn == 1 && numOut == 1) || numChannels < 2)
        return;

    float* right = buffer.getWritePointer (1);
    rightEngine->process (right, right, n);
}

void KelvornAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    const int n = buffer.getNumSamples();

    for (int channel = numIn; channel < numOut; ++channel)
        buffer.clear (channel, 0, n);

    if (numIn == 1 && numOut == 2 && n > 0)
        buffer.copyFrom (1, 0, buffer, 0, 0, n);
}

double KelvornAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool KelvornAudioProcessor::acceptsMidi() const { return false; }
bool KelvornAudioProcessor::producesMidi() const { return false; }
bool KelvornAudioProcessor::isMidiEffect() const { return false; }

// The engines keep their filter states, delay lines and convolution history.
void KelvornAudioProcessor::reset() {}

juce::AudioProcessorEditor* KelvornAudioProcessor::createEditor() { return new KelvornAudioProcessorEditor (*this); }
bool KelvornAudioProcessor::hasEditor() const { return true; }

int KelvornAudioProcessor::getNumPrograms() { return 1; }
int KelvornAudioProcessor::getCurrentProgram() { return 0; }
void KelvornAudioProcessor::setCurrentProgram (int) {}
// VST3 hosts list the one program, and its validator refuses a program without a name.
const juce::String KelvornAudioProcessor::getProgramName (int) { return "Default"; }
void KelvornAudioProcessor::changeProgramName (int, const juce::String&) {}

bool KelvornAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}
