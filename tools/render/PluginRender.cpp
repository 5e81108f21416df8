#include "PluginRender.h"

#include "KelvornAudioProcessor.h"

#include <algorithm>

namespace
{
juce::AudioProcessorParameter* findHostParameter (juce::AudioProcessor& processor, const std::string& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == juce::String (id))
                return parameter;
    return nullptr;
}
} // namespace

std::optional<std::string> renderThroughPlugin (const RenderOptions& options, const juce::AudioBuffer<float>& input,
                                                double inputRate, juce::AudioBuffer<float>& output, double& outputRate)
{
    const int numChannels = input.getNumChannels();
    if (numChannels < 1 || numChannels > 2)
        return std::string ("IN must be mono or stereo");

    outputRate = options.rate.value_or (inputRate);

    // The steps a host takes: construct, agree the bus layout, prepare, then automate and play.
    KelvornAudioProcessor processor;

    const auto channelSet = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);
    if (! processor.setBusesLayout (layout))
        return std::string ("the plug-in refused the channel layout of IN");

    processor.setRateAndBufferSizeDetails (outputRate, options.blockSize);
    processor.prepareToPlay (outputRate, options.blockSize);

    for (const auto& [id, value] : options.parameterValues)
    {
        auto* parameter = findHostParameter (processor, id);
        if (parameter == nullptr)
            return "the plug-in has no parameter '" + id + "'";
        parameter->setValueNotifyingHost (value);
    }

    output.makeCopyOf (input);
    juce::MidiBuffer midi;
    const int total = output.getNumSamples();
    for (int start = 0; start < total; start += options.blockSize)
    {
        const int n = std::min (options.blockSize, total - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), numChannels, start, n);
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.processBlock (block, midi);
    }

    processor.releaseResources();
    return std::nullopt;
}
