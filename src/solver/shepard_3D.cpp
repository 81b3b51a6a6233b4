// Shepard density filter: each fluid particle's density becomes the
// kernel-weighted mass over the kernel-weighted volume of its neighbours
// (its own term included); the pressure follows from the equation of state.
#include <cstdio>

#include "eos.h"
#include "state.h"
#include "units.h"

namespace sol {

namespace {
float W0 = 0.0f;  // kernel at zero distance, kept from the previous call
}

void shepard_3D(int k) {
    switch (cp.i_kernel) {
        case 1: W0 = kn.a1[k]; break;
        case 2: W0 = kn.b1[k]; break;
        case 3: W0 = kn.a1[k]; break;
        case 5: W0 = kn.aw[k]; break;
        default: break;
    }
    const float w0 = W0;
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = cp.nb + 1; i <= cp.np; ++i) {
        const float t = w0 * pa.pm[i];
        sw.sum_wab[i] = sw.sum_wab[i] + t / pa.rhop[i];
        sw.rhop_sum[i] = sw.rhop_sum[i] + t;
        pa.rhop[i] = sw.rhop_sum[i] / sw.sum_wab[i];
        pa.p[i] = eos_pressure(pa.rhop[i]);
    }
}

}  // namespace sol
