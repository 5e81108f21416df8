#pragma once

/** Whether this processor has AVX2 and FMA, the instructions the engine's wide builds use; asked
    once per process. False wherever those builds are not compiled. */
inline bool processorHasAvx2AndFma() noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool has = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return has;
#else
    return false;
#endif
}
