// The LV2 binary driven through its C interface as real hosts drive it: the options lists they
// build at instantiation, and the patch messages they exchange on the control ports. Runs in the
// hosting program, with its private /opt.
#include "ExpectedParameters.h"

#include <juce_audio_processors/juce_audio_processors.h> // the LV2 headers below come with its SDK

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// Loads the bundle's binary once per process, because the pointer is a function-local static, and
// asks its entry point for index 0, the first plug-in it exports. RTLD_NOW makes unresolved
// symbols fail at dlopen rather than later. If dlopen fails, the static keeps nullptr and every
// later call returns nullptr without retrying.
const LV2_Descriptor* kelvornDescriptor()
{
    static void* const library = dlopen (KELVORN_LV2_BUNDLE "/libKelvorn.so", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
    return entry != nullptr ? entry (0) : nullptr;
}

/** The host's URI map. */
class UridMap
{
public:
    // Searches linearly and hands out URIDs as index plus one, so 0 is never given to a URI. For
    // example, the first new URI gets 1 and the second gets 2, and mapping the first again returns
    // 1.
    LV2_URID map (const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID> (i + 1);
        uris.emplace_back (uri);
        return static_cast<LV2_URID> (uris.size());
    }

    // URID 0 or an unknown URID gives an empty string, so run() would file such a value under the
    // key "".
    std::string unmap (LV2_URID urid) const { return urid >= 1 && urid <= uris.size() ? uris[urid - 1] : std::string(); }

    // The handle is this object's address, so the map must not be moved or destroyed while any
    // instance built on it is alive.
    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };

private:
    std::vector<std::string> uris;
};

/** How a host writes the maximum block length into its options list. */
enum class BlockLength
{
    int32,         // jalv, Ardour, Carla: an atom:Int of 4 bytes
    intOf8Bytes,   // Audacity 3.2: an atom:Int holding its size_t, 8 bytes
    long64,        // an atom:Long of 8 bytes
    double64,      // an atom:Double
    // Leaves maxBlockLength out of the options list entirely; the other block lengths are still
    // written.
    missing,
};

constexpr int64_t hostBlockLength = 4096;
constexpr double sampleRate = 48000.0;
// The size in bytes of each atom port buffer. The input and output vectors hold it as 2048
// uint64_t words.
constexpr uint32_t controlPortCapacity = 16384;

