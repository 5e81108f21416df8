/*
 * Checks how PluginSettings, given a documents root, sets its default and current folder paths
 * and, in setUpFolders, reads, rewrites, replaces or leaves the settings file. Most cases build a
 * folder tree from a Tree map whose {root} placeholders withRoot resolves, take a snapshot, and
 * run setUpFolders with the root as the working folder. They then compare the paths, the version
 * read and the whole tree afterwards against the snapshot, allowing at most one written file,
 * whose bytes settingsFileText produces. Separate tests pin the line-wrap rule with literal files,
 * a read-only folder, and rewrites cut short by a file-size limit in forked child processes.
 */
#include "PluginSettings.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// This is the current root tag. In the cases below, a tag differing only in letter case also
// counts as current, while the tag without its leading word is the older form.
const std::string settingsTag = "ORVANEL_1266053742_Plugin_Settings";
const std::string settingsFolder = "Orvanel/Settings/";
const std::string settingsFile = settingsFolder + "Kelvorn.ovs";

/** Folder tree below a root: relative path → bytes; a folder's path ends in "/" and has no bytes. */
using Tree = std::map<std::string, std::string>;

struct Paths
{
    std::string settings, presets, samples, irFiles;
};

// These are the default folders below the documents root, each ending in "/".
const Paths defaults { "{root}/Orvanel/Settings/", "{root}/Orvanel/Presets/Kelvorn/",
                       "{root}/Orvanel/Samples/Kelvorn/", "{root}/Orvanel/IRs/Kelvorn/" };

std::string replaceAll (std::string text, const std::string& from, const std::string& to)
{
    // The search resumes at at + to.size(), past the text just inserted, so a `to` that contains
    // `from`, such as "&amp;" for "&", is not replaced again.
    for (auto at = text.find (from); at != std::string::npos; at = text.find (from, at + to.size()))
        text.replace (at, from.size(), to);
    return text;
}

std::string escapedForXml (const std::string& text)
{
    // The "&" must be escaped first; escaping it after the quote would turn "&quot;" into
    // "&amp;quot;".
    return replaceAll (replaceAll (text, "&", "&amp;"), "\"", "&quot;");
}

/** The settings file as it must be written: declaration, empty line, then the element whose
    attributes stay on one line until that line's attributes pass 60 bytes; the next attribute then
    starts a line indented to sit under the first one. Every line ends in CR LF. */
std::string settingsFileText (const Paths& paths)
{
    // The attributes are written in a fixed order that differs from Paths: settingsPath comes
    // after samplesPath.
    const std::vector<std::pair<std::string, std::string>> attributes {
        { "pluginName", "Kelvorn" },         { "settingsVersion", "3" },
        { "presetsPath", paths.presets },    { "samplesPath", paths.samples },
        { "settingsPath", paths.settings },  { "irFilesPath", paths.irFiles },
    };

    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<" + settingsTag;
    size_t bytesOnLine = 0;
    for (const auto& [name, value] : attributes)
    {
        // The check runs before each attribute, so a line is broken only once it has passed 60
        // bytes. A line that reaches exactly 60 still takes the next attribute. bytesOnLine counts
        // attributes only, never the tag.
        if (bytesOnLine > 60)
        {
            // The indent is the tag's length plus one for "<", so each continued line's leading
            // space sits under the space before the first attribute.
            text += "\r\n" + std::string (settingsTag.size() + 1, ' ');
            bytesOnLine = 0;
        }
        const auto attribute = " " + name + "=\"" + escapedForXml (value) + "\"";
        text += attribute;
        bytesOnLine += attribute.size();
    }
    return text + "/>\r\n";
}

/** A hand-made settings file, on one line as another program might leave it. */
std::string handMadeFile (const std::string& tag, const std::string& attributes)
{
    // This uses LF line ends and no empty line, unlike the written form, so a file left alone
    // differs byte for byte from a rewrite.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + tag + " " + attributes + "/>\n";
}

std::string currentForm (const std::string& attributes)
{
    return handMadeFile (settingsTag, attributes);
}

std::string nested (int depth)
{
    // This builds `depth` nested elements, all opened and then all closed; for example, nested (2)
    // is "<a><a></a></a>".
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // The bytes are taken as they are, with no text decoding, so CR LF and the declaration are
    // compared exactly.
    return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
}

