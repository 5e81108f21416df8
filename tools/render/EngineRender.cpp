/*
 * Renders the input through bare engines instead of the plug-in processor, with one engine per
 * channel, so a stereo file runs through two independent engines. Before any audio, each engine
 * gets the output rate, every --engine input value and, if one is given, the impulse response. The
 * input is then copied to the output and processed in place block by block, and timed changes
 * reach all engines at block starts.
 */
#include "EngineRender.h"

#include "AudioFiles.h"
#include "KelvornInterface.h"

#include <algorithm>
#include <memory>
#include <vector>

std::optional<std::string> renderThroughEngines (const RenderOptions& options, const juce::AudioBuffer<float>& input,
                                                 double inputRate, juce::AudioBuffer<float>& output, double& outputRate)
{
    const int numChannels = input.getNumChannels();
    if (numChannels < 1 || numChannels > 2)
        return std::string ("IN must be mono or stereo");

    LoadedAudio response;
    if (! options.impulseResponsePath.empty())
        if (auto error = readAudioFile (options.impulseResponsePath, response))
            return error;

    // The output rate is --rate if given, else the input's rate; the samples are not resampled to
    // it.
    outputRate = options.rate.value_or (inputRate);
    std::vector<std::unique_ptr<KelvornInterface>> engines;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        engines.emplace_back (createEngine());
        auto& engine = *engines.back();
        engine.setSampleRate (outputRate);
        for (const auto& [index, value] : options.engineInputs)
            engine.setParameter (index, value);
        if (response.samples.getNumChannels() > 0)
        {
            // Only the response's first channel is used, passed as both the left and the right
            // pointer.
            const float* first = response.samples.getReadPointer (0);
            engine.setImpulseResponse (first, first, response.samples.getNumSamples(), response.sampleRate);
        }
    }

    // Hosts run the audio thread with flush-to-zero; so does this one, or decaying filter tails
    // would be timed in subnormal arithmetic.
    const juce::ScopedNoDenormals noDenormals;
    output.makeCopyOf (input);
    const int total = output.getNumSamples();
    // A change is applied only when a block starts exactly at its sample, so the list is taken to
    // be ascending and checking the last entry covers all of them. For example, with 48000 samples
    // an --at 48000 is rejected, because the last index is 47999.
    if (! options.timedChanges.empty() && options.timedChanges.back().sample >= total)
        return "--at " + std::to_string (options.timedChanges.back().sample) + " lies beyond IN's " + std::to_string (total) + " samples";

    auto change = options.timedChanges.begin();
    for (int start = 0; start < total;)
    {
        for (; change != options.timedChanges.end() && change->sample == start; ++change)
            for (auto& engine : engines)
                engine->setParameter (change->index, change->value);

        const int end = nextBlockEnd (options, start, total);
        const int n = end - start;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            float* samples = output.getWritePointer (channel, start);
            engines[static_cast<size_t> (channel)]->process (samples, samples, n);
        }
        start = end;
    }
    return std::nullopt;
}
