#pragma once

/** Moves a chunk between stage buffers; nothing for n <= 0. */
inline void copySamples (double* dst, const double* src, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = src[i];
}
