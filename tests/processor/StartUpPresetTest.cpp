// The start-up preset: "00 - INIT" in a bank folder directly inside the presets folder, applied
// while the processor is constructed and pushed again by its first preparation.
#include "PresetTestSupport.h"
#include "RecordedProcessor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/** A preset file whose name and Gain tell which one was applied. */
std::string presetText (const std::string& name, const std::string& gain)
{
    // Builds a minimal preset: CRLF line ends, the name, and Gain as an attribute string.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Kelvorn_Preset presetName=\"" + name + "\" Gain=\"" + gain
           + "\"/>\r\n";
}

// Relative to the documents root given to withDocuments.
const juce::String presets = "Orvanel/Presets/Kelvorn/";
} // namespace

// Only a file named exactly "00 - INIT.ovpreset", one folder below the presets folder, counts.
// Matching is case-sensitive and hidden folders are included. Banks are taken in natural order, so
// "a" comes before "B" and "Bank 2" before "Bank 10". A bank holding it only deeper down is passed
// over.
TEST (StartUpPreset, FoundOnlyInABankFolderFirstInNaturalOrder)
{
    struct File
    {
        juce::String path; // below the presets folder
        std::string name;
    };
    struct Case
    {
        const char* description;
        std::vector<File> files;
        juce::String expectedPath; // below the presets folder; empty: none found
    };
    const Case cases[] = {
        { "one bank", { { "Factory/00 - INIT.ovpreset", "factory" } }, "Factory/00 - INIT.ovpreset" },
        { "directly in the presets folder", { { "00 - INIT.ovpreset", "top" } }, {} },
        { "two levels down", { { "Factory/Bass/00 - INIT.ovpreset", "deep" } }, {} },
        { "other letter case", { { "Factory/00 - init.ovpreset", "lower" } }, {} },
        { "other extension", { { "Factory/00 - INIT.xml", "xml" } }, {} },
        { "of two banks the first listed", { { "B/00 - INIT.ovpreset", "b" }, { "a/00 - INIT.ovpreset", "a" } }, "a/00 - INIT.ovpreset" },
        { "digits by value", { { "Bank 10/00 - INIT.ovpreset", "10" }, { "Bank 2/00 - INIT.ovpreset", "2" } }, "Bank 2/00 - INIT.ovpreset" },
        { "among other presets", { { "User/01 - Drive.ovpreset", "drive" }, { "User/00 - INIT.ovpreset", "user" } }, "User/00 - INIT.ovpreset" },
        { "a bank without it, then one with it",
          { { "A/01 - Drive.ovpreset", "drive" }, { "A/Sub/00 - INIT.ovpreset", "deep" }, { "B/00 - INIT.ovpreset", "b" } },
          "B/00 - INIT.ovpreset" },
        { "hidden bank", { { ".hidden/00 - INIT.ovpreset", "hidden" } }, ".hidden/00 - INIT.ovpreset" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        DocumentsTree documents;
        // File i gets Gain "0.(i+1)", so the gain applied shows which file won; the second file
        // gives 0.2.
        for (size_t i = 0; i < c.files.size(); ++i)
            documents.write (presets + c.files[i].path, presetText (c.files[i].name, "0." + std::to_string (i + 1)));

        auto recorded = RecordedProcessor::withDocuments (documents.root.get());
        auto& p = **recorded;

        // With nothing found, the gain stays at its default of 0.5 and no preset name is set.
        if (c.expectedPath.isEmpty())
        {
            EXPECT_EQ (p.initPresetPath, "");
            EXPECT_EQ (p.presetName, "");
            EXPECT_FALSE (p.stateLoadedBeforePrepare);
            EXPECT_EQ (recorded->get (ParameterIndex::gain), 0.5f);
            continue;
        }

        const auto expectedFile = documents.root.get().getChildFile (presets + c.expectedPath);
        EXPECT_EQ (p.initPresetPath, expectedFile.getFullPathName());
        // Finds the winning file's row. It relies on the expected path being one of the files
        // written.
        size_t index = 0;
        while (presets + c.files[index].path != presets + c.expectedPath)
            ++index;
        EXPECT_EQ (p.presetName, juce::String (c.files[index].name));
        EXPECT_EQ (recorded->get (ParameterIndex::gain), std::stof ("0." + std::to_string (index + 1)));
        EXPECT_TRUE (p.stateLoadedBeforePrepare) << "applied before the first preparation";
        // Still true, since this test never prepares.
        EXPECT_TRUE (p.awaitingFirstPrepare);
    }
}

// The settings file's presetsPath points to another folder. Its INIT wins even though the default
// folder holds one too.
TEST (StartUpPreset, SoughtWhereTheSettingsFilePutsThePresetsFolder)
{
    DocumentsTree documents;
    const auto elsewhere = documents.root.get().getChildFile ("Elsewhere");
    documents.write ("Orvanel/Settings/Kelvorn.ovs",
                     "<ORVANEL_1266053742_Plugin_Settings pluginName=\"Kelvorn\" settingsVersion=\"3\" presetsPath=\""
                         + elsewhere.getFullPathName().toStdString() + "/\"/>");
    documents.write (presets + "Factory/00 - INIT.ovpreset", presetText ("default folder", "0.1"));
    documents.write ("Elsewhere/Mine/00 - INIT.ovpreset", presetText ("elsewhere", "0.2"));

    auto recorded = RecordedProcessor::withDocuments (documents.root.get());
    EXPECT_EQ ((*recorded)->presetName, "elsewhere");
    EXPECT_EQ (recorded->get (ParameterIndex::gain), 0.2f);
}

// The path is recorded, but the preset is not applied: no name, default gain, nothing loaded
// before preparing.
TEST (StartUpPreset, AFileThatIsNoPresetIsNamedButNotApplied)
{
    DocumentsTree documents;
    const auto file = documents.write (presets + "Factory/00 - INIT.ovpreset", "not a preset");

    auto recorded = RecordedProcessor::withDocuments (documents.root.get());
    EXPECT_EQ ((*recorded)->initPresetPath, file.getFullPathName());
    EXPECT_EQ ((*recorded)->presetName, "");
    EXPECT_FALSE ((*recorded)->stateLoadedBeforePrepare);
    EXPECT_EQ (recorded->get (ParameterIndex::gain), 0.5f);
}

// Only engine 0's Gain calls are collected, which gives one value per push.
TEST (StartUpPreset, TheFirstPreparationPushesItsValues)
{
    DocumentsTree documents;
    documents.write (presets + "Factory/00 - INIT.ovpreset", presetText ("init", "0.9"));
    auto recorded = RecordedProcessor::withDocuments (documents.root.get());

    // Construction pushed the defaults, then the preset.
    std::vector<double> gains;
    for (const auto& call : recorded->log.ofKind (EngineCall::Kind::parameter))
        if (call.engine == 0 && call.index == ParameterIndex::gain)
            gains.push_back (call.value);
    // Defaults first, then the preset, with 0.9f widened to double.
    EXPECT_EQ (gains, (std::vector<double> { 0.5, static_cast<double> (0.9f) }));

    recorded->log.calls.clear();
    (*recorded)->prepareToPlay (48000.0, 512);
    gains.clear();
    for (const auto& call : recorded->log.ofKind (EngineCall::Kind::parameter))
        if (call.engine == 0 && call.index == ParameterIndex::gain)
            gains.push_back (call.value);
    // Preparing sends the preset's gain once more, and not the default.
    EXPECT_EQ (gains, std::vector<double> { static_cast<double> (0.9f) });
}

// Construction reports the presets path, with a trailing slash, but creates no folder. If the
// settings folder already exists, the settings file is written into it, and the presets folder
// still is not made.
TEST (StartUpPreset, TheConstructorReadsTheFolderTreeAndNeverMakesIt)
{
    DocumentsTree empty;
    {
        // Scoped so that the processor is destroyed before the root is counted.
        auto recorded = RecordedProcessor::withDocuments (empty.root.get());
        EXPECT_EQ ((*recorded)->pluginSettings.presetsPath, empty.presets().getFullPathName() + "/");
    }
    EXPECT_EQ (empty.root.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing made";

    DocumentsTree withSettingsFolder;
    ASSERT_TRUE (withSettingsFolder.settings().createDirectory());
    auto recorded = RecordedProcessor::withDocuments (withSettingsFolder.root.get());
    EXPECT_TRUE (withSettingsFolder.settings().getChildFile ("Kelvorn.ovs").existsAsFile()) << "the settings file is written there";
    EXPECT_FALSE (withSettingsFolder.presets().exists());
}
