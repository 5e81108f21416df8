#pragma once

#include <vector>

/** About four seconds of a plucked bass line (mono), the same samples on every run. */
std::vector<float> synthesiseDemoPhrase (double sampleRate);
