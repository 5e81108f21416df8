// Files other local users may plant in the shared folder tree: only regular files are read, and
// nothing waits on a named pipe or reads a device.
#include "PresetTestSupport.h"
#include "RecordedProcessor.h"
#include "RegularFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Creates the parent folder first, since mkfifo makes no directories; true only when mkfifo
// succeeded, so a path that already exists makes the caller's assertion fail.
bool makePipe (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

/** Runs `action` on a thread and fails when it has not returned within seconds. A reader blocked
    on `pipe` is then released by opening the pipe's other end, so the test ends either way. */
void expectReturnsWithoutWaiting (const juce::File& pipe, const std::function<void()>& action)
{
    // The future from std::async blocks in its destructor until `action` returns, so a stuck
    // reader must be released below before this function can return.
    auto done = std::async (std::launch::async, action);
    if (done.wait_for (std::chrono::seconds (10)) == std::future_status::ready)
        return;

    ADD_FAILURE() << "blocked on " << pipe.getFullPathName();
    // Every 50 ms, open the write end without blocking: this succeeds only once a reader holds the
    // pipe open, and closing it at once gives that reader end-of-file, so a blocked open or read
    // returns and the test finishes.
    while (done.wait_for (std::chrono::milliseconds (50)) != std::future_status::ready)
    {
        const int writer = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close (writer);
    }
}

// Names the preset "init" and sets Gain to 0.9, both away from the defaults, so the second test
// can tell whether the start-up preset was applied.
const std::string presetText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Kelvorn_Preset presetName=\"init\" Gain=\"0.9\"/>\r\n";
} // namespace

TEST (RegularFile, OpensRegularFilesOnly)
{
    TemporaryFolder folder;
    const auto regular = folder.file ("regular");
    ASSERT_TRUE (regular.replaceWithText ("bytes"));
    const auto empty = folder.file ("empty");
    ASSERT_TRUE (empty.create().wasOk());
    const auto pipe = folder.file ("pipe");
    ASSERT_TRUE (makePipe (pipe));
    const auto linkToRegular = folder.file ("link to regular");
    ASSERT_TRUE (regular.createSymbolicLink (linkToRegular, true));
    const auto linkToPipe = folder.file ("link to pipe");
    ASSERT_TRUE (pipe.createSymbolicLink (linkToPipe, true));

    struct Case
    {
        const char* name;
        juce::File file;
        const char* content; // null: not opened
    };
    // A null `content` means openForReading must return null; /dev/zero stands for devices that
    // never run out of bytes.
    const Case cases[] = {
        { "regular file", regular, "bytes" },
        { "empty regular file", empty, "" },
        { "link to a regular file", linkToRegular, "bytes" },
        { "named pipe", pipe, nullptr },
        { "link to a named pipe", linkToPipe, nullptr },
        { "folder", folder.get(), nullptr },
        { "missing file", folder.file ("missing"), nullptr },
        { "device", juce::File ("/dev/zero"), nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case runs under the time limit because opening a named pipe for reading waits for a
        // writer.
        expectReturnsWithoutWaiting (c.file, [&c]
        {
            const auto stream = RegularFile::openForReading (c.file);
            if (c.content == nullptr)
            {
                EXPECT_EQ (stream, nullptr);
                return;
            }
            ASSERT_NE (stream, nullptr);
            // The length is checked before reading and exhaustion after it, so the stream reports
            // exactly the file's bytes, with an empty file giving 0 and "".
            EXPECT_EQ (stream->getTotalLength(), static_cast<juce::int64> (std::strlen (c.content)));
            EXPECT_EQ (stream->readEntireStreamAsString(), c.content);
            EXPECT_TRUE (stream->isExhausted());
        });
    }
}

TEST (RegularFile, PipesPlantedInTheTreeNeitherBlockNorApply)
{
    const juce::String settingsFile = "Orvanel/Settings/Kelvorn.ovs";
    const juce::String startUpPreset = "Orvanel/Presets/Kelvorn/Bank/00 - INIT.ovpreset";

    for (const auto& planted : { settingsFile, startUpPreset })
    {
        SCOPED_TRACE (planted);
        DocumentsTree documents;
        documents.settings().createDirectory();
        // When the settings file is the pipe, a real start-up preset is written, showing that it
        // still applies; when the preset is the pipe, nothing applies, leaving the name "" and
        // gain 0.5.
        if (planted != startUpPreset)
            documents.write (startUpPreset, presetText);
        const auto pipe = documents.root.get().getChildFile (planted);
        ASSERT_TRUE (makePipe (pipe));

        expectReturnsWithoutWaiting (pipe, [&]
        {
            auto recorded = RecordedProcessor::withDocuments (documents.root.get());
            const bool presetIsThePipe = planted == startUpPreset;
            EXPECT_EQ ((*recorded)->presetName, presetIsThePipe ? "" : "init");
            EXPECT_EQ (recorded->get (ParameterIndex::gain), presetIsThePipe ? 0.5f : 0.9f);
            EXPECT_EQ ((*recorded)->pluginSettings.presetsPath, documents.presets().getFullPathName() + "/");
        });

        struct stat status {};
        // lstat does not follow links, so this sees the planted entry itself and shows it is still
        // a FIFO.
        ASSERT_EQ (::lstat (pipe.getFullPathName().toRawUTF8(), &status), 0);
        EXPECT_TRUE (S_ISFIFO (status.st_mode)) << "left where it was, not replaced";
    }

    // A preset chosen by name, as the preset bar loads one.
    DocumentsTree documents;
    const auto pipe = documents.presets().getChildFile ("Bank/pipe.ovpreset");
    ASSERT_TRUE (makePipe (pipe));
    RecordedProcessor recorded;
    // Snapshot before and compare after, so loading a preset that is a pipe changes nothing.
    const auto before = ProcessorSnapshot::of (*recorded);
    expectReturnsWithoutWaiting (pipe, [&] { recorded->loadPresetFile (pipe); });
    EXPECT_TRUE (ProcessorSnapshot::of (*recorded) == before);
}
