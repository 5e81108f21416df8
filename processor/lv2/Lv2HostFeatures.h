#pragma once

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>

#include <cstdint>
#include <cstring>
#include <vector>

/** The host's feature list as JUCE's LV2 wrapper can read it.

    JUCE 7.0.5 takes the maximum block length only as an atom:Int of 4 bytes (or an atom:Long of 8).
    Audacity 3.2 writes it as an atom:Int of 8 bytes, the size of its own counter, and JUCE then
    refuses to instantiate. The list handed on holds the value as the 4-byte Int JUCE expects, at
    least 1 and at most largestMaxBlockLength; everything else is the host's, untouched. */
class Lv2HostFeatures final
{
public:
    /** The most samples JUCE is prepared for: larger maxima are handed on as this, since JUCE
        allocates its buffers for the whole block up front. It is the largest Audacity sends. */
    static constexpr int64_t largestMaxBlockLength = 1 << 20;

    /** Reads `hostFeatures` (null-terminated); they must outlive this object. */
    explicit Lv2HostFeatures (const LV2_Feature* const* hostFeatures);

    Lv2HostFeatures (const Lv2HostFeatures&) = delete;
    Lv2HostFeatures& operator= (const Lv2HostFeatures&) = delete;

    /** False when the host's maximum block length is below 1 (or not a number): no instance can
        run on that, and JUCE would prepare for it all the same. */
    bool isUsable() const noexcept { return usable; }

    /** The data of the feature named `uri` in a null-terminated list, or null. */
    static const void* findData (const LV2_Feature* const* features, const char* uri) noexcept;

    /** A null-terminated copy of the null-terminated list `features` (which may be null) in which
        every feature named `uri` is what `swap` returns for it. */
    template <typename Swap>
    static std::vector<const LV2_Feature*> copySwapping (const LV2_Feature* const* features, const char* uri, Swap&& swap)
    {
        std::vector<const LV2_Feature*> copy;
        for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
            copy.push_back (std::strcmp ((*feature)->URI, uri) == 0 ? swap (*feature) : *feature);
        copy.push_back (nullptr);
        return copy;
    }

    /** The null-terminated list to hand JUCE's `instantiate`; valid while this object lives. */
    const LV2_Feature* const* get() const noexcept { return features.data(); }

private:
    /** Fills `options` from the host's with the maximum block length rewritten; false when it
        rewrote nothing, and the host's options are then handed on as they are. */
    bool rewriteOptions (const LV2_Feature* const* hostFeatures);

    bool usable = true;
    int32_t maxBlockLength = 0;
    std::vector<LV2_Options_Option> options;
    LV2_Feature optionsFeature {};
    std::vector<const LV2_Feature*> features;
};
