// Repulsive-force boundary model (Monaghan & Kos 1999): boundary particles
// carry no pressure and get no rates; a fluid particle a near a boundary
// particle b receives the repulsive force of b and a wall viscosity s*dv
// with s = visc_wall*V_a*(r.gradW)/(r^2 + eta^2).
#pragma once

#include "state.h"
#include "units.h"

namespace sol {

inline BoundaryPair repulsive_boundary_pair(const PairQ& q) {
    float fx, fy, fz;
    MonaghanBC_3D(q.i, q.j, q.dx, q.dy, q.dz, q.dot, q.du, q.dv, q.dw, fx, fy, fz);
    const float s = (cp.visc_wall * sw.pVol[q.i]) *
                    ((q.dx * q.frx + q.dy * q.fry + q.dz * q.frz) / (q.rr2 + cp.eta2));
    BoundaryPair r;
    r.ax = fx + s * q.du;
    r.ay = fy + s * q.dv;
    r.az = fz + s * q.dw;
    r.ar_a = 0.0f;
    r.te_a = 0.0f;
    r.ar_b = 0.0f;
    return r;
}

}  // namespace sol
