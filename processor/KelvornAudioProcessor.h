#pragma once

#include "CabinetLoader.h"
#include "GuardedValue.h"
#include "ImpulseResponseFile.h"
#include "KelvornInterface.h"
#include "ParameterTable.h"
#include "PluginSettings.h"
#include "QX_NewFloatParameter.h"
#include "ResponseDecoder.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

/** The host-facing plug-in: two amp-model engines (channel 0 or a mono bus, and channel 1), the 18
    parameters that drive them, and the cabinet responses they convolve with.

    The members are public because the editor reads and writes them; they are declared in the
    order that gives the processor its destruction order. */
class KelvornAudioProcessor final : public juce::AudioProcessor
{
public:
    using EngineFactory = std::function<KelvornInterface*()>;

    /** An amp switch position's amplifier mode and cabinet, as normalised AMP and CAB values. */
    struct AmpCab
    {
        float amp;
        float cab;
    };

    /** One position's remembered pair in ampCabMemory. Parameter changes write it on whatever
        thread sets them (the audio thread for some hosts' automation) while state and presets are
        handled on others, so each value is read and written whole. */
    struct RememberedAmpCab
    {
        std::atomic<float> amp { 0.0f };
        std::atomic<float> cab { 0.0f };
    };
    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
                   "parameter changes on the audio thread must take no lock");

    /** The folder tree and the settings file lie under `documentsRoot`; an empty one means the
        system's common documents folder (/opt on Linux), which the plug-in's factory uses. Tests
        and test hosts pass a folder of their own. */
    explicit KelvornAudioProcessor (const juce::File& documentsRoot = {});
    /** Makes both engines with `makeEngine` instead of createEngine (tests observe the engines). */
    explicit KelvornAudioProcessor (EngineFactory makeEngine, const juce::File& documentsRoot = {});
    ~KelvornAudioProcessor() override;

    using juce::AudioProcessor::processBlock;         // double precision stays the framework's
    using juce::AudioProcessor::processBlockBypassed;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Reads the first channel of a user response file (on the caller's thread, which is never
        the audio thread) and has it prepared for both engines, which receive it at a block
        boundary. Does not touch CAB or the cabinet switch. False when the file is refused (missing,
        a folder, not a regular file, not a readable WAV, AIFF or FLAC file, samples that are not
        finite or far too loud): then nothing changes, and `whyNot`, when given, receives a sentence
        for the user saying why. */
    bool loadImpulseResponse (const juce::File& file, juce::String* whyNot = nullptr);

    /** userIrPath, copied under the response lock: a load on another thread writes it. */
    juce::String getUserIrPath() const;

    /** Asks for the response of cabinet choice 0..6 to be read and prepared away from the calling
        thread: allocates nothing and takes no lock, so parameter changes on the audio thread may
        call it. */
    void requestCabinet (int choice) noexcept;

    /** Waits until every cabinet response asked for so far is prepared and hands it to both
        engines under the callback lock. Preparation, offline rendering and tests use it; block
        processing does the same for the first block and while the host renders offline. */
    void waitForCabinet();

    /** setParameter on leftEngine, then on rightEngine. */
    void setEngineInput (int index, double value);

    /** 0 when AMPT is at most 0.001, 1 when it is exactly 0.5, else 2. */
    int getAmpSwitchPosition() const;

    /** All three positions of ampCabMemory, each value read whole. */
    std::array<AmpCab, 3> getAmpCabMemory() const;
    /** Writes all three positions of ampCabMemory, each value whole. */
    void setAmpCabMemory (const std::array<AmpCab, 3>& pairs);

    /** Sets the preset record's 29 attributes, in order, on `record` (the caller gives it its tag).
        Reads state only. */
    void writePresetXml (juce::XmlElement& record) const;

    /** Applies a preset record: name, parameters, the user's response file, the amp switch's
        memory, then the amp switch once more so that AMP and CAB follow that memory. A record with
        another tag only marks that a state arrived (before the first preparation or not). */
    void applyPresetXml (const juce::XmlElement& record);

    /** Applies the preset file when it parses to a record with the preset tag; else nothing, and
        false. */
    bool loadPresetFile (const juce::File& file);

    /** Writes the current state as a preset file (declaration, empty line, the record wrapped
        after 60 characters, CR LF) through a temporary file beside it. False when it failed. */
    bool writePresetFile (const juce::File& file) const;

    /** The rates prepareToPlay accepts; any other (0, negative, NaN, infinite, absurd) is refused
        and the engines keep theirs. */
    static constexpr double minSampleRate = ResponseDecoder::minSampleRate;
    static constexpr double maxSampleRate = ResponseDecoder::maxSampleRate;
    static bool isUsableSampleRate (double sampleRate);

    static constexpr std::array<AmpCab, 3> ampCabDefaults { {
        { 1.0f, 4.0f / 7.0f },  // SVT mode, 8x10 Boogie
        { 0.75f, 3.0f / 7.0f }, // tube, 4x10
        { 0.5f, 0.0f },         // solid state, 1x12
    } };

    /** Held by every whole operation on the preset record (writePresetXml, applyPresetXml and so
        the state and preset-file operations) and by each access to the record's strings below:
        hosts save and restore state on threads of their own while the editor loads presets.
        Never taken on the audio thread's path. */
    juce::CriticalSection recordLock;

    std::atomic<float> currentPresetIndex { 0.0f };
    std::atomic<bool> awaitingFirstPrepare { true };
    std::atomic<bool> stateLoadedBeforePrepare { false }; // the last record applied arrived before the first preparation
    GuardedValue<juce::String> presetName { recordLock };
    std::array<QX_NewFloatParameter*, numParameters> parameters {}; // owned by the base
    PluginSettings pluginSettings;
    std::atomic<bool> presetModified { false };
    GuardedValue<juce::String> currentPresetFile { recordLock };
    GuardedValue<juce::String> initPresetPath { recordLock };
    double currentSampleRate = 0.0;
    DspVersion dspVersion { 0, 0, 0 };
    std::unique_ptr<KelvornInterface> leftEngine;
    std::unique_ptr<KelvornInterface> rightEngine;
    // The response members are written under responseLock (by loads and by the cabinet worker);
    // other threads read them under it.
    juce::CriticalSection responseLock;
    juce::String irName;
    int irLength = 0;
    double irSampleRate = 0.0;
    bool irLoaded = false;
    juce::String userIrPath;
    juce::AudioBuffer<float> irBuffer;
    std::array<RememberedAmpCab, 3> ampCabMemory {};

    // Set by CAB changes, cleared by the next block, which sets the engines' cabinet switch once
    // more from CAB: two changes on different threads cannot leave it at the older one.
    std::atomic<bool> cabinetSwitchChanged { false };

private:
    /** Reads a response file outside any lock and, when it reads, sets the response members under
        responseLock and gives the samples to `deliver` there; else says why in `whyNot`. */
    bool readImpulseResponseFile (const juce::File& file, juce::String* whyNot, const std::function<void (const float*, int, double)>& deliver);
    /** The cabinet worker's reading of choice 0..6 (a built-in response, or the user's file). */
    bool readCabinetChoice (int choice, PreparedCabinet& response);
    /** What CAB's current value loads: 0..5 a built-in response, 6 the user's file, -1 nothing. */
    int cabinetChoiceToLoad() const;
    void updateCabinetSwitch();
    void setEnginesSampleRate (double sampleRate);

    ImpulseResponseFile userResponseFile; // the user's file, decoded once per content
    std::unique_ptr<CabinetLoader> cabinetLoader;
    std::atomic<bool> firstBlockAfterPreparation { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvornAudioProcessor)
};
