#pragma once

#include "BuiltInCabinets.h"
#include "KelvornAudioProcessor.h"
#include "PreparedCabinet.h"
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

    /** Lets the cabinet worker finish and the engines receive what it prepared. */
    void settle() { processor->waitForCabinet(); }

    /** Sets the parameter with this ID as a host does. */
    void set (int index, float value) { processor->parameters[static_cast<size_t> (index)]->setValueNotifyingHost (value); }
    float get (int index) const { return processor->parameters[static_cast<size_t> (index)]->getValue(); }

    /** Built-in response `choice` as a WAV reader gives it, read here independently of the
        processor; `kept` cuts it to the samples an engine keeps, which an installed response carries. */
    static std::vector<float> builtInSamples (int choice, bool kept = false)
    {
        const auto& cabinet = builtInCabinetIRs()[static_cast<size_t> (choice)];
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (cabinet.data, cabinet.size, true), true));
        juce::AudioBuffer<float> buffer (1, static_cast<int> (reader->lengthInSamples));
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
        const int n = kept ? std::min (buffer.getNumSamples(), PreparedCabinet::maxResponseSamples) : buffer.getNumSamples();
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + n };
    }

    TemporaryFolder documents; // before the processor, which may read it while it is constructed
    EngineLog log;
    std::vector<RecordingEngine*> engines; // owned by the processor
    std::unique_ptr<KelvornAudioProcessor> processor;
};
