/*
 * Defines the hard clipper's reset, which zeroes its enable gain.
 */
#include "HardClipper.h"

#include <algorithm>

// The clipper has no memory, so the enable gain is all that resets.
void HardClipper::reset() noexcept { enable.gain = 0.0; }