bool writeBytes (const juce::File& file, const std::string& bytes)
{
    // replaceWithData deletes the file when given no bytes.
    if (bytes.empty())
        return file.deleteFile() && file.create().wasOk();
    return file.replaceWithData (bytes.data(), bytes.size());
}

Tree snapshot (const juce::File& root)
{
    Tree tree;
    // The walk is recursive. Each folder gets a key ending in "/" with no bytes, so one Tree
    // comparison covers both the layout and the contents. std::map sorts the keys, so iteration
    // order does not matter.
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        const auto relative = file.getRelativePathFrom (root).toStdString();
        if (entry.isDirectory())
        {
            tree[relative + "/"] = {};
        }
        else
        {
            tree[relative] = readBytes (file);
        }
    }
    return tree;
}

void createTree (const juce::File& root, const Tree& tree)
{
    // std::map order puts a folder "X/" before any path inside it, such as "X/Kelvorn.ovs".
    for (const auto& [path, bytes] : tree)
    {
        const auto file = root.getChildFile (path);
        if (path.back() == '/')
            ASSERT_TRUE (file.createDirectory()) << path;
        else
            ASSERT_TRUE (writeBytes (file, bytes)) << path;
    }
}

class PluginSettingsTest : public ::testing::Test
{
protected:
    // root is only a temporary file's path and does not exist yet; SetUp turns it into a folder.
    void SetUp() override { ASSERT_TRUE (root.createDirectory()); }

    std::string withRoot (const std::string& text) const
    {
        // This is also applied to file contents, so {root} inside attribute values of expected
        // files resolves to the same path.
        return replaceAll (text, "{root}", root.getFullPathName().toStdString());
    }

    Paths withRoot (const Paths& paths) const
    {
        return { withRoot (paths.settings), withRoot (paths.presets), withRoot (paths.samples), withRoot (paths.irFiles) };
    }

    Tree withRoot (const Tree& tree) const
    {
        Tree result;
        for (const auto& [path, bytes] : tree)
            result[path] = withRoot (bytes);
        return result;
    }

    void expectPaths (const PluginSettings& settings, const Paths& expected) const
    {
        EXPECT_EQ (settings.settingsPath.toStdString(), expected.settings);
        EXPECT_EQ (settings.presetsPath.toStdString(), expected.presets);
        EXPECT_EQ (settings.samplesPath.toStdString(), expected.samples);
        EXPECT_EQ (settings.irFilesPath.toStdString(), expected.irFiles);
    }

    void expectDefaultPaths (const PluginSettings& settings) const
    {
        // The default paths, the documents path, version 3 and the file name do not depend on any
        // file read; every case expects the same values.
        const auto expected = withRoot (defaults);
        EXPECT_EQ (settings.documentsPath, root.getFullPathName());
        EXPECT_EQ (settings.defaultSettingsPath.toStdString(), expected.settings);
        EXPECT_EQ (settings.defaultPresetsPath.toStdString(), expected.presets);
        EXPECT_EQ (settings.defaultSamplesPath.toStdString(), expected.samples);
        EXPECT_EQ (settings.defaultIrFilesPath.toStdString(), expected.irFiles);
        EXPECT_EQ (settings.settingsVersion, 3);
        EXPECT_EQ (settings.settingsFileName, "Kelvorn.ovs");
    }

    static void expectSameFolders (const Tree& before, const Tree& after)
    {
        // Only folder keys are collected, so a created or removed folder is reported on its own,
        // apart from any changed file.
        std::vector<std::string> foldersBefore, foldersAfter;
        for (const auto& entry : before)
            if (entry.first.back() == '/')
                foldersBefore.push_back (entry.first);
        for (const auto& entry : after)
            if (entry.first.back() == '/')
                foldersAfter.push_back (entry.first);
        EXPECT_EQ (foldersAfter, foldersBefore) << "a folder was created or removed";
    }

    juce::TemporaryFile temporaryRoot;
    // root is declared after temporaryRoot, so it is initialised from a constructed object.
    // RewriteWrapsAttributes reassigns it.
    juce::File root { temporaryRoot.getFile() };
};

struct SettingsCase
{
    const char* name;
    Tree before;                          // {root} stands for the documents root
    Paths expected;                       // the current paths afterwards
    // This is the version setUpFolders reports having read. Cases where defaults are used expect
    // 3.
    juce::int32 versionRead;
    std::optional<std::string> writtenTo; // where the file with the expected paths is written, if anywhere
};

