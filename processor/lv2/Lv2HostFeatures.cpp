/*
 * Gives JUCE a copy of the host's feature list in which the options feature is replaced by a
 * rewritten copy of the host's options. In that copy the first maxBlockLength option becomes a
 * 4-byte atom:Int, capped at largestMaxBlockLength. The copied options, the new value and the
 * replacement feature are members, so the list from the constructor points into this object and
 * must not outlive it. A maximum below one marks the host unusable.
 */
#include "Lv2HostFeatures.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace
{
/** An option's numeric value, read in the byte size the host gave it, for every numeric type JUCE
    accepts: atom:Int and atom:Long of 4 or 8 bytes, atom:Bool, atom:Float, atom:Double. */
std::optional<double> readNumber (const LV2_Options_Option& option, const LV2_URID_Map& map)
{
    // A type matches only with the byte size it is paired with, so an atom:Long of 4 bytes is read
    // as int32_t.
    const auto is = [&] (const char* type, size_t size) { return option.type == map.map (map.handle, type) && option.size == size; };
    // memcpy copies only the bytes of the chosen type, whatever the alignment of the host's
    // buffer.
    const auto read = [&] (auto value) {
        std::memcpy (&value, option.value, sizeof value);
        return static_cast<double> (value);
    };
    if (option.value == nullptr)
        return std::nullopt;
    if (is (LV2_ATOM__Int, 4) || is (LV2_ATOM__Long, 4) || is (LV2_ATOM__Bool, 4))
        return read (int32_t {});
    if (is (LV2_ATOM__Int, 8) || is (LV2_ATOM__Long, 8))
        return read (int64_t {});
    if (is (LV2_ATOM__Float, 4))
        return read (float {});
    if (is (LV2_ATOM__Double, 8))
        return read (double {});
    return std::nullopt;
}
} // namespace

const void* Lv2HostFeatures::findData (const LV2_Feature* const* features, const char* uri) noexcept
{
    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, uri) == 0)
            return (*feature)->data;
    return nullptr;
}

Lv2HostFeatures::Lv2HostFeatures (const LV2_Feature* const* hostFeatures)
{
    // Must run before copySwapping: the lambda reads `rewritten` and optionsFeature, which it
    // fills.
    const bool rewritten = rewriteOptions (hostFeatures);
    features = copySwapping (hostFeatures, LV2_OPTIONS__options,
                             [&] (const LV2_Feature* host) { return rewritten ? &optionsFeature : host; });
}

bool Lv2HostFeatures::rewriteOptions (const LV2_Feature* const* hostFeatures)
{
    const auto* map = static_cast<const LV2_URID_Map*> (findData (hostFeatures, LV2_URID__map));
    const auto* hostOptions = static_cast<const LV2_Options_Option*> (findData (hostFeatures, LV2_OPTIONS__options));
    if (map == nullptr || hostOptions == nullptr)
        return false; // JUCE refuses such a host itself

    const auto maxBlockLengthKey = map->map (map->handle, LV2_BUF_SIZE__maxBlockLength);

    std::optional<size_t> maxBlockLengthIndex;
    // The host's list ends at an entry with a zero key and a null value; that entry is not copied
    // here.
    for (auto* option = hostOptions; option->key != 0 || option->value != nullptr; ++option)
    {
        if (option->key == maxBlockLengthKey && ! maxBlockLengthIndex)
            maxBlockLengthIndex = options.size();
        options.push_back (*option);
    }
    if (! maxBlockLengthIndex)
        return false;

    const auto value = readNumber (options[*maxBlockLengthIndex], *map);
    if (! value)
        return false; // not a number: JUCE refuses it
    // The negated comparison also rejects NaN, since NaN >= 1.0 is false.
    if (! (*value >= 1.0)) // NaN too
    {
        usable = false;
        return false;
    }

    // Truncates toward zero, so 4096.7 becomes 4096, and anything above largestMaxBlockLength
    // becomes that cap.
    maxBlockLength = static_cast<int32_t> (std::min (*value, static_cast<double> (largestMaxBlockLength)));
    auto& rewritten = options[*maxBlockLengthIndex];
    rewritten.size = sizeof (maxBlockLength);
    rewritten.type = map->map (map->handle, LV2_ATOM__Int);
    rewritten.value = &maxBlockLength;
    // Restores the terminator; options.data() is taken only after this last push_back, so no
    // reallocation can move it.
    options.push_back (LV2_Options_Option {});

    optionsFeature = LV2_Feature { LV2_OPTIONS__options, options.data() };
    return true;
}
