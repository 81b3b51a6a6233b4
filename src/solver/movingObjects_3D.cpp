// Driven boundaries, placed after every step: the gate moves at constant
// velocity from tgate on (a rising gate stops at the grid top), then the
// paddle and the wedge.
#include <cstdio>

#include "state.h"
#include "units.h"

namespace sol {

void movingObjects_3D() {
    if (mo.tgate <= dr.time) {
        const float dt = cp.dt;
        for (int i = mo.gate_start; i <= mo.gate_end; ++i) {
            pa.xp[i] += mo.Vx * dt;
            pa.yp[i] += mo.Vy * dt;
            const float z = pa.zp[i] + mo.Vz * dt;
            pa.zp[i] = z < gr.zmax0 ? z : gr.zmax0;
            pa.up[i] = mo.Vx;
            pa.vp[i] = mo.Vy;
            pa.wp[i] = mo.Vz;
        }
    }
    if (mo.iopt_wavemaker == 1) movingPaddle_3D();
    if (mo.i_wedge == 1) movingWedge_3D();
}

}  // namespace sol