/** A host's instance of the plug-in, with the ports connected as real hosts connect them. */
class HostedInstance
{
public:
    // Builds the options list, instantiates, connects all six ports and activates. If the binary
    // or instantiate fails, it stops early with handle null, so exists() is false and the forge is
    // never initialised; run() must then not be called.
    HostedInstance (UridMap& uridMap, BlockLength form, double maxBlockLength = hostBlockLength, uint32_t outputBytes = controlPortCapacity)
        : urids (uridMap), outputCapacity (outputBytes)
    {
        // As Audacity 3.2 builds its list: sequence size, the three block lengths, sample rate.
        const auto intType = urids.map (LV2_ATOM__Int);
        // intOf8Bytes keeps the atom:Int type but gives it 8 bytes, so only int32 writes a 4-byte
        // value.
        const auto blockLengthType = urids.map (form == BlockLength::long64 ? LV2_ATOM__Long : form == BlockLength::double64 ? LV2_ATOM__Double : LV2_ATOM__Int);
        const auto blockLengthSize = static_cast<uint32_t> (form == BlockLength::int32 ? 4 : 8);
        constexpr size_t minimum = 0, maximum = 1;
        // Writes the minimum (1) and the maximum into raw bytes in the chosen form; intOf8Bytes
        // and long64 both store an int64_t. The int32 form fills only the first 4 of the 8 bytes.
        for (const auto& [which, value] : { std::pair { minimum, 1.0 }, std::pair { maximum, maxBlockLength } })
        {
            if (form == BlockLength::int32)
                store (blockLengths[which], static_cast<int32_t> (value));
            else if (form == BlockLength::double64)
                store (blockLengths[which], value);
            else
                store (blockLengths[which], static_cast<int64_t> (value));
        }
        const auto blockLength = [&] (size_t which) { return static_cast<const void*> (blockLengths[which]); };

        // The sequence size is always a 4-byte atom:Int, whatever form the block lengths take.
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__sequenceSize), sizeof (sequenceSize), intType, &sequenceSize });
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), blockLengthSize, blockLengthType, blockLength (minimum) });
        // For the missing form, nominalBlockLength below still points at the maximum bytes, which
        // the test fills from a value of 0.
        if (form != BlockLength::missing)
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), blockLengthSize, blockLengthType, blockLength (maximum) });
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__nominalBlockLength), blockLengthSize, blockLengthType, blockLength (maximum) });
        // Sample rate goes under the parameters URI as a 4-byte float.
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.map ("http://lv2plug.in/ns/ext/parameters#sampleRate"), sizeof (float), urids.map (LV2_ATOM__Float), &rate });
        // An all-zero entry terminates the options list.
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
        // Taken only after the last push_back, because a push_back that reallocates would leave
        // the pointer dangling.
        optionsFeature.data = options.data();

        const LV2_Feature* features[] = { &mapFeature, &boundedFeature, &optionsFeature, nullptr };
        descriptor = kelvornDescriptor();
        if (descriptor == nullptr)
            return;
        // The bundle path passed here ends in a slash.
        handle = descriptor->instantiate (descriptor, sampleRate, KELVORN_LV2_BUNDLE "/", features);
        if (handle == nullptr)
            return;

        // Every channel holds hostBlockLength (4096) samples, so run() must never be asked for
        // more.
        for (auto& channel : audio)
            channel.assign (static_cast<size_t> (hostBlockLength), 0.0f);
        // Ports 0 and 1 are the inputs that run() fills, and ports 2 and 3 are the outputs read by
        // outputChannel(). Port 4 is the atom input and port 5 the atom output.
        for (uint32_t port = 0; port < 4; ++port)
            descriptor->connect_port (handle, port, audio[port].data());
        descriptor->connect_port (handle, 4, input.data());
        descriptor->connect_port (handle, 5, output.data());
        descriptor->activate (handle);
        // The forge needs the URID map to look up atom types, and it is set up only once
        // instantiation has succeeded.
        lv2_atom_forge_init (&forge, &urids.feature);
    }

    ~HostedInstance()
    {
        // Deactivate must come before cleanup, and both only for an instance that was created.
        if (handle != nullptr)
        {
            descriptor->deactivate (handle);
            descriptor->cleanup (handle);
        }
    }

    bool exists() const { return handle != nullptr; }

    /** Runs one block of a 55 Hz sine after the given host messages; returns the plug-in's patch:Set
        values, property URI to value, in the order sent (a later value replaces an earlier one). */
    std::map<std::string, float> run (const std::vector<std::pair<std::string, float>>& sets = {},
                                      const std::vector<const char*>& gets = {}, int64_t samples = 512)
    {
        // Each call restarts the sine at phase 0. At i = 0 the sample is 0, so identical calls
        // feed identical audio.
        for (int64_t i = 0; i < samples; ++i)
            audio[0][static_cast<size_t> (i)] = audio[1][static_cast<size_t> (i)] = 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 55.0f * static_cast<float> (i) / 48000.0f);

        // The forge may use the whole 16384-byte input buffer, and each call rewrites it from the
        // start.
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.data()), input.size() * sizeof (input[0]));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        // Each set becomes a patch:Set object at frame 0 carrying a URID property and a float
        // value.
        for (const auto& [property, value] : sets)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, urids.map ((uri (property)).c_str()));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }
        // Gets are written after all sets in the same sequence, so a Get sees a value set in the
        // same block. A null entry writes a patch:Get without a property, which the tests use to
        // ask for every value.
        for (const auto* property : gets)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Get));
            if (property != nullptr)
            {
                lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
                lv2_atom_forge_urid (&forge, urids.map (uri (property).c_str()));
            }
            lv2_atom_forge_pop (&forge, &object);
        }
        // Closing the outer frame fixes the sequence's total size.
        lv2_atom_forge_pop (&forge, &sequence);

        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (output.data());
        // Marks the output as an empty Chunk whose size is the room available. outputCapacity can
        // be smaller than the buffer, to mimic a host with less space.
        out->atom.type = urids.map (LV2_ATOM__Chunk);
        out->atom.size = outputCapacity;

        descriptor->run (handle, static_cast<uint32_t> (samples));

        std::map<std::string, float> values;
        // If the plug-in did not rewrite the header as a Sequence, nothing counts as sent.
        if (out->atom.type != urids.map (LV2_ATOM__Sequence))
            return values;
        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            if (event->body.type != urids.map (LV2_ATOM__Object))
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property, urids.map (LV2_PATCH__value), &value, 0);
            // Only patch:Set objects with a URID property and a Float value are collected. For a
            // repeated property, the later event's value overwrites the earlier one in the map.
            if (object->body.otype == urids.map (LV2_PATCH__Set) && property != nullptr && value != nullptr
                && property->type == urids.map (LV2_ATOM__URID) && value->type == urids.map (LV2_ATOM__Float))
                values[urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body)] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        }
        return values;
    }

    // Channel 0 or 1 maps to audio port 2 or 3. The whole 4096-sample vector is returned,
    // including samples beyond the last block run.
    const std::vector<float>& outputChannel (size_t channel) const { return audio[2 + channel]; }

    /** The plug-in's state as the host stores it: key to type and bytes. */
    using State = std::map<LV2_URID, std::pair<LV2_URID, std::vector<char>>>;

    // Collects every stored key through the callback into a map keyed by URID, where a repeated
    // key overwrites. A non-success status is reported as a non-fatal test failure.
    State save()
    {
        State state;
        // Has no captures, so it converts to the C store-function pointer; the target handle is
        // the State passed below.
        const auto store = [] (LV2_State_Handle target, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t) {
            const auto* bytes = static_cast<const char*> (value);
            (*static_cast<State*> (target))[key] = { type, std::vector<char> (bytes, bytes + size) };
            return LV2_STATE_SUCCESS;
        };
        EXPECT_EQ (stateInterface()->save (handle, store, &state, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr), LV2_STATE_SUCCESS);
        return state;
    }

    void restore (const State& state)
    {
        // Returns a pointer into the State's own bytes, valid while that State lives, or nullptr
        // for an absent key. Every value is reported as POD and portable.
        const auto retrieve = [] (LV2_State_Handle source, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
            const auto& stored = *static_cast<const State*> (source);
            const auto found = stored.find (key);
            if (found == stored.end())
                return nullptr;
            *size = found->second.second.size();
            *type = found->second.first;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return found->second.second.data();
        };
        // The const_cast only fits the void* handle type; the callback reads the State and never
        // writes it.
        EXPECT_EQ (stateInterface()->restore (handle, retrieve, const_cast<State*> (&state), 0, nullptr), LV2_STATE_SUCCESS);
    }

    const LV2_State_Interface* stateInterface() const
    {
        // Asks the plug-in for its state extension on every call rather than caching it.
        return static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
    }

    // The macro and ":" are joined as literals, so "GAIN" becomes the plug-in URI followed by
    // ":GAIN".
    static std::string uri (const std::string& id) { return KELVORN_LV2_URI ":" + id; }

