// Sliding wedge: follows the measured displacement history, interpolated
// linearly between samples, down the slope of gradient bslope.
#include <cstdio>

#include "state.h"
#include "units.h"

namespace sol {

void movingWedge_3D() {
    const float time = dr.time;
    int k = 0;
    for (int m = 2; m <= mo.i_RBend; ++m)
        if (mo.t_RB[m - 1] < time && time <= mo.t_RB[m]) {
            k = m;
            break;
        }
    if (k == 0) return;
    const float s = (mo.z_RB[k] - mo.z_RB[k - 1]) * (time - mo.t_RB[k - 1]) / (mo.t_RB[k] - mo.t_RB[k - 1]);
    const float dt = cp.dt;
    for (int i = cp.nbfp1; i <= cp.nb; ++i) {
        const int r = i - cp.nbf;
        const float x_old = pa.xp[i], z_old = pa.zp[i];
        const float x_new = (mo.x_wedge0[r] - mo.z_RB[k - 1]) - s;
        const float z_new = mo.z_wedge0[r] - (mo.x_wedge0[r] - x_new) * mo.bslope;
        pa.xp[i] = x_new;
        pa.zp[i] = z_new;
        pa.up[i] = (x_new - x_old) / dt;
        pa.wp[i] = (z_new - z_old) / dt;
    }
}

}  // namespace sol