TEST_F (PluginSettingsTest, SetUpFoldersReadsWritesOrLeavesTheSettingsFile)
{
    // The space and "&" in the presets path check escaping: the rewritten file must contain
    // "&amp;".
    const Paths customPresets { defaults.settings, "{root}/My Presets & Co/", defaults.samples, defaults.irFiles };
    const Paths customSamples { defaults.settings, defaults.presets, "/data/samples/", defaults.irFiles };
    const Paths allCustom { defaults.settings, "/p/", "/s/", "/i/" };
    const auto allCustomAttributes = "presetsPath=\"/p/\" samplesPath=\"/s/\" settingsPath=\"{root}/Orvanel/Settings/\" irFilesPath=\"/i/\"";

    // Rules the cases pin: a proper file below version 3, including no version or an unreadable
    // version (read as 0), is rewritten with the paths read and version 3. Version 3 or above is
    // read and left alone. An older-form tag is deleted and replaced by defaults. A file that is
    // unparsable, empty, foreign or names the plugin in other letter case leaves defaults in use
    // and the file untouched. Defaults are written only when the settings folder itself exists.
    const std::vector<SettingsCase> cases {
        { "empty settings folder: defaults written",
          { { "Orvanel/", "" }, { settingsFolder, "" } },
          defaults, 3, settingsFile },
        { "no settings folder: nothing written, no folder made",
          {},
          defaults, 3, std::nullopt },
        { "maker folder only: nothing written, no folder made",
          { { "Orvanel/", "" }, { "Orvanel/Presets/", "" } },
          defaults, 3, std::nullopt },
        { "version 2 with a custom presets path: rewritten with it and 3",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, currentForm ("pluginName=\"Kelvorn\" settingsVersion=\"2\" presetsPath=\"{root}/My Presets &amp; Co/\" "
                                         "samplesPath=\"{root}/Orvanel/Samples/Kelvorn/\" settingsPath=\"{root}/Orvanel/Settings/\" "
                                         "irFilesPath=\"{root}/Orvanel/IRs/Kelvorn/\"") } },
          customPresets, 2, settingsFile },
        { "no version: read, missing paths defaulted, rewritten with 3",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, currentForm ("pluginName=\"Kelvorn\" samplesPath=\"/data/samples/\"") } },
          customSamples, 0, settingsFile },
        { "version text that is no number reads as 0",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, currentForm ("pluginName=\"Kelvorn\" settingsVersion=\"three\" samplesPath=\"/data/samples/\"") } },
          customSamples, 0, settingsFile },
        { "version 3: read and left alone",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, currentForm (std::string ("pluginName=\"Kelvorn\" settingsVersion=\"3\" ") + allCustomAttributes) } },
          allCustom, 3, std::nullopt },
        { "higher version: read and left alone",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, currentForm (std::string ("pluginName=\"Kelvorn\" settingsVersion=\"4\" ") + allCustomAttributes) } },
          allCustom, 4, std::nullopt },
        { "version beyond the integer range saturates instead of wrapping",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, currentForm (std::string ("pluginName=\"Kelvorn\" settingsVersion=\"99999999999999999999\" ") + allCustomAttributes) } },
          allCustom, std::numeric_limits<juce::int32>::max(), std::nullopt },
        { "plugin name in other letter case: ignored and left alone",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, currentForm (std::string ("pluginName=\"KELVORN\" settingsVersion=\"2\" ") + allCustomAttributes) } },
          defaults, 3, std::nullopt },
        { "plugin name attribute in other letter case: ignored and left alone",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, currentForm (std::string ("PluginName=\"Kelvorn\" settingsVersion=\"2\" ") + allCustomAttributes) } },
          defaults, 3, std::nullopt },
        { "foreign root tag: ignored and left alone",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, handMadeFile ("ORVANEL_1266053743_Plugin_Settings", std::string ("pluginName=\"Kelvorn\" settingsVersion=\"2\" ") + allCustomAttributes) } },
          defaults, 3, std::nullopt },
        { "root tag in other letter case at version 3: read and left alone",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, handMadeFile ("orvanel_1266053742_plugin_settings", std::string ("pluginName=\"Kelvorn\" settingsVersion=\"3\" ") + allCustomAttributes) } },
          allCustom, 3, std::nullopt },
        { "root tag in other letter case at version 2: rewritten under the proper tag",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, handMadeFile ("Orvanel_1266053742_PLUGIN_SETTINGS", std::string ("pluginName=\"Kelvorn\" settingsVersion=\"2\" ") + allCustomAttributes) } },
          allCustom, 2, settingsFile },
        { "older form: deleted and replaced by defaults",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, handMadeFile ("1266053742_Plugin_Settings", std::string ("pluginName=\"Kelvorn\" settingsVersion=\"3\" ") + allCustomAttributes) } },
          defaults, 3, settingsFile },
        { "older form in other letter case: deleted and replaced by defaults",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, handMadeFile ("1266053742_plugin_settings", "pluginName=\"Kelvorn\"") } },
          defaults, 3, settingsFile },
        // The rewrite goes where the file was found, whatever folder the file names.
        { "settings path without trailing slash: rewritten in place with it",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, currentForm ("pluginName=\"Kelvorn\" settingsVersion=\"2\" settingsPath=\"{root}/Orvanel/Settings\"") } },
          { "{root}/Orvanel/Settings", defaults.presets, defaults.samples, defaults.irFiles }, 2, settingsFile },
        { "settings path naming another folder: rewritten in place, nothing written there",
          { { "Orvanel/", "" }, { settingsFolder, "" }, { "Elsewhere/", "" },
            { settingsFile, currentForm ("pluginName=\"Kelvorn\" settingsVersion=\"1\" settingsPath=\"{root}/Elsewhere/\"") } },
          { "{root}/Elsewhere/", defaults.presets, defaults.samples, defaults.irFiles }, 1, settingsFile },
        { "settings path naming a missing folder: rewritten in place, no folder made",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, currentForm ("pluginName=\"Kelvorn\" settingsVersion=\"2\" settingsPath=\"{root}/Missing/Settings/\"") } },
          { "{root}/Missing/Settings/", defaults.presets, defaults.samples, defaults.irFiles }, 2, settingsFile },
        { "empty settings path: rewritten in place, not into the working folder",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, currentForm ("pluginName=\"Kelvorn\" settingsVersion=\"2\" settingsPath=\"\"") } },
          { "", defaults.presets, defaults.samples, defaults.irFiles }, 2, settingsFile },
        { "relative settings path: rewritten in place, not below the working folder",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, currentForm ("pluginName=\"Kelvorn\" settingsVersion=\"2\" settingsPath=\"Orvanel/\"") } },
          { "Orvanel/", defaults.presets, defaults.samples, defaults.irFiles }, 2, settingsFile },
        { "a file only in another settings folder is not sought",
          { { "Orvanel/", "" }, { settingsFolder, "" }, { "Elsewhere/", "" },
            { "Elsewhere/Kelvorn.ovs", currentForm (std::string ("pluginName=\"Kelvorn\" settingsVersion=\"3\" ") + allCustomAttributes) } },
          defaults, 3, settingsFile },
        { "unparsable file: defaults used, file left alone",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, "<ORVANEL_1266053742_Plugin_Settings pluginName=\"Kelvorn\" presetsPath=\"/p/" } },
          defaults, 3, std::nullopt },
        { "empty file: defaults used, file left alone",
          { { "Orvanel/", "" }, { settingsFolder, "" }, { settingsFile, "" } },
          defaults, 3, std::nullopt },
        // JUCE's parser recurses per element and per entity: texts like these crashed the host at start-up.
        { "deeply nested file: defaults used, file left alone",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, "<ORVANEL_1266053742_Plugin_Settings pluginName=\"Kelvorn\">" + nested (200000) + "</ORVANEL_1266053742_Plugin_Settings>" } },
          defaults, 3, std::nullopt },
        { "processing instruction among the children: defaults used, file left alone",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, "<ORVANEL_1266053742_Plugin_Settings pluginName=\"Kelvorn\" settingsVersion=\"2\"><?pi?>text"
                            "</ORVANEL_1266053742_Plugin_Settings>" } },
          defaults, 3, std::nullopt },
        { "self-referring entity: defaults used, file left alone",
          { { "Orvanel/", "" }, { settingsFolder, "" },
            { settingsFile, "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY e \"&e;\">]>"
                            "<ORVANEL_1266053742_Plugin_Settings pluginName=\"Kelvorn\" presetsPath=\"&e;\"/>" } },
          defaults, 3, std::nullopt },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        // Each case starts from an empty root, so nothing a previous case wrote carries over.
        ASSERT_TRUE (root.deleteRecursively() && root.createDirectory());
        createTree (root, withRoot (testCase.before));
        const auto before = snapshot (root);
        // The expected paths are resolved against the same root as the tree.
        const auto expected = withRoot (testCase.expected);

        PluginSettings settings (root);
        {
            // The root as working folder, so a stray relative write shows up in the tree.
            const WorkingFolder insideRoot (root);
            // The inner braces end insideRoot's lifetime before any check runs.
            EXPECT_TRUE (insideRoot.changed);
            settings.setUpFolders();
        }

        expectDefaultPaths (settings);
        expectPaths (settings, expected);
        EXPECT_EQ (settings.settingsVersionRead, testCase.versionRead);

        // The expected tree is the earlier snapshot with at most the settings file added or
        // replaced. For example, the "another folder" case expects nothing new under Elsewhere/.
        auto expectedTree = before;
        if (testCase.writtenTo)
            expectedTree[*testCase.writtenTo] = settingsFileText (expected);
        const auto after = snapshot (root);
        expectSameFolders (before, after);
        // Comparing whole trees also catches files written under relative or empty paths inside
        // the working folder.
        EXPECT_EQ (after, expectedTree);
    }
}

