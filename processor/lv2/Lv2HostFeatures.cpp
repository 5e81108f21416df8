#include "Lv2HostFeatures.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace
{
/** An option's integer value, read in the byte size the host gave it (atom:Int or atom:Long). */
std::optional<int64_t> readInteger (const LV2_Options_Option& option, LV2_URID intType, LV2_URID longType)
{
    if ((option.type != intType && option.type != longType) || option.value == nullptr)
        return std::nullopt;
    if (option.size == sizeof (int32_t))
    {
        int32_t value;
        std::memcpy (&value, option.value, sizeof value);
        return value;
    }
    if (option.size == sizeof (int64_t))
    {
        int64_t value;
        std::memcpy (&value, option.value, sizeof value);
        return value;
    }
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
    for (auto* const* feature = hostFeatures; feature != nullptr && *feature != nullptr; ++feature)
        features.push_back (*feature);
    features.push_back (nullptr);

    const auto* map = static_cast<const LV2_URID_Map*> (findData (hostFeatures, LV2_URID__map));
    const auto* hostOptions = static_cast<const LV2_Options_Option*> (findData (hostFeatures, LV2_OPTIONS__options));
    if (map == nullptr || hostOptions == nullptr)
        return; // JUCE refuses such a host itself

    const auto maxBlockLengthKey = map->map (map->handle, LV2_BUF_SIZE__maxBlockLength);
    const auto intType = map->map (map->handle, LV2_ATOM__Int);
    const auto longType = map->map (map->handle, LV2_ATOM__Long);

    std::optional<size_t> maxBlockLengthIndex;
    for (auto* option = hostOptions; option->key != 0 || option->value != nullptr; ++option)
    {
        if (option->key == maxBlockLengthKey && ! maxBlockLengthIndex)
            maxBlockLengthIndex = options.size();
        options.push_back (*option);
    }
    if (! maxBlockLengthIndex)
        return;

    const auto value = readInteger (options[*maxBlockLengthIndex], intType, longType);
    if (! value)
        return; // another type: JUCE reads it or refuses
    if (*value < 1)
    {
        usable = false;
        return;
    }

    maxBlockLength = static_cast<int32_t> (std::min (*value, largestMaxBlockLength));
    auto& rewritten = options[*maxBlockLengthIndex];
    rewritten.size = sizeof (maxBlockLength);
    rewritten.type = intType;
    rewritten.value = &maxBlockLength;
    options.push_back (LV2_Options_Option {});

    optionsFeature = LV2_Feature { LV2_OPTIONS__options, options.data() };
    std::replace_if (features.begin(), features.end(),
                     [] (const LV2_Feature* feature) { return feature != nullptr && std::strcmp (feature->URI, LV2_OPTIONS__options) == 0; },
                     &optionsFeature);
}
