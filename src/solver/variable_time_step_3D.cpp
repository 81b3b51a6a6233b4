// Variable time step: a force limit from the largest acceleration and a
// Courant-viscous limit from the largest speed of sound, scaled by 0.1.
#include <cmath>
#include <cstdio>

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
    float fmax = -1000.0f, cs_max = -1000.0f;
    for (int i = cp.nstart; i <= cp.np; ++i) {
        float a = std::sqrt(sw.ay[i] * sw.ay[i] + sw.ax[i] * sw.ax[i] + sw.az[i] * sw.az[i]);
        if (a >= fmax) {
            fmax = a;
            dr.i_fmax = i;
        }
        if (pa.cs[i] >= cs_max) cs_max = pa.cs[i];
    }
    const int k = dr.i_fmax;
    const float ay = sw.ay[k] + dr.gry, ax = sw.ax[k] + dr.grx, az = sw.az[k] + dr.grz;
    const float F = std::pow(ay * ay + ax * ax + az * az, 0.25f);
    dr.dt1 = std::sqrt(cp.h) / F;
    dr.dt2 = cp.h / (cs_max + cp.h * dr.visc_dt);
    dr.dt_new = 0.1f * (dr.dt1 > dr.dt2 ? dr.dt2 : dr.dt1);
}

}  // namespace sol
