/*
 * Renders the plug-in editor to a PNG without a host. snapshotEditor checks every input file and
 * the output folder before it starts the GUI runtime. It then builds a processor from those
 * inputs, opens its editor, runs one refresh by hand and captures the editor at scale 1, so the
 * image's pixel size equals the editor's bounds. writePng stores the image through a temporary
 * file.
 */
#include "EditorSnapshot.h"

#include "AudioFiles.h"
#include "KelvornAudioProcessor.h"
#include "KelvornAudioProcessorEditor.h"
#include "PluginRender.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
std::optional<std::string> writePng (const juce::Image& image, const juce::File& target)
{
    // Through a temporary file, so a failed run leaves no partial picture.
    const auto temporary = target.getSiblingFile (target.getFileName() + ".partial");
    bool written = false;
    {
        juce::FileOutputStream stream (temporary);
        // FileOutputStream appends to an existing file, so a .partial left by an earlier run is
        // rewound and truncated first.
        if (stream.openedOk() && stream.setPosition (0) && stream.truncate().wasOk())
            written = juce::PNGImageFormat().writeImageToStream (image, stream) && stream.getStatus().wasOk();
    }
    if (! written || ! temporary.moveFileTo (target))
    {
        temporary.deleteFile();
        return "cannot write '" + target.getFullPathName().toStdString() + "'";
    }
    return std::nullopt;
}
} // namespace

std::optional<std::string> snapshotEditor (const RenderOptions& options)
{
    PluginInputs inputs;
    if (auto error = checkPluginInputs (options, inputs))
        return error;

    const auto target = fileFromArgument (options.outputPath);
    if (! target.getParentDirectory().isDirectory())
        return "cannot write '" + options.outputPath + "': no such folder";

    // Components need the message manager, and this object sets it up for the rest of the
    // function.
    const juce::ScopedJuceInitialiser_GUI gui;
    // The processor and editor live in the inner block, with the editor destroyed before its
    // processor, so both are gone before the file is written.
    juce::Image picture;
    {
        KelvornAudioProcessor processor (inputs.documents);
        restorePluginInputs (processor, inputs);
        if (auto error = applyParameterValues (processor, options))
            return error;

        const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        // The editor's first refresh, which its timer would make 50 ms after it opens.
        if (auto* kelvornEditor = dynamic_cast<KelvornAudioProcessorEditor*> (editor.get()))
            kelvornEditor->timerCallback();

        picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }
    return writePng (picture, target);
}
