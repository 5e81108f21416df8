// The transforms once more with two-double vectors and no AVX build, as machines without AVX run
// them, under their own names; FftTest compares them with the engine's.
#define KELVORN_FFT_NO_AVX 1
#define realFft vectorPairRealFft
#define complexFft vectorPairComplexFft
#include "../../engine/Fft.cpp"
