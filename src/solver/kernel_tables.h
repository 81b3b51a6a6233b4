// Kernel constants of the four kernels for the three parameter sets, with
// their console lines (case loading), the kernel value at zero distance
// (density filter) and the Shepard-sum update of a pair.
#pragma once

#include <cmath>
#include <cstdio>

#include "../common/constants.h"
#include "../common/freeformat.h"
#include "state.h"

namespace sol {

inline void kernel_tables_3D() {
    const float pi = fm::pi;
    std::fputc('\n', stdout);
    fm::put_line(stdout, " -- Kernel Information --");
    fm::put_line(stdout, "Kernel Choice = ", cp.i_kernel);
    std::fputc('\n', stdout);

    kn.h[1] = cp.h;
    kn.h[3] = cp.h;
    kn.h[2] = (kn.h[1] + kn.h[3]) * 0.5f;
    const float pi15 = std::pow(pi, 1.5f);
    // share of the untruncated Gaussian inside q < 2: erf(2) - (4/sqrt(pi)) e^-4
    const float gauss_in_support = 0.95398829f;
    for (int k = 1; k <= 3; ++k) {
        const float h = kn.h[k];
        kn.h2[k] = h * h;
        kn.fourh2[k] = 4.0f * kn.h2[k];
        const float h3 = (h * h) * h;
        const float h4 = h3 * h;
        switch (cp.i_kernel) {
        case 1:  // Gaussian, normalised over its truncated support q < 2
            kn.a1[k] = 1.0f / ((pi15 * gauss_in_support) * h3);
            kn.aa[k] = -2.0f / ((pi15 * gauss_in_support) * h4);
            kn.Wdx[k] = 1.0f / (kn.a1[k] * 0.60653067f);
            kn.a2 = 1.0f / (pi15 * h4);
            fm::put_line(stdout, "Gaussian kernel", k);
            fm::put_line(stdout, kn.a1[k], kn.aa[k]);
            fm::put_line(stdout, kn.Wdx[k]);
            break;
        case 2:  // quadratic
            kn.b1[k] = (15.0f / 16.0f) / (pi * h3);
            kn.e1[k] = (15.0f / 16.0f) / (pi * h4);
            kn.a2 = 1.0f / (pi * h4);
            fm::put_line(stdout, "Quadratic Kernel", k, kn.a2);
            fm::put_line(stdout, "b1(i),e1(i) ", kn.b1[k], kn.e1[k]);
            break;
        case 3:  // cubic spline
            kn.a1[k] = 1.0f / (pi * h3);
            kn.a24[k] = 0.25f * kn.a1[k];
            kn.c1[k] = -3.0f / (pi * h4);
            kn.d1[k] = (9.0f / 4.0f) / (pi * h4);
            kn.c2[k] = -(3.0f / 4.0f) / (pi * h4);
            kn.Wdx[k] = 1.0f / (kn.a1[k] * 0.5555556f);
            kn.a2 = 1.0f / (pi * h4);
            fm::put_line(stdout, "cubic spline", k, kn.a2, kn.a24[k]);
            fm::put_line(stdout, kn.c1[k], kn.a1[k], kn.d1[k]);
            fm::put_line(stdout, kn.Wdx[k]);
            break;
        case 5: {  // quartic Wendland
            const float h2 = kn.h2[k];
            // 21/(16 pi h^3) normalises the kernel in 3D; bw = -5 aw/h
            kn.aw[k] = 0.41778173f / (h2 * h);
            kn.bw[k] = -2.0889087f / (h2 * h2);
            kn.Wdx[k] = 1.0f / ((kn.aw[k] * 0.31640625f) * 2.0f);
            fm::put_line(stdout, "Wendland kernel", k);
            fm::put_line(stdout, kn.aw[k], kn.bw[k]);
            fm::put_line(stdout, kn.Wdx[k]);
            break;
        }
        default:
            fm::put_line(stdout, "i_kernel=", cp.i_kernel, " is not a valid option !!!");
            break;
        }
    }
}

// Kernel value at zero distance for set k, by i_kernel; 0 for an invalid
// choice (whose tables are not filled).
inline float kernel_zero_3D(int k) {
    switch (cp.i_kernel) {
    case 1:
    case 3: return kn.a1[k];
    case 2: return kn.b1[k];
    case 5: return kn.aw[k];
    default: return 0.0f;
    }
}

// Shepard sums of the pair (i, j) with kernel value W. Only active particles
// (nstart..np) have sums, reset by every sweep, and only active particles
// count as partners. j gains its share only when to_j (within one cell the
// pair is met from both sides, so each side adds only its own sums).
inline void add_shepard_sums_3D(int i, int j, float W, bool to_j) {
    const int ns = cp.nstart;
    if (i < ns || j < ns) return;
    sw.sum_wab[i] += W * sw.pVol[j];
    sw.rhop_sum[i] += W * pa.pm[j];
    if (to_j) {
        sw.sum_wab[j] += W * sw.pVol[i];
        sw.rhop_sum[j] += W * pa.pm[i];
    }
}

}  // namespace sol
