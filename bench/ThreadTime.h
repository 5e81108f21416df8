#pragma once

#include <time.h>

/** This thread's processor time: the machine is shared, and time spent on other work while this
    thread waits would otherwise count. */
inline double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1e-9 * static_cast<double> (now.tv_nsec);
}
