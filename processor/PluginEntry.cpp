#include "KelvornAudioProcessor.h"
#include "ProcessorCreationWatch.h"

// The format wrappers make one processor per plug-in instance through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new KelvornAudioProcessor();
    ProcessorCreationWatch::noteCreated (*processor);
    return processor;
}
