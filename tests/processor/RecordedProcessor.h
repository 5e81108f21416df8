#pragma once

#include "KelvornAudioProcessor.h"
#include "RecordingEngine.h"
#include "TestFiles.h"

#include <memory>
#include <vector>

/** A processor whose two engines record every call (and, if asked, pass them on to real engines).
    Its documents folder is `documentsRoot`, or else a temporary folder of its own: never the
    system's. */
struct RecordedProcessor
{
    explicit RecordedProcessor (bool withRealEngines = false, DspVersion leftVersion = { 1, 0, 4 },
                                DspVersion rightVersion = { 1, 0, 4 }, const juce::File& documentsRoot = {})
    {
        processor = std::make_unique<KelvornAudioProcessor> ([=]() -> KelvornInterface*
        {
            const int number = static_cast<int> (engines.size());
            auto* engine = new RecordingEngine (log, number, withRealEngines ? createEngine() : nullptr,
                                                number == 0 ? leftVersion : rightVersion);
            engines.push_back (engine);
            return engine;
        }, documentsRoot != juce::File() ? documentsRoot : documents.get());
        log.watchedLock = &processor->getCallbackLock();
    }

    /** A processor of recording engines whose documents folder is `documentsRoot`. */
    static std::unique_ptr<RecordedProcessor> withDocuments (const juce::File& documentsRoot)
    {
        return std::make_unique<RecordedProcessor> (false, DspVersion { 1, 0, 4 }, DspVersion { 1, 0, 4 }, documentsRoot);
    }

    RecordingEngine& left() { return *engines.at (0); }
    RecordingEngine& right() { return *engines.at (1); }
    KelvornAudioProcessor& operator*() { return *processor; }
    KelvornAudioProcessor* operator->() { return processor.get(); }

    void setLayout (const juce::AudioChannelSet& channels)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (channels);
        layout.outputBuses.add (channels);
        processor->setBusesLayout (layout);
    }

    /** Sets the parameter with this ID as a host does. */
    void set (int index, float value) { processor->parameters[static_cast<size_t> (index)]->setValueNotifyingHost (value); }
    float get (int index) const { return processor->parameters[static_cast<size_t> (index)]->getValue(); }

    TemporaryFolder documents; // before the processor, which may read it while it is constructed
    EngineLog log;
    std::vector<RecordingEngine*> engines; // owned by the processor
    std::unique_ptr<KelvornAudioProcessor> processor;
};
