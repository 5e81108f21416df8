// Compiled into the baseline engine module together with an older revision's engine sources. Only
// this entry point is visible, so the module's engine classes never meet the current ones.
#include "KelvornInterface.h"

extern "C" __attribute__ ((visibility ("default"))) KelvornInterface* kelvornBaselineCreateEngine()
{
    return createEngine();
}
