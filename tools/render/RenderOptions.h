#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

/** --at N INDEX=VALUE (engine) or --at N ID=VALUE (plug-in): applied before input sample N. */
struct TimedChange
{
    int sample = 0;
    int index = 0;  // --engine: the engine input
    std::string id; // plug-in: the parameter ID
    double value = 0.0;
};

/** What kelvorn-render was asked to do, parsed but not yet checked against any file. */
struct RenderOptions
{
    bool help = false;       // -h or --help: print the usage and do nothing else
    bool engineMode = false; // --engine: bare engines; otherwise the plug-in's processor
    bool editorMode = false; // --editor: a picture of the plug-in's editor instead of audio
    bool demo = false;
    std::optional<double> rate;
    static constexpr int defaultBlockSize = 512;
    int blockSize = defaultBlockSize;
    std::vector<std::pair<int, double>> engineInputs;            // --engine: --input INDEX=VALUE, in the order given
    std::string impulseResponsePath;                             // --engine: --ir FILE
    std::vector<std::pair<std::string, float>> parameterValues; // plug-in: --set ID=VALUE (normalised), in the order given
    std::string statePath;                                       // plug-in: --state FILE, a saved state block
    std::string presetPath;                                      // plug-in: --preset FILE, a preset file
    std::string saveStatePath;                                   // plug-in: --save-state FILE, written after rendering
    std::string documentsPath;                                   // plug-in: --documents DIR; empty: the system's
    std::vector<TimedChange> timedChanges; // --at, ordered by sample, in the order given within one
    std::string inputPath;
    std::string outputPath;
};

/** Parses argv[1..]; on failure returns a one-line message for stderr and leaves `options` unspecified. */
std::optional<std::string> parseRenderOptions (const std::vector<std::string>& args, RenderOptions& options);

/** Strict number parsing: the whole text must be a finite number. */
std::optional<double> parseFiniteNumber (const std::string& text);
std::optional<int> parseInteger (const std::string& text);

/** The two forms of the command, on one line (for error messages). */
const char* renderUsage();

/** The usage and every option, one per line, for --help. */
const char* renderHelp();

/** Where the block starting at `start` ends: at the next multiple of blockSize, the next timed
    change after start, or total, whichever comes first. */
int nextBlockEnd (const RenderOptions& options, int start, int total);
