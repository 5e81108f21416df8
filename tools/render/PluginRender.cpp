/*
 * Runs the Kelvorn processor offline over a buffer the way a host would, and provides the input
 * checks that the editor snapshot shares. checkPluginInputs validates the documents folder, the
 * state file and the preset file up front and collects them in PluginInputs. restorePluginInputs
 * later hands them to a constructed processor, and applyParameterValues sets --set values by
 * parameter ID. renderThroughPlugin chains these in host order (layout, restore, prepare,
 * parameters, blocks) and reads the state back for saving only after the last block.
 */
#include "PluginRender.h"

#include "AudioFiles.h"
#include "KelvornAudioProcessor.h"
#include "PresetRecord.h"
#include "SafeXmlParsing.h"

#include <algorithm>
#include <limits>

namespace
{
/** The processor ignores what is no preset or state without a word; on the command line that
    would hide a mistake, so each file is checked to read as a record first. */
std::optional<std::string> checkPresetFile (const std::string& path, juce::File& file)
{
    // The out-parameter is set before the checks, so it holds the resolved path even when an error
    // is returned.
    file = fileFromArgument (path);
    if (! file.existsAsFile())
        return "cannot open preset '" + path + "': no such file";

    const auto record = SafeXmlParsing::parseFile (file);
    if (record == nullptr || ! record->hasTagName (PresetRecord::tagName))
        return "'" + path + "' is not a Kelvorn preset";
    return std::nullopt;
}

std::optional<std::string> readStateFile (const std::string& path, juce::MemoryBlock& state)
{
    const auto file = fileFromArgument (path);
    if (! file.existsAsFile())
        return "cannot open state '" + path + "': no such file";
    // The size cap matters because parseStateBlock and setStateInformation take an int size; the
    // loaded bytes stay in state for restorePluginInputs.
    if (file.getSize() > std::numeric_limits<int>::max() || ! file.loadFileAsData (state))
        return "cannot read state '" + path + "'";

    const auto record = SafeXmlParsing::parseStateBlock (state.getData(), static_cast<int> (state.getSize()));
    if (record == nullptr || ! record->hasTagName (PresetRecord::tagName))
        return "'" + path + "' is not a saved Kelvorn state";
    return std::nullopt;
}

juce::AudioProcessorParameter* findHostParameter (juce::AudioProcessor& processor, const std::string& id)
{
    // A linear scan over the parameters that expose an ID; parameters of other types are skipped,
    // the first match wins, and nullptr means no match.
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == juce::String (id))
                return parameter;
    return nullptr;
}
} // namespace

std::optional<std::string> writeStateFile (const std::string& path, const juce::MemoryBlock& state)
{
    const auto target = fileFromArgument (path);
    if (! target.getParentDirectory().isDirectory())
        return "cannot write state '" + path + "': no such folder";

    // The bytes go to a .partial sibling first, so an existing state file is replaced only once
    // the whole block has been written.
    const auto temporary = target.getSiblingFile (target.getFileName() + ".partial");
    if (! temporary.replaceWithData (state.getData(), state.getSize()) || ! temporary.moveFileTo (target))
    {
        temporary.deleteFile();
        return "cannot write state '" + path + "'";
    }
    return std::nullopt;
}

std::optional<std::string> checkPluginInputs (const RenderOptions& options, PluginInputs& inputs)
{
    // The checks run in this order and stop at the first error; an empty path leaves the matching
    // field at its default.
    if (! options.documentsPath.empty())
    {
        inputs.documents = fileFromArgument (options.documentsPath);
        if (! inputs.documents.isDirectory())
            return "--documents '" + options.documentsPath + "': no such folder";
    }

    if (! options.statePath.empty())
        if (auto error = readStateFile (options.statePath, inputs.state))
            return error;

    if (! options.presetPath.empty())
        if (auto error = checkPresetFile (options.presetPath, inputs.preset))
            return error;

    return std::nullopt;
}

void restorePluginInputs (KelvornAudioProcessor& processor, const PluginInputs& inputs)
{
    // The state goes in before the preset, so a preset given together with a state is loaded on
    // top of it.
    if (! inputs.state.isEmpty())
        processor.setStateInformation (inputs.state.getData(), static_cast<int> (inputs.state.getSize()));
    if (inputs.preset != juce::File())
        processor.loadPresetFile (inputs.preset);
}

