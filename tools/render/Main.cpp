// kelvorn-render: drives the plug-in's processor (or, with --engine, bare engines) the way a host
// would, from the command line.
#include "AudioFiles.h"
#include "DemoPhrase.h"
#include "EditorSnapshot.h"
#include "EngineRender.h"
#include "PluginRender.h"
#include "RenderOptions.h"

#include <iostream>

namespace
{
// This is the exit status for every failure, whether from parsing, reading, rendering or writing;
// success returns 0.
constexpr int badInput = 2;

int fail (const std::string& message)
{
    std::cerr << "kelvorn-render: " << message << '\n';
    return badInput;
}
} // namespace

int main (int argc, char* argv[])
{
    // argv[0] is the program name, so only the arguments after it are parsed.
    std::vector<std::string> args (argv + 1, argv + argc);
    RenderOptions options;
    if (auto error = parseRenderOptions (args, options))
        return fail (*error);
    // Help is handled only after parsing succeeds, so a bad option is reported even when help is
    // also asked for.
    if (options.help)
    {
        std::cout << renderHelp();
        return 0;
    }

    // Editor mode needs no audio: it writes a PNG to the output path and returns before any input
    // is read.
    if (options.editorMode)
    {
        if (auto error = snapshotEditor (options))
            return fail (*error);
        std::cout << "kelvorn-render: wrote " << fileFromArgument (options.outputPath).getFullPathName() << '\n';
        return 0;
    }

    LoadedAudio input;
    if (options.demo)
    {
        // The demo is mono and is synthesised at --rate, or at 48000 Hz without it.
        input.sampleRate = options.rate.value_or (48000.0);
        const auto phrase = synthesiseDemoPhrase (input.sampleRate);
        input.samples.setSize (1, static_cast<int> (phrase.size()));
        input.samples.copyFrom (0, 0, phrase.data(), static_cast<int> (phrase.size()));
    }
    else if (auto error = readAudioFile (options.inputPath, input))
    {
        return fail (*error);
    }

    juce::AudioBuffer<float> output;
    double outputRate = 0.0;
    // Only renderThroughPlugin fills the state; in engine mode it stays empty.
    juce::MemoryBlock state;
    const auto renderError = options.engineMode
                           ? renderThroughEngines (options, input.samples, input.sampleRate, output, outputRate)
                           : renderThroughPlugin (options, input.samples, input.sampleRate, output, outputRate, state);
    if (renderError)
        return fail (*renderError);

    if (auto error = writeFloatWav (options.outputPath, output, outputRate))
        return fail (*error);

    // The state is written after the WAV, so a failure here has to remove the WAV just written.
    if (! options.saveStatePath.empty())
    {
        if (auto error = writeStateFile (options.saveStatePath, state))
        {
            fileFromArgument (options.outputPath).deleteFile(); // all or nothing
            return fail (*error);
        }
    }

    std::cout << "kelvorn-render: wrote " << fileFromArgument (options.outputPath).getFullPathName() << " ("
              << output.getNumChannels() << " ch, " << output.getNumSamples() << " samples at " << outputRate << " Hz)\n";
    return 0;
}
