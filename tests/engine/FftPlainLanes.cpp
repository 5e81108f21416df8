// The transforms once more with their lanes as plain arrays, as compilers without vector types
// build them, under their own names; FftTest compares them with the engine's.
#define KELVORN_FFT_PLAIN_LANES 1
#define realFft plainLanesRealFft
#define complexFft plainLanesComplexFft
#include "../../engine/Fft.cpp"