std::optional<std::string> applyParameterValues (KelvornAudioProcessor& processor, const RenderOptions& options)
{
    for (const auto& [id, value] : options.parameterValues)
    {
        auto* parameter = findHostParameter (processor, id);
        if (parameter == nullptr)
            return "the plug-in has no parameter '" + id + "'";
        // Values are normalised 0..1, as setValueNotifyingHost takes them; an unknown ID stops the
        // loop and leaves earlier values already set.
        parameter->setValueNotifyingHost (value);
    }
    return std::nullopt;
}

std::optional<std::string> renderThroughPlugin (const RenderOptions& options, const juce::AudioBuffer<float>& input,
                                                double inputRate, juce::AudioBuffer<float>& output, double& outputRate,
                                                juce::MemoryBlock& savedState)
{
    const int numChannels = input.getNumChannels();
    if (numChannels < 1 || numChannels > 2)
        return std::string ("IN must be mono or stereo");

    outputRate = options.rate.value_or (inputRate);
    if (! KelvornAudioProcessor::isUsableSampleRate (outputRate))
        return "the plug-in runs at " + juce::String (KelvornAudioProcessor::minSampleRate).toStdString() + " to "
               + juce::String (KelvornAudioProcessor::maxSampleRate).toStdString() + " Hz, not "
               + juce::String (outputRate).toStdString();

    PluginInputs inputs; // no documents folder: the system's common documents folder
    if (auto error = checkPluginInputs (options, inputs))
        return error;

    // The save folder is checked now, so a bad path fails before the render instead of after it.
    if (! options.saveStatePath.empty() && ! fileFromArgument (options.saveStatePath).getParentDirectory().isDirectory())
        return "cannot write state '" + options.saveStatePath + "': no such folder";

    // The steps a host takes: construct, agree the bus layout, restore state, prepare, then
    // automate and play. A preset loaded from the editor would come at the same point here.
    KelvornAudioProcessor processor (inputs.documents);

    const auto channelSet = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);
    // The input and output buses get the same layout as IN, so mono in gives mono out.
    if (! processor.setBusesLayout (layout))
        return std::string ("the plug-in refused the channel layout of IN");

    restorePluginInputs (processor, inputs);

    // An offline render, as a host's bounce: cabinet changes reach the engines at the next block.
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (outputRate, options.blockSize);
    // prepareToPlay gets the same rate and block size just passed to setRateAndBufferSizeDetails,
    // and it comes after setNonRealtime, so preparation already sees the offline flag.
    processor.prepareToPlay (outputRate, options.blockSize);

    if (auto error = applyParameterValues (processor, options))
        return error;

    output.makeCopyOf (input);
    juce::MidiBuffer midi;
    const int total = output.getNumSamples();
    if (! options.timedChanges.empty() && options.timedChanges.back().sample >= total)
        return "--at " + std::to_string (options.timedChanges.back().sample) + " lies beyond IN's " + std::to_string (total) + " samples";

    // A timed change whose ID matches no parameter is skipped silently, unlike --set values, which
    // fail.
    auto change = options.timedChanges.begin();
    for (int start = 0; start < total;)
    {
        // Automation arrives between blocks, as from a host that splits its buffer at each point.
        for (; change != options.timedChanges.end() && change->sample == start; ++change)
            if (auto* parameter = findHostParameter (processor, change->id))
                parameter->setValueNotifyingHost (static_cast<float> (change->value));

        const int end = nextBlockEnd (options, start, total);
        // The block wraps output's channel pointers from start without copying, so processBlock
        // writes its result straight into output.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), numChannels, start, end - start);
        // The lock is held for each block as a host's audio callback would hold it, so nothing
        // guarded by it changes mid-block.
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.processBlock (block, midi);
        start = end;
    }

    processor.releaseResources();
    // The state is read after releaseResources, so it reflects the last automation applied during
    // the render.
    if (! options.saveStatePath.empty())
        processor.getStateInformation (savedState);
    return std::nullopt;
}