private:
    UridMap& urids;
    uint32_t outputCapacity;
    int32_t sequenceSize = 8192;
    // Aligned to 8 so an 8-byte Long or Double can be read in place.
    alignas (8) unsigned char blockLengths[2][8] {}; // minimum, maximum

    template <typename Value>
    static void store (unsigned char* bytes, Value value) { std::memcpy (bytes, &value, sizeof value); }
    float rate = static_cast<float> (sampleRate);
    std::vector<LV2_Options_Option> options;
    // urids is declared before this member, so the reference is already bound when it is used
    // here.
    LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    std::vector<float> audio[4];
    // uint64_t elements give the 8-byte alignment that atom buffers need.
    std::vector<uint64_t> input = std::vector<uint64_t> (controlPortCapacity / 8);
    std::vector<uint64_t> output = std::vector<uint64_t> (controlPortCapacity / 8);
    LV2_Atom_Forge forge {};
};
} // namespace

namespace
{
/** Every parameter's URI with its default value, or with the changes given. */
std::map<std::string, float> valuesWith (const std::map<std::string, float>& changes = {})
{
    // Every expected parameter starts at its normalised default under its full URI. Each change
    // then overwrites its entry, or adds one for an id not in the list.
    std::map<std::string, float> values;
    for (const auto& parameter : expectedParameters)
        values[HostedInstance::uri (parameter.id)] = parameter.normalisedDefault;
    for (const auto& [id, value] : changes)
        values[HostedInstance::uri (id)] = value;
    return values;
}
} // namespace

