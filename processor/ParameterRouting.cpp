// Every parameter change lands here. Most are engine inputs with the same number; the amp switch
// instead brings back the amp and cabinet last used in its position, and CAB loads a response.
#include "BuiltInCabinets.h"
#include "ImpulseResponseFile.h"
#include "KelvornAudioProcessor.h"
#include "ResponseDecoder.h"

// The decoder reads as much of a response as the engines keep, and no more.
static_assert (ResponseDecoder::maxFrames == PreparedCabinet::maxResponseSamples);

namespace
{
constexpr int numCabinetChoices = 7; // CAB = choice / 7
constexpr int userFileChoice = 6;
constexpr int noCabinetChoice = 7;

/** The menu entry CAB stands for: v * 7 in float, fraction dropped, which maps each of the
    editor's values k/7 back to k. Out-of-range values are bounded before the conversion to int so
    they cannot overflow it: huge ones give 8 (read as the user's file, like 8/7), NaN gives -1. */
int cabinetChoice (float normalisedValue)
{
    const float scaled = normalisedValue * static_cast<float> (numCabinetChoices);
    if (std::isnan (scaled))
        return -1;
    return static_cast<int> (juce::jlimit (-1.0f, 8.0f, scaled));
}
} // namespace

void QX_NewFloatParameter::setValue (float newValue)
{
    // A host's NaN leaves the parameter and the engines as they are; any other value is held
    // within 0..1, so no host, preset or state can drive a control past its travel.
    if (std::isnan (newValue))
        return;
    newValue = juce::jlimit (0.0f, 1.0f, newValue);

    value = newValue;

    auto& plugin = *owner;
    const auto position = static_cast<size_t> (plugin.getAmpSwitchPosition());

    // The memory follows AMP and CAB from the start, prepared or not, so that what the player
    // chose is what a saved state or preset holds. Applying a record writes it afterwards.
    switch (parameterIndex)
    {
        case ParameterIndex::ampSwitch:
        {
            const auto& recalled = plugin.ampCabMemory[position];
            plugin.parameters[ParameterIndex::ampMode]->setValueNotifyingHost (recalled.amp.load());
            plugin.parameters[ParameterIndex::cabinet]->setValueNotifyingHost (recalled.cab.load());
            break;
        }

        case ParameterIndex::ampMode:
            plugin.ampCabMemory[position].amp = newValue;
            break;

        case ParameterIndex::cabinet:
            plugin.ampCabMemory[position].cab = newValue;
            break;

        default:
            break;
    }

    sendToEngines (newValue);
}

void QX_NewFloatParameter::sendToEngines() { sendToEngines (value.load()); }

void QX_NewFloatParameter::sendToEngines (float current)
{
    auto& plugin = *owner;

    switch (parameterIndex)
    {
        case ParameterIndex::ampSwitch:
            break; // no engine input: it acts through AMP and CAB

        case ParameterIndex::gainType:
        case ParameterIndex::dynamicsType:
        case ParameterIndex::eqType:
        case ParameterIndex::ampMode:
            plugin.setEngineInput (parameterIndex, static_cast<double> (toPlain (current)));
            break;

        case ParameterIndex::cabinet:
        {
            // Off only for choice 7: the response the engines hold stays for the next time it is
            // switched on. Any other choice that can load asks the worker for it.
            const int choice = cabinetChoice (current);
            if (choice != noCabinetChoice && choice >= 0)
                plugin.requestCabinet (std::min (choice, userFileChoice));
            plugin.setEngineInput (cabinetEnableInput, choice == noCabinetChoice ? 0.0 : 1.0);
            plugin.cabinetSwitchChanged = true;
            break;
        }

        default:
            plugin.setEngineInput (parameterIndex, static_cast<double> (current));
            break;
    }
}

int KelvornAudioProcessor::getAmpSwitchPosition() const
{
    const float a = parameters[ParameterIndex::ampSwitch]->getValue();
    if (a <= 0.001f)
        return 0;
    return a == 0.5f ? 1 : 2;
}

juce::String KelvornAudioProcessor::getUserIrPath() const
{
    const juce::ScopedLock lock (responseLock);
    return userIrPath;
}

