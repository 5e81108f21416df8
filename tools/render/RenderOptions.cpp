/*
 * Parses kelvorn-render's command line into a RenderOptions and supplies the usage and help text.
 * parseRenderOptions reads the arguments in one pass, checks that the chosen mode (plug-in,
 * --engine or --editor) and its options agree, and only then turns the --at texts into sorted
 * TimedChange entries. The strict parsers parseFiniteNumber and parseInteger are used for every
 * numeric value. nextBlockEnd then uses the block size and the sorted timed changes to cut the
 * render into blocks, so that each change falls on a block start.
 */
#include "RenderOptions.h"

#include "ParameterTable.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

std::optional<double> parseFiniteNumber (const std::string& text)
{
    // strtod and strtol skip leading whitespace without reporting it, so this check is what
    // rejects " 1".
    if (text.empty() || std::isspace (static_cast<unsigned char> (text.front())))
        return std::nullopt;

    char* end = nullptr;
    errno = 0;
    // Rejected: trailing text ("0.5x" stops at 'x'), results out of range (ERANGE, as for "1e999")
    // and the "inf" and "nan" spellings, which strtod accepts but isfinite refuses.
    const double value = std::strtod (text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

std::optional<int> parseInteger (const std::string& text)
{
    if (text.empty() || std::isspace (static_cast<unsigned char> (text.front())))
        return std::nullopt;

    char* end = nullptr;
    errno = 0;
    // Base 10, so "0x10" stops at 'x' and fails the end check. long can be wider than int, so the
    // result is range-checked before the cast.
    const long value = std::strtol (text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int> (value);
}

const char* renderUsage()
{
    return "usage: kelvorn-render [--rate R] [--block N] [--documents DIR] [--state FILE] [--preset FILE] [--set ID=VALUE]..."
           " [--at N ID=VALUE]... [--save-state FILE] (IN.wav | --demo) OUT.wav"
           "  or  kelvorn-render --engine [--rate R] [--block N] [--input INDEX=VALUE]... [--at N INDEX=VALUE]... [--ir FILE] (IN.wav | --demo) OUT.wav"
           "  or  kelvorn-render --editor [--documents DIR] [--state FILE] [--preset FILE] [--set ID=VALUE]... OUT.png";
}

const char* renderHelp()
{
    return "usage: kelvorn-render [--rate R] [--block N] [--documents DIR] [--state FILE] [--preset FILE] [--set ID=VALUE]...\n"
           "                      [--at N ID=VALUE]... [--save-state FILE] (IN.wav | --demo) OUT.wav\n"
           "       kelvorn-render --engine [--rate R] [--block N] [--input INDEX=VALUE]... [--at N INDEX=VALUE]...\n"
           "                      [--ir FILE] (IN.wav | --demo) OUT.wav\n"
           "       kelvorn-render --editor [--documents DIR] [--state FILE] [--preset FILE] [--set ID=VALUE]... OUT.png\n"
           "\n"
           "Runs IN.wav (mono or stereo), or with --demo a synthesised bass phrase, through the plug-in's\n"
           "processor, or with --engine through one bare engine per channel, and writes OUT.wav as 32-bit float.\n"
           "\n"
           "  --rate R             sample rate in Hz (default: IN's, 48000 for --demo)\n"
           "  --block N            samples per block (default: 512)\n"
           "  --documents DIR      folder holding the settings and preset tree (default: the system's, /opt)\n"
           "  --state FILE         apply a state written by --save-state\n"
           "  --preset FILE        then apply a preset file (*.ovpreset)\n"
           "  --set ID=VALUE       then set parameter ID (GAIN, CAB, ...) to a normalised value 0..1; repeatable\n"
           "  --at N ID=VALUE      set a parameter (with --engine: an engine input) before input sample N; repeatable\n"
           "  --save-state FILE    write the processor's state after the render\n"
           "  --engine             bare engines instead of the processor\n"
           "  --input INDEX=VALUE  with --engine: set engine input INDEX (0..18) to VALUE; repeatable\n"
           "  --ir FILE            with --engine: use the first channel of FILE as the cabinet response\n"
           "  --editor             draw the editor, set up as above, into OUT.png (525 x 841)\n"
           "  -h, --help           print this and exit\n"
           "\n"
           "Bad input prints one line on stderr, exits with status 2 and leaves no OUT behind.\n";
}

int nextBlockEnd (const RenderOptions& options, int start, int total)
{
    // The product is taken in long long so that a start near INT_MAX cannot overflow. For example,
    // with blockSize 512, start 700 and total 2000, onGrid is (1 + 1) * 512 = 1024; a change at
    // sample 900 then cuts the block to end at 900.
    const auto onGrid = (static_cast<long long> (start) / options.blockSize + 1) * options.blockSize;
    long long end = std::min<long long> (onGrid, total);
    // A change at exactly `start` is not counted, because it is applied before this block begins.
    // Only a change strictly inside the block shortens it.
    for (const auto& change : options.timedChanges)
        if (change.sample > start && change.sample < end)
            end = change.sample;
    return static_cast<int> (end);
}

namespace
{
std::string parameterIdList()
{
    // The IDs, space-separated and in table order, are used only to list the known IDs in the
    // unknown-ID message.
    std::string list;
    for (const auto& definition : parameterTable)
        list += (list.empty() ? "" : " ") + std::string (definition.id);
    return list;
}

/** ID=VALUE for `option`: a known parameter ID and a normalised value 0..1. */
std::optional<std::string> parseParameterValue (const std::string& option, const std::string& text, std::string& id, double& value)
{
    const auto eq = text.find ('=');
    if (eq == std::string::npos)
        return option + " needs ID=VALUE, not '" + text + "'";

    id = text.substr (0, eq);
    if (findParameterIndex (id.c_str()) < 0)
        return option + ": unknown parameter ID '" + id + "' (known: " + parameterIdList() + ")";

    // The value is checked only as a normalised number here. Turning it into a parameter's real
    // range is left to the code that applies it.
    const auto parsed = parseFiniteNumber (text.substr (eq + 1));
    if (! parsed || *parsed < 0.0 || *parsed > 1.0)
        return option + " " + id + ": the value must be a normalised number from 0 to 1, not '" + text.substr (eq + 1) + "'";
    value = *parsed;
    return std::nullopt;
}

/** INDEX=VALUE for `option`: a whole engine input index and any finite value. */
std::optional<std::string> parseEngineInput (const std::string& option, const std::string& text, int& index, double& value)
{
    const auto eq = text.find ('=');
    if (eq == std::string::npos)
        return option + " needs INDEX=VALUE, not '" + text + "'";
    // Any whole number is accepted as the index. The 0..18 range given in the help text is not
    // checked here.
    const auto parsedIndex = parseInteger (text.substr (0, eq));
    if (! parsedIndex)
        return option + " index is not a whole number: '" + text.substr (0, eq) + "'";
    const auto parsedValue = parseFiniteNumber (text.substr (eq + 1));
    if (! parsedValue)
        return option + " value is not a number: '" + text.substr (eq + 1) + "'";
    index = *parsedIndex;
    value = *parsedValue;
    return std::nullopt;
}
} // namespace

// `options` is filled in as arguments are read, so on an error return some of its fields may
// already be set.
std::optional<std::string> parseRenderOptions (const std::vector<std::string>& args, RenderOptions& options)
{
    // Asking for help wins over whatever else is on the line, mistakes included.
    for (const auto& arg : args)
        if (arg == "--help" || arg == "-h")
        {
            options.help = true;
            return std::nullopt;
        }

    std::vector<std::string> positional;
    std::vector<std::pair<int, std::string>> timedTexts; // read once the mode is known

    // Options may come in any order. The mode flags are only looked at after the loop, so "--at 10
    // 3=0.5 --engine" works.
    for (size_t i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        auto nextValue = [&]() -> std::optional<std::string>
        {
            // nextValue moves i forward, so an option's value is never read again as an argument
            // of its own.
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };

        if (arg == "--engine")
        {
            options.engineMode = true;
        }
        else if (arg == "--editor")
        {
            options.editorMode = true;
        }
        else if (arg == "--demo")
        {
            options.demo = true;
        }
        else if (arg == "--rate")
        {
            const auto text = nextValue();
            if (! text)
                return std::string ("--rate needs a value");
            const auto rate = parseFiniteNumber (*text);
            if (! rate || *rate <= 0.0)
                return "--rate must be a positive number, not '" + *text + "'";
            options.rate = *rate;
        }
        else if (arg == "--block")
        {
            const auto text = nextValue();
            if (! text)
                return std::string ("--block needs a value");
            const auto block = parseInteger (*text);
            if (! block || *block <= 0)
                return "--block must be a positive whole number, not '" + *text + "'";
            options.blockSize = *block;
        }
        else if (arg == "--input")
        {
            const auto text = nextValue();
            if (! text)
                return std::string ("--input needs INDEX=VALUE");
            int index = 0;
            double value = 0.0;
            if (auto error = parseEngineInput ("--input", *text, index, value))
                return error;
            options.engineInputs.emplace_back (index, value);
        }
        else if (arg == "--set")
        {
            const auto text = nextValue();
            if (! text)
                return std::string ("--set needs ID=VALUE");
            std::string id;
            double value = 0.0;
            if (auto error = parseParameterValue ("--set", *text, id, value))
                return error;
            options.parameterValues.emplace_back (id, static_cast<float> (value));
        }
        else if (arg == "--at")
        {
            const auto sampleText = nextValue();
            // Both values are taken before either is checked. "--at 5" at the end of the line
            // therefore fails with the combined message.
            const auto change = nextValue();
            if (! sampleText || ! change)
                return std::string ("--at needs a sample number and a change: --at N INDEX=VALUE (--engine) or --at N ID=VALUE");
            const auto sample = parseInteger (*sampleText);
            if (! sample || *sample < 0)
                return "--at: the sample must be a whole number from 0, not '" + *sampleText + "'";
            // The change text is kept unparsed, because whether it means INDEX=VALUE or ID=VALUE
            // depends on --engine, which may still follow.
            timedTexts.emplace_back (*sample, *change);
        }
        else if (arg == "--ir")
        {
            const auto text = nextValue();
            if (! text || text->empty())
                return std::string ("--ir needs a file");
            options.impulseResponsePath = *text;
        }
        else if (arg == "--state" || arg == "--preset" || arg == "--save-state" || arg == "--documents")
        {
            const auto text = nextValue();
            if (! text || text->empty())
                return arg + (arg == "--documents" ? " needs a folder" : " needs a file");
            auto& path = arg == "--state" ? options.statePath
                       : arg == "--preset" ? options.presetPath
                       : arg == "--save-state" ? options.saveStatePath
                                               : options.documentsPath;
            path = *text;
        }
        else if (arg.size() > 1 && arg[0] == '-' && arg != "-")
        {
            return "unknown option '" + arg + "'";
        }
        else
        {
            positional.push_back (arg);
        }
    }

    if (options.engineMode && ! options.parameterValues.empty())
        return std::string ("--set drives the plug-in; with --engine use --input INDEX=VALUE");
    if (options.engineMode
        && ! (options.statePath.empty() && options.presetPath.empty() && options.saveStatePath.empty() && options.documentsPath.empty()))
        return std::string ("--state, --preset, --save-state and --documents belong to the plug-in, not to --engine");
    if (! options.engineMode && (! options.engineInputs.empty() || ! options.impulseResponsePath.empty()))
        return std::string ("--input and --ir drive bare engines: add --engine, or use --set ID=VALUE");

    if (options.editorMode)
    {
        // `options.rate` is tested for presence, so any --rate at all is refused here. The block
        // size is compared with the default, so only a different --block is refused.
        if (options.engineMode || options.demo || ! timedTexts.empty() || options.rate || options.blockSize != RenderOptions::defaultBlockSize || ! options.saveStatePath.empty())
            return std::string ("--editor takes --documents, --state, --preset and --set only");
        if (positional.size() != 1 || positional[0].empty())
            return std::string (renderUsage());
        // Editor mode returns before the timed texts are read, which is safe only because the
        // check above refuses any of them.
        options.outputPath = positional[0];
        return std::nullopt;
    }

    for (const auto& [sample, text] : timedTexts)
    {
        TimedChange change;
        change.sample = sample;
        // Each text is parsed as the mode requires, and its message names "--at" rather than --set
        // or --input.
        const auto error = options.engineMode ? parseEngineInput ("--at", text, change.index, change.value)
                                              : parseParameterValue ("--at", text, change.id, change.value);
        if (error)
            return error;
        options.timedChanges.push_back (change);
    }
    // stable_sort keeps changes that share one sample in the order given, so the later one wins
    // when they are applied in turn.
    std::stable_sort (options.timedChanges.begin(), options.timedChanges.end(),
                      [] (const TimedChange& a, const TimedChange& b) { return a.sample < b.sample; });

    // --demo supplies the input itself, so only OUT remains; otherwise IN comes first and OUT
    // last.
    const size_t expected = options.demo ? 1 : 2;
    if (positional.size() != expected)
        return std::string (renderUsage());

    if (! options.demo)
        options.inputPath = positional[0];
    options.outputPath = positional.back();
    // With --demo, inputPath stays empty, so only an empty OUT fails here. The comparison is of
    // the paths as typed.
    if (options.outputPath.empty() || options.inputPath == options.outputPath)
        return std::string ("OUT must be a file other than IN");
    if (! options.saveStatePath.empty() && (options.saveStatePath == options.outputPath || options.saveStatePath == options.inputPath))
        return std::string ("--save-state must name a file other than IN and OUT");
    return std::nullopt;
}
