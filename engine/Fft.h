#pragma once

/*  Double-precision FFTs on caller-owned arrays. They allocate nothing and call no trigonometric
    function once their tables exist; every caller keeps its own tables per transform size.

    n is the number of doubles in `a` and a power of two.

    realFft (n real values):
      direction >= 0  a[0] = R[0], a[1] = R[n/2], a[2k] = R[k], a[2k+1] = I[k] for 0 < k < n/2, with
                      R[k] = sum a[j] cos(2 pi j k / n) and I[k] = sum a[j] sin(2 pi j k / n).
      direction < 0   the unscaled inverse of that packing: forward then inverse multiplies by n/2.

    complexFft (n/2 complex values as (re, im) pairs, N = n/2):
      direction >= 0  X[k] = sum x[j] e^(+2 pi i j k / N)
      direction < 0   X[k] = sum x[j] e^(-2 pi i j k / N); unscaled, a round trip multiplies by N.

    Work areas:
      ip  at least 2 + 2^ceil(log2(n/2) / 2) ints. ip[0] = entries of the twiddle table now in w,
          ip[1] = entries of the real transform's cosine table behind it, ip[2..] bit-reversal offsets
          (rewritten by every call). Set ip[0] = 0 to make the next call build the tables.
      w   at least n/2 doubles (n/4 for complexFft alone): the complex stages' cos/sin pairs in
          bit-reversed order, then the cosine table. Tables built for a larger n serve every smaller n. */

void realFft (int n, int direction, double* a, int* ip, double* w) noexcept;
void complexFft (int n, int direction, double* a, int* ip, double* w) noexcept;