// Each case builds an instance with one block-length form. Instances that must exist are checked
// to process a full 4096-sample block with output identical to an int32 reference; for the others,
// instantiation must fail.
TEST (Lv2Entry, InstantiatesWithTheMaximumBlockLengthInEveryFormHostsWrite)
{
    struct Case
    {
        const char* form;
        BlockLength blockLength;
        double value;
        bool instantiates;
    };
    const Case cases[] = {
        { "atom:Int of 4 bytes, as jalv and Ardour write it", BlockLength::int32, hostBlockLength, true },
        { "atom:Int of 8 bytes, as Audacity 3.2 writes it", BlockLength::intOf8Bytes, hostBlockLength, true },
        { "Audacity's default of 2^20 samples", BlockLength::intOf8Bytes, 1 << 20, true },
        { "atom:Long", BlockLength::long64, hostBlockLength, true },
        { "atom:Double", BlockLength::double64, hostBlockLength, true },
        { "more than a block can hold in memory", BlockLength::long64, 0x1p40, true },
        { "none", BlockLength::missing, 0, false },
        { "zero", BlockLength::intOf8Bytes, 0, false },
        { "negative", BlockLength::long64, -1, false },
        { "below one sample", BlockLength::double64, 0.5, false },
        { "not a number", BlockLength::double64, std::nan (""), false },
    };

    UridMap urids;
    HostedInstance reference (urids, BlockLength::int32);
    ASSERT_TRUE (reference.exists());
    reference.run ({}, {}, hostBlockLength);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.form);
        HostedInstance instance (urids, c.blockLength, c.value);
        // ASSERT ends the whole test at the first case whose instantiation differs from what is
        // expected.
        ASSERT_EQ (instance.exists(), c.instantiates);
        if (! c.instantiates)
            continue;
        instance.run ({}, {}, hostBlockLength);
        for (size_t channel = 0; channel < 2; ++channel)
            EXPECT_EQ (instance.outputChannel (channel), reference.outputChannel (channel)) << "channel " << channel;
    }
}

TEST (Lv2Entry, AnnouncesEveryValueOnceAfterInstantiation)
{
    UridMap urids;
    HostedInstance instance (urids, BlockLength::intOf8Bytes);
    ASSERT_TRUE (instance.exists());
    // The first block announces every parameter at its default, and the second announces nothing,
    // so the announcement happens exactly once.
    EXPECT_EQ (instance.run(), valuesWith());
    EXPECT_EQ (instance.run(), (std::map<std::string, float> {}));
}

TEST (Lv2Entry, AnswersARequestForOneValueOrForAll)
{
    UridMap urids;
    HostedInstance instance (urids, BlockLength::int32);
    ASSERT_TRUE (instance.exists());
    // Drains the initial announcement so later results hold only answers.
    instance.run();

    // The Set and the Get travel in the same block, and the answer carries the new 0.25.
    EXPECT_EQ (instance.run ({ { "GAIN", 0.25f } }, { "GAIN" }), (std::map<std::string, float> { { HostedInstance::uri ("GAIN"), 0.25f } }));
    EXPECT_EQ (instance.run ({}, { "BLENDL", "ENABLE" }),
               (std::map<std::string, float> { { HostedInstance::uri ("BLENDL"), 1.0f }, { HostedInstance::uri ("ENABLE"), 1.0f } }));
    // A Get without a property returns every value, including the earlier change to GAIN.
    EXPECT_EQ (instance.run ({}, { nullptr }), valuesWith ({ { "GAIN", 0.25f } }));
    // An unknown property gets no answer at all.
    EXPECT_EQ (instance.run ({}, { "NOSUCH" }), (std::map<std::string, float> {}));
}

TEST (Lv2Entry, AnnouncesEveryValueAfterAStateRestore)
{
    UridMap urids;
    HostedInstance saved (urids, BlockLength::int32);
    HostedInstance restored (urids, BlockLength::int32);
    ASSERT_TRUE (saved.exists() && restored.exists());

    saved.run ({ { "GAIN", 0.25f }, { "TREBLE", 0.75f }, { "BLENDL", 0.5f } });
    // Draining the restored instance's own first announcement ensures the next result comes from
    // the restore.
    restored.run();
    restored.restore (saved.save());
    EXPECT_EQ (restored.run(), valuesWith ({ { "GAIN", 0.25f }, { "TREBLE", 0.75f }, { "BLENDL", 0.5f } }));
}

TEST (Lv2Entry, ValuesThatDoNotFitTheHostsBufferFollowInTheNextRuns)
{
    UridMap urids;
    // 512 bytes hold only a few patch:Set events per block.
    HostedInstance instance (urids, BlockLength::int32, hostBlockLength, 512); // room for a few messages
    ASSERT_TRUE (instance.exists());

    std::map<std::string, float> heard;
    const auto first = instance.run();
    // The first block must leave some values unsent, and insert keeps the first value heard for
    // each key.
    EXPECT_LT (first.size(), std::size (expectedParameters));
    heard.insert (first.begin(), first.end());
    for (int run = 0; run < 8; ++run)
    {
        const auto next = instance.run();
        heard.insert (next.begin(), next.end());
    }
    // Within nine blocks in all, every value must have arrived at its default.
    EXPECT_EQ (heard, valuesWith());
}
