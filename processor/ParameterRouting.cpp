// Every parameter change lands here. Most are engine inputs with the same number; the amp switch
// instead brings back the amp and cabinet last used in its position, and CAB loads a response.
#include "BuiltInCabinets.h"
#include "KelvornAudioProcessor.h"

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

/** A user file's reported length, limited to what the engine uses; damaged files can report
    lengths that do not fit an int or are negative. */
int userResponseLength (juce::int64 lengthInSamples)
{
    return static_cast<int> (juce::jlimit<juce::int64> (0, KelvornAudioProcessor::maxImpulseResponseSamples, lengthInSamples));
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
    const int position = plugin.getAmpSwitchPosition();

    switch (parameterIndex)
    {
        case ParameterIndex::gainType:
        case ParameterIndex::dynamicsType:
        case ParameterIndex::eqType:
            plugin.setEngineInput (parameterIndex, static_cast<double> (toPlain (newValue)));
            break;

        case ParameterIndex::ampSwitch:
        {
            const auto& recalled = plugin.ampCabMemory[static_cast<size_t> (position)];
            plugin.parameters[ParameterIndex::ampMode]->setValueNotifyingHost (recalled.amp.load());
            plugin.parameters[ParameterIndex::cabinet]->setValueNotifyingHost (recalled.cab.load());
            break;
        }

        case ParameterIndex::ampMode:
            if (! plugin.awaitingFirstPrepare)
                plugin.ampCabMemory[static_cast<size_t> (position)].amp = newValue;
            plugin.setEngineInput (parameterIndex, static_cast<double> (toPlain (newValue)));
            break;

        case ParameterIndex::cabinet:
        {
            if (! plugin.awaitingFirstPrepare)
                plugin.ampCabMemory[static_cast<size_t> (position)].cab = newValue;

            const int choice = cabinetChoice (newValue);
            if (choice == noCabinetChoice)
            {
                // Switching the cabinet off keeps its response loaded, ready to be switched back on.
                plugin.setEngineInput (cabinetEnableInput, 0.0);
                break;
            }

            if (choice >= 0 && choice < userFileChoice)
            {
                plugin.loadBuiltInCabinet (choice);
            }
            else if (choice >= userFileChoice)
            {
                const auto path = plugin.getUserIrPath();
                if (path.isNotEmpty())
                {
                    const juce::File userFile (path);
                    if (userFile.existsAsFile())
                        plugin.loadImpulseResponse (userFile);
                }
            }

            plugin.setEngineInput (cabinetEnableInput, 1.0);
            break;
        }

        default:
            plugin.setEngineInput (parameterIndex, static_cast<double> (newValue));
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
    const juce::ScopedLock lock (getCallbackLock());
    return userIrPath;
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

void KelvornAudioProcessor::loadBuiltInCabinet (int choice)
{
    auto reader = createBuiltInCabinetReader (choice);
    if (reader == nullptr)
        return;

    const juce::ScopedLock lock (getCallbackLock());
    irSampleRate = reader->sampleRate;
    irLength = static_cast<int> (reader->lengthInSamples);
    irBuffer.setSize (1, irLength);
    irBuffer.clear();
    reader->read (&irBuffer, 0, irLength, 0, true, false);
    handOverImpulseResponse();
}

void KelvornAudioProcessor::loadImpulseResponse (const juce::File& file)
{
    if (! file.existsAsFile())
        return;

    const std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    if (reader == nullptr)
        return;

    // Held from the first member written, so two loads on different threads cannot mix.
    const juce::ScopedLock lock (getCallbackLock());
    irName = file.getFileNameWithoutExtension();
    irSampleRate = reader->sampleRate;
    irLength = userResponseLength (reader->lengthInSamples);
    irLoaded = true;
    userIrPath = file.getFullPathName();

    irBuffer.setSize (1, irLength);
    irBuffer.clear();
    reader->read (&irBuffer, 0, irLength, 0, true, false);
    handOverImpulseResponse();
}

void KelvornAudioProcessor::handOverImpulseResponse()
{
    const float* firstChannel = irBuffer.getReadPointer (0);
    leftEngine->setImpulseResponse (firstChannel, firstChannel, irLength, irSampleRate);
    rightEngine->setImpulseResponse (firstChannel, firstChannel, irLength, irSampleRate);
}