// The wrap decision falls between an attribute line of exactly 60 bytes and one of 61, so it is
// pinned with literal files rather than with the rule that settingsFileText applies. The root is
// padded to 40 characters so that where the lines break does not depend on the temporary folder.
TEST_F (PluginSettingsTest, RewriteWrapsAttributesOnceALinePassesSixtyBytes)
{
    const auto base = temporaryRoot.getFile().getFullPathName();
    // Requiring fewer than 39 characters leaves at least one "r" of padding in the folder name.
    ASSERT_LT (base.length(), 39);
    // root now names a child folder of the temporary one; the loop's createDirectory makes it.
    root = temporaryRoot.getFile().getChildFile (juce::String::repeatedString ("r", 39 - base.length()));
    ASSERT_EQ (root.getFullPathName().length(), 40);
    // The tag has 34 characters, plus 1 for "<", which gives 35 spaces, matching
    // settingsFileText's indent.
    const std::string indent (35, ' ');
    const struct
    {
        const char* presetsPath;
        std::string expectedFile;
    } cases[] {
        { "/ab/", // pluginName, settingsVersion and presetsPath take exactly 60 bytes: samplesPath follows on the line
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
          "<ORVANEL_1266053742_Plugin_Settings pluginName=\"Kelvorn\" settingsVersion=\"3\" presetsPath=\"/ab/\" samplesPath=\"/s/\"\r\n"
              + indent + " settingsPath=\"{root}/Orvanel/Settings/\"\r\n"
              + indent + " irFilesPath=\"/i/\"/>\r\n" },
        { "/abc/", // 61 bytes: samplesPath starts the next line
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
          "<ORVANEL_1266053742_Plugin_Settings pluginName=\"Kelvorn\" settingsVersion=\"3\" presetsPath=\"/abc/\"\r\n"
              + indent + " samplesPath=\"/s/\" settingsPath=\"{root}/Orvanel/Settings/\"\r\n"
              + indent + " irFilesPath=\"/i/\"/>\r\n" },
    };

    // Trace for "/ab/": pluginName takes 21 bytes, settingsVersion 20 and presetsPath 19, making
    // 60, so samplesPath (18) stays on the line. At 78 bytes the line breaks. settingsPath then
    // takes 74 bytes with the 40-character root, so irFilesPath starts a third line. With "/abc/"
    // the first line reaches 61 and breaks at once.
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.presetsPath);
        ASSERT_TRUE (root.deleteRecursively() && root.createDirectory());
        const auto file = root.getChildFile (settingsFile);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        // Version 2 makes setUpFolders rewrite the file. settingsPath is missing from the file, so
        // it comes out as the default.
        ASSERT_TRUE (writeBytes (file, currentForm (std::string ("pluginName=\"Kelvorn\" settingsVersion=\"2\" presetsPath=\"")
                                                    + testCase.presetsPath + "\" samplesPath=\"/s/\" irFilesPath=\"/i/\"")));

        PluginSettings settings (root);
        settings.setUpFolders();

        EXPECT_EQ (readBytes (file), withRoot (testCase.expectedFile));
    }
}

