// Repulsive-force boundary model (Monaghan & Kos 1999): boundary particles
// carry no pressure and get no rates; a fluid particle a near a boundary
// particle b receives the repulsive force of b and a wall viscosity s*dv
// with s = visc_wall*V_a*(r.gradW)/(r^2 + eta^2). With SETTINGS wall_force =
// semi_analytical the force is replaced by the pressure of b's patch of the
// wall surface, and a gets b's share of its density rate and kernel deficit
// (semi_analytical_wall.h).
#pragma once

#include "semi_analytical_wall.h"
#include "state.h"
#include "units.h"

namespace sol {

inline BoundaryPair repulsive_boundary_pair(const PairQ& q) {
    const float s = (cp.visc_wall * sw.pVol[q.i]) *
                    ((q.dx * q.frx + q.dy * q.fry + q.dz * q.frz) / (q.rr2 + cp.eta2));
    float fx, fy, fz;
    MonaghanBC_3D(q.i, q.j, q.dx, q.dy, q.dz, q.dot, q.du, q.dv, q.dw, fx, fy, fz);
    BoundaryPair r;
    r.ar_b = 0.0f;
    if (xt.semi) {
        const int a = q.i, b = q.j;
        const float xn = bg.xn[b], yn = bg.yn[b], zn = bg.zn[b];
        const float y = (q.dx * xn + q.dy * yn) + q.dz * zn;
        const float t1 = (q.dx * bg.xt1[b] + q.dy * bg.yt1[b]) + q.dz * bg.zt1[b];
        const float t2 = (q.dx * bg.xt2[b] + q.dy * bg.yt2[b]) + q.dz * bg.zt2[b];
        const SemiWallPair w = semi_analytical_pair(y, t1, t2, bg.dist1m[b], bg.dist1p[b], bg.dist2m[b],
                                                    bg.dist2p[b], swt.outside[static_cast<size_t>(b)], xn, yn,
                                                    zn, q.du, q.dv, q.dw, sw.pr[a], pa.rhop[a], swt);
        r.ax = w.ax + fx + s * q.du;
        r.ay = w.ay + fy + s * q.dv;
        r.az = w.az + fz + s * q.dw;
        r.ar_a = w.ar;
        r.te_a = w.te;
        r.deficit = w.deficit;
        return r;
    }
    r.ax = fx + s * q.du;
    r.ay = fy + s * q.dv;
    r.az = fz + s * q.dw;
    r.ar_a = 0.0f;
    r.te_a = 0.0f;
    r.deficit = 0.0f;
    return r;
}

}  // namespace sol
