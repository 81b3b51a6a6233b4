// Variable time step: a force limit from the largest acceleration and a
// Courant-viscous limit from the largest speed of sound, scaled by 0.1.
#include <cmath>
#include <cstdio>

#include "parallel.h"
#include "state.h"
#include "units.h"

namespace sol {

void variable_time_step_3D() {
    if (cp.np < cp.nstart) {
        // No particle to limit the step: propose the step in force.
        dr.dt1 = dr.dt2 = INFINITY;
        dr.dt_new = cp.dt;
        return;
    }
    // the largest acceleration (the last particle that has it) and speed of
    // sound, per thread over a block of particles, then over the blocks
    float fmax = -1000.0f, cs_max = -1000.0f;
    int imax = -1;
#pragma omp parallel num_threads(threads_in_use)
    {
        float f = -1000.0f, c = -1000.0f;
        int k = -1;
#pragma omp for schedule(static) nowait
        for (int i = cp.nstart; i <= cp.np; ++i) {
            if (!par::owned(i)) continue;
            const float a = std::sqrt(sw.ay[i] * sw.ay[i] + sw.ax[i] * sw.ax[i] + sw.az[i] * sw.az[i]);
            if (a >= f) {
                f = a;
                k = i;
            }
            if (pa.cs[i] >= c) c = pa.cs[i];
        }
#pragma omp critical(fm_time_step)
        {
            if (k >= 0 && (f > fmax || (f == fmax && k > imax))) {
                fmax = f;
                imax = k;
            }
            if (c > cs_max) cs_max = c;
        }
    }
    // over all ranks; the acceleration of particle k from its owner
    par::step_limits(fmax, imax, cs_max, dr.visc_dt);
    if (imax >= 0) dr.i_fmax = imax;
    const int k = dr.i_fmax;
    float a[3] = {sw.ax[k], sw.ay[k], sw.az[k]};
    par::values_of(k, a, 3);
    const float ay = a[1] + dr.gry, ax = a[0] + dr.grx, az = a[2] + dr.grz;
    const float F = std::pow(ay * ay + ax * ax + az * az, 0.25f);
    dr.dt1 = std::sqrt(cp.h) / F;
    dr.dt2 = cp.h / (cs_max + cp.h * dr.visc_dt);
    dr.dt_new = 0.1f * (dr.dt1 > dr.dt2 ? dr.dt2 : dr.dt1);
}

}  // namespace sol
