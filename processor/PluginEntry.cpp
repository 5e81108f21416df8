#include "KelvornAudioProcessor.h"

// The format wrappers make one processor per plug-in instance through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KelvornAudioProcessor();
}
