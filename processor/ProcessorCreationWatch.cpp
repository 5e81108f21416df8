/*
 * Keeps one stack of watches per thread; noteCreated records into the innermost only, and each
 * destroyed watch restores its outer one.
 */
#include "ProcessorCreationWatch.h"

namespace
{
thread_local ProcessorCreationWatch* innermostWatch = nullptr;
}

ProcessorCreationWatch::ProcessorCreationWatch() : outer (innermostWatch)
{
    innermostWatch = this;
}

ProcessorCreationWatch::~ProcessorCreationWatch()
{
    innermostWatch = outer;
}

void ProcessorCreationWatch::noteCreated (juce::AudioProcessor& processor) noexcept
{
    if (innermostWatch != nullptr)
        innermostWatch->created = &processor;
}
