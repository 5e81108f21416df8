#pragma once

#include "KelvornAudioProcessor.h"
#include "RecordingEngine.h"

#include <memory>
#include <vector>

/** A processor whose two engines record every call (and, if asked, pass them on to real engines). */
struct RecordedProcessor
{
    explicit RecordedProcessor (bool withRealEngines = false, DspVersion leftVersion = { 1, 0, 4 },
                                DspVersion rightVersion = { 1, 0, 4 })
    {
        processor = std::make_unique<KelvornAudioProcessor> ([=]() -> KelvornInterface*
        {
            const int number = static_cast<int> (engines.size());
            auto* engine = new RecordingEngine (log, number, withRealEngines ? createEngine() : nullptr,
                                                number == 0 ? leftVersion : rightVersion);
            engines.push_back (engine);
            return engine;
        });
        log.watchedLock = &processor->getCallbackLock();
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

    EngineLog log;
    std::vector<RecordingEngine*> engines; // owned by the processor
    std::unique_ptr<KelvornAudioProcessor> processor;
};