// An older-form file that cannot be deleted must not send setUpFolders round again and again.
TEST_F (PluginSettingsTest, UndeletableOlderFormUsesDefaultsAndWritesNothing)
{
    const auto folder = root.getChildFile (settingsFolder);
    const auto file = root.getChildFile (settingsFile);
    const auto older = withRoot (handMadeFile ("1266053742_Plugin_Settings", "pluginName=\"Kelvorn\" settingsVersion=\"1\" presetsPath=\"/p/\""));
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (writeBytes (file, older));
    // With the folder read-only, the file inside cannot be deleted. The access check detects
    // rights that override this, such as a superuser's, and skips the test then.
    ASSERT_TRUE (folder.setReadOnly (true));
    if (access (folder.getFullPathName().toRawUTF8(), W_OK) == 0)
    {
        folder.setReadOnly (false);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    const auto before = snapshot (root);

    PluginSettings settings (root);
    settings.setUpFolders();

    folder.setReadOnly (false);
    expectDefaultPaths (settings);
    expectPaths (settings, withRoot (defaults));
    // Defaults are in use and version 3 is reported, and the unchanged snapshot shows the older
    // file stayed and nothing was written.
    EXPECT_EQ (settings.settingsVersionRead, 3);
    EXPECT_EQ (snapshot (root), before);
}

// An outdated file is rewritten; a rewrite that cannot be completed must leave the old file, whose
// custom paths would otherwise be lost for good. Each case runs in a child process, since past its
// file-size limit a process gets SIGXFSZ, which ends it unless ignored.
TEST_F (PluginSettingsTest, RewriteThatCannotCompleteLeavesTheOldFile)
{
    const auto file = root.getChildFile (settingsFile);
    const auto outdated = withRoot (currentForm ("pluginName=\"Kelvorn\" settingsVersion=\"2\" presetsPath=\"/my/presets/\" "
                                                 "samplesPath=\"/my/samples/\" settingsPath=\"{root}/Orvanel/Settings/\" "
                                                 "irFilesPath=\"/my/irs/\""));
    // This is the byte size the rewrite would produce; any limit below it keeps the write from
    // completing.
    const auto rewrittenSize = settingsFileText (withRoot (Paths { defaults.settings, "/my/presets/", "/my/samples/", "/my/irs/" })).size();

    struct Case { rlim_t room; bool ignoreSignal; };
    // The limits are 0 bytes, 16 bytes, and one byte short of a full rewrite. With the signal
    // ignored the write fails with an error. With the signal at its default, the child must still
    // exit normally for WIFEXITED to pass.
    for (const auto& c : { Case { 0, true }, Case { 16, true }, Case { rewrittenSize - 1, true },
                           Case { 16, false }, Case { rewrittenSize - 1, false } })
    {
        SCOPED_TRACE (std::to_string (c.room) + (c.ignoreSignal ? " bytes, SIGXFSZ ignored" : " bytes, SIGXFSZ at its default"));
        ASSERT_TRUE (root.deleteRecursively() && root.createDirectory());
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (writeBytes (file, outdated));

        const auto child = fork();
        ASSERT_GE (child, 0);
        // The child sets its own file-size limit. It exits with 0 if the paths read from the
        // outdated file stay in use, 1 if they do not, and 3 if the limit cannot be set. _exit
        // skips the test framework's teardown in the copied process.
        if (child == 0)
        {
            std::signal (SIGXFSZ, c.ignoreSignal ? SIG_IGN : SIG_DFL);
            rlimit limit {};
            getrlimit (RLIMIT_FSIZE, &limit);
            limit.rlim_cur = c.room;
            if (setrlimit (RLIMIT_FSIZE, &limit) != 0)
                _exit (3);
            PluginSettings settings (root);
            settings.setUpFolders();
            _exit (settings.presetsPath == "/my/presets/" && settings.irFilesPath == "/my/irs/" ? 0 : 1);
        }

        int status = 0;
        ASSERT_EQ (waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFEXITED (status)) << "ended by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
        EXPECT_EQ (WEXITSTATUS (status), 0) << "the paths read stay in use";
        EXPECT_EQ (readBytes (file), outdated);
        // Exactly one entry, the settings file, remains in the folder: the failed rewrite left no
        // partial or temporary file beside it.
        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file left";
    }

    // With room enough the same file is rewritten.
    PluginSettings settings (root);
    // Back in the parent, with no limit set, the same outdated file is rewritten at its full
    // expected size.
    settings.setUpFolders();
    EXPECT_EQ (readBytes (file).size(), rewrittenSize);
}
} // namespace