int KelvornAudioProcessor::cabinetChoiceToLoad() const
{
    const int choice = cabinetChoice (parameters[ParameterIndex::cabinet]->getValue());
    if (choice == noCabinetChoice || choice < 0)
        return -1;
    return std::min (choice, userFileChoice);
}

std::array<KelvornAudioProcessor::AmpCab, 3> KelvornAudioProcessor::getAmpCabMemory() const
{
    std::array<AmpCab, 3> pairs {};
    for (size_t position = 0; position < pairs.size(); ++position)
        pairs[position] = { ampCabMemory[position].amp.load(), ampCabMemory[position].cab.load() };
    return pairs;
}

void KelvornAudioProcessor::setAmpCabMemory (const std::array<AmpCab, 3>& pairs)
{
    for (size_t position = 0; position < pairs.size(); ++position)
    {
        ampCabMemory[position].amp = pairs[position].amp;
        ampCabMemory[position].cab = pairs[position].cab;
    }
}

void KelvornAudioProcessor::setEngineInput (int index, double value)
{
    leftEngine->setParameter (index, value);
    rightEngine->setParameter (index, value);
}

void KelvornAudioProcessor::requestCabinet (int choice) noexcept { cabinetLoader->requestCabinetChoice (choice); }

void KelvornAudioProcessor::updateCabinetSwitch()
{
    if (cabinetSwitchChanged.exchange (false))
        setEngineInput (cabinetEnableInput, cabinetChoice (parameters[ParameterIndex::cabinet]->getValue()) == noCabinetChoice ? 0.0 : 1.0);
}

void KelvornAudioProcessor::waitForCabinet()
{
    cabinetLoader->waitUntilPrepared();
    const juce::ScopedLock lock (getCallbackLock());
    cabinetLoader->installReady (*leftEngine, *rightEngine);
}

bool KelvornAudioProcessor::readCabinetChoice (int choice, PreparedCabinet& response)
{
    if (choice < userFileChoice)
    {
        // Decoded once per process; irBuffer keeps the whole response, as a reader gives it.
        const auto& cabinet = decodedBuiltInCabinet (choice);
        const juce::ScopedLock lock (responseLock);
        irSampleRate = cabinet.sampleRate;
        irLength = static_cast<int> (cabinet.samples.size());
        irBuffer.setSize (1, irLength);
        irBuffer.copyFrom (0, 0, cabinet.samples.data(), irLength);
        response.setRaw (irBuffer.getReadPointer (0), nullptr, irLength, irSampleRate);
        return true;
    }

    const auto path = getUserIrPath();
    if (path.isEmpty())
        return false;
    return readImpulseResponseFile (juce::File (path), nullptr, [&response] (const float* samples, int length, double rate)
    {
        response.setRaw (samples, nullptr, length, rate);
    });
}

bool KelvornAudioProcessor::loadImpulseResponse (const juce::File& file, juce::String* whyNot)
{
    return readImpulseResponseFile (file, whyNot, [this] (const float* samples, int length, double rate)
    {
        cabinetLoader->requestSamples (samples, length, rate);
    });
}

bool KelvornAudioProcessor::readImpulseResponseFile (const juce::File& file, juce::String* whyNot,
                                                     const std::function<void (const float*, int, double)>& deliver)
{
    const auto refuse = [&file, whyNot] (const juce::String& reason)
    {
        if (whyNot != nullptr)
            *whyNot = "\"" + file.getFileName() + "\" cannot be used as a cabinet: " + reason + ".";
        return false;
    };

    if (! file.existsAsFile())
        return refuse ("it is not there, or is a folder");

    const auto read = userResponseFile.read (file);
    if (! read->ok())
        return refuse (juce::String (read->refusal));

    const int length = static_cast<int> (read->samples.size());
    juce::AudioBuffer<float> samples (1, length);
    samples.copyFrom (0, 0, read->samples.data(), length);

    // Written together, so a state saved on another thread sees the whole load or none of it.
    const juce::ScopedLock lock (responseLock);
    irName = file.getFileNameWithoutExtension();
    irSampleRate = read->sampleRate;
    irLength = length;
    irLoaded = true;
    userIrPath = file.getFullPathName();
    irBuffer = std::move (samples);
    deliver (irBuffer.getReadPointer (0), irLength, irSampleRate);
    return true;
}
