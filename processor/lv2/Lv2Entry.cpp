// The LV2 binary's entry points. They wrap JUCE's (compiled under the names below, see
// processor/CMakeLists.txt) to mend what JUCE 7.0.5's wrapper gets wrong with real hosts: the
// maximum block length Audacity sends (Lv2HostFeatures), and parameter values the host asks for or
// never hears of (Lv2ParameterAnnouncer). Everything else is JUCE's.
#include "Lv2HostFeatures.h"
#include "Lv2ParameterAnnouncer.h"
#include "ProcessorCreationWatch.h"

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <memory>
#include <vector>

extern "C" const LV2_Descriptor* kelvorn_juce_lv2_descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* kelvorn_juce_lv2ui_descriptor (uint32_t index);

namespace
{
const LV2_Descriptor& juceDescriptor()
{
    return *kelvorn_juce_lv2_descriptor (0);
}

/** What the host holds as the instance: JUCE's instance and what we add around it. */
struct Instance
{
    Instance (LV2_Handle juceInstance, juce::AudioProcessor& processor, const LV2_URID_Map& map)
        : juceHandle (juceInstance),
          announcer (processor, juceDescriptor().URI, map),
          // JUCE numbers the audio ports first, then its control input and output.
          controlInPort (static_cast<uint32_t> (processor.getTotalNumInputChannels() + processor.getTotalNumOutputChannels())),
          controlOutPort (controlInPort + 1)
    {
    }

    LV2_Handle juceHandle;
    Lv2ParameterAnnouncer announcer;
    const uint32_t controlInPort, controlOutPort;
    const LV2_Atom_Sequence* controlIn = nullptr;
    LV2_Atom_Sequence* controlOut = nullptr;
};

Instance& instanceOf (LV2_Handle handle)
{
    return *static_cast<Instance*> (handle);
}

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
{
    const auto& juce = juceDescriptor();
    LV2_Handle juceHandle = nullptr;
    try // nothing may cross into the host's C
    {
        const Lv2HostFeatures handedOn (features);
        if (! handedOn.isUsable())
            return nullptr;

        const ProcessorCreationWatch watch;
        juceHandle = juce.instantiate (&juce, sampleRate, bundlePath, handedOn.get());
        const auto* map = static_cast<const LV2_URID_Map*> (Lv2HostFeatures::findData (features, LV2_URID__map));
        if (juceHandle != nullptr && watch.getCreated() != nullptr && map != nullptr)
            return new Instance (juceHandle, *watch.getCreated(), *map);
    }
    catch (...)
    {
    }
    if (juceHandle != nullptr)
        juce.cleanup (juceHandle);
    return nullptr;
}

void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    auto& instance = instanceOf (handle);
    if (port == instance.controlInPort)
        instance.controlIn = static_cast<const LV2_Atom_Sequence*> (data);
    else if (port == instance.controlOutPort)
        instance.controlOut = static_cast<LV2_Atom_Sequence*> (data);
    juceDescriptor().connect_port (instance.juceHandle, port, data);
}

void activate (LV2_Handle handle)
{
    auto& instance = instanceOf (handle);
    juceDescriptor().activate (instance.juceHandle);
    instance.announcer.announceAll(); // a host may drop what an instance said before
}

void run (LV2_Handle handle, uint32_t sampleCount)
{
    auto& instance = instanceOf (handle);
    instance.announcer.readRequests (instance.controlIn);
    const auto capacity = instance.controlOut != nullptr ? instance.controlOut->atom.size : 0u;
    juceDescriptor().run (instance.juceHandle, sampleCount);
    instance.announcer.write (instance.controlOut, capacity);
}

void deactivate (LV2_Handle handle)
{
    juceDescriptor().deactivate (instanceOf (handle).juceHandle);
}

void cleanup (LV2_Handle handle)
{
    std::unique_ptr<Instance> instance (&instanceOf (handle));
    juceDescriptor().cleanup (instance->juceHandle);
}

const LV2_State_Interface* juceStateInterface()
{
    return static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
}

LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t flags, const LV2_Feature* const* features)
{
    return juceStateInterface()->save (instanceOf (handle).juceHandle, store, state, flags, features);
}

LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t flags, const LV2_Feature* const* features)
{
    auto& instance = instanceOf (handle);
    const auto status = juceStateInterface()->restore (instance.juceHandle, retrieve, state, flags, features);
    instance.announcer.announceAll();
    return status;
}

const void* extensionData (const char* uri)
{
    // JUCE's state interface takes its own instance. Its only other extension, the manifest
    // writer its build step calls, takes none and passes through.
    static const LV2_State_Interface state { saveState, restoreState };
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return juceStateInterface() != nullptr ? &state : nullptr;
    return juceDescriptor().extension_data (uri);
}

const LV2UI_Descriptor& juceUiDescriptor()
{
    return *kelvorn_juce_lv2ui_descriptor (0);
}

/** JUCE's editor reaches its processor through the instance the host shares (instance-access),
    which is ours: it gets JUCE's instead. */
LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath, LV2UI_Write_Function write,
                            LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    try // nothing may cross into the host's C
    {
        LV2_Feature juceInstance { LV2_INSTANCE_ACCESS_URI, nullptr };
        const auto handedOn = Lv2HostFeatures::copySwapping (features, LV2_INSTANCE_ACCESS_URI, [&] (const LV2_Feature* host) -> const LV2_Feature*
        {
            if (host->data == nullptr)
                return host;
            juceInstance.data = instanceOf (host->data).juceHandle;
            return &juceInstance;
        });

        const auto& juceUi = juceUiDescriptor();
        return juceUi.instantiate (&juceUi, pluginUri, bundlePath, write, controller, widget, handedOn.data());
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;
    static const LV2_Descriptor descriptor { juceDescriptor().URI, instantiate, connectPort, activate,
                                             run, deactivate, cleanup, extensionData };
    return &descriptor;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;
    static const LV2UI_Descriptor descriptor = [] {
        auto wrapped = juceUiDescriptor();
        wrapped.instantiate = instantiateUi;
        return wrapped;
    }();
    return &descriptor;
}
