// Repulsive-force boundary model (Monaghan & Kos 1999): boundary particles
// carry no pressure and get no rates; a fluid particle a near a boundary
// particle b receives the repulsive force of b and a wall viscosity s*dv
// with s = visc_wall*V_a*(r.gradW)/(r^2 + eta^2). With SETTINGS wall_force =
// semi_analytical the force is replaced by the pressure of b's patch of the
// wall surface, and a gets b's share of its density rate and kernel deficit
// (semi_analytical_wall.h).
#pragma once

#include <cmath>

#include "../common/constants.h"
#include "extensions.h"
#include "semi_analytical_wall.h"
#include "state.h"
#include "units.h"

namespace sol {

// cos x for 0 <= x <= pi (the arguments of the patch's fades), free of
// calls so that vector lanes evaluate it: cos x = -sin y with y = x - pi/2,
// sin y by its Taylor series to y^17 in double precision (|y| <= pi/2:
// remainder below (pi/2)^19/19! = 4e-14), rounded once.
inline float fade_cos(float x) {
    const double y = static_cast<double>(x) - 1.5707963267948966;
    const double y2 = y * y;
    double s = 1.0 / 355687428096000.0;  // 1/17!
    s = s * y2 - 1.0 / 1307674368000.0;  // 1/15!
    s = s * y2 + 1.0 / 6227020800.0;
    s = s * y2 - 1.0 / 39916800.0;
    s = s * y2 + 1.0 / 362880.0;
    s = s * y2 - 1.0 / 5040.0;
    s = s * y2 + 1.0 / 120.0;
    s = s * y2 - 1.0 / 6.0;
    s = s * y2 + 1.0;
    return static_cast<float>(-(s * y));
}

// Repulsive force (fx, fy, fz) of boundary particle b (patch g, velocity
// (ub, vb, wb)) on fluid particle a (sound speed c, height za): along b's
// normal, growing as the gap to b's plane closes (1 - q)/sqrt(q) with q =
// gap/2h, faded to zero towards b's neighbours by two raised cosines,
// scaled by the depth factor Z and raised by the approach factor V. (dx,
// dy, dz) and (du, dv, dw) are a minus b. lj: SETTINGS wall_force =
// lennard_jones, the same patch carries the force of extensions.h instead.
// Free of branches: every term is formed and the force kept only for an a
// on b's patch (so that vector lanes evaluate it).
template <bool lj>
inline void repulsive_wall_force(const WallPatch& g, float c, float za, float ub, float vb, float wb, float dx,
                                 float dy, float dz, float du, float dv, float dw, float& fxbp, float& fybp,
                                 float& fzbp) {
    const float xn = g.xn, yn = g.yn, zn = g.zn;
    const float ynorm = (dy * yn + dx * xn) + dz * zn;
    const float rx = dx - ynorm * xn, ry = dy - ynorm * yn, rz = dz - ynorm * zn;
    const float xtang1 = rx * g.xt1 + ry * g.yt1 + rz * g.zt1;
    const float xtang2 = rx * g.xt2 + ry * g.yt2 + rz * g.zt2;
    const float d1 = pick(xtang1 > 0.0f, g.d1p, g.d1m);
    const float d2 = pick(xtang2 > 0.0f, g.d2p, g.d2m);
    const float q = ynorm * cp.one_over_2h;
    const float at1 = std::fabs(xtang1), at2 = std::fabs(xtang2);
    // a on b's patch: within its neighbours' spacings along both tangents,
    // in front of b, closer than 2h
    const bool on = (at2 < d2) & (at1 < d1) & (ynorm > 0.0f) & (q < 1.0f);
    const float at1p = (fm::pi * at1) / d1, at2p = (fm::pi * at2) / d2;
    const float P = ((fade_cos(at1p) + 1.0f) * 0.5f * 0.5f) * (fade_cos(at2p) + 1.0f);
    float R;
    if constexpr (lj) {
        R = lennard_jones_wall(ynorm, P, xn, yn, zn, xt) * cp.vnorm_mass;
    } else {
        const float un = (dv * yn + du * xn) + dw * zn;
        const bool approach = un <= 0.0f;
        const float E =
            pick(approach, ((c * c) * cp.cbc2) * 0.01f, ((c * 0.01f) * c) * cp.cbc2 - (un * c) * cp.cbc1);
        const float Eh = E * cp.one_over_h;
        const float h_swl = cp.h_SWL;
        const float zf = std::fabs(1.0f - g.z / h_swl);
        const float vterm = (vb * vb + ub * ub + wb * wb) / ((std::fabs(dr.grz) * 2.0f) * h_swl);
        const float Z = pick(zf > 0.98f, 1.0f, pick(za > h_swl, vterm + 0.02f, (zf + 0.02f) + vterm));
        const float Va = (40.0f * std::fabs(un)) / cp.cs0;
        const float V = pick(approach, pick(Va > 1.0f, 1.0f, Va), 0.0f);
        R = (((1.0f - q) * ((Z + V) * Eh)) / std::sqrt(q)) * P * cp.vnorm_mass;
    }
    fxbp = pick(on, R * xn, 0.0f);
    fybp = pick(on, R * yn, 0.0f);
    fzbp = pick(on, R * zn, 0.0f);
}

// The pair's rates under the model alone: the wall force (fx, fy, fz) and
// the wall's viscous term s (u, v, w) on a; the wall takes no rates.
inline BoundaryPair repulsive_pair_result(const PairQ& q, float s, float fx, float fy, float fz) {
    BoundaryPair r;
    r.ax = fx + s * q.du;
    r.ay = fy + s * q.dv;
    r.az = fz + s * q.dw;
    r.ar_a = 0.0f;
    r.te_a = 0.0f;
    r.ar_b = 0.0f;
    r.te_b = 0.0f;
    r.deficit = 0.0f;
    return r;
}

// The pair without the wall-force terms of SETTINGS, from the values the
// sweep hands over (the same as the tables hold).
inline BoundaryPair repulsive_plain_pair(const PairQ& q, const PairSides& sd) {
    const float s = (cp.visc_wall * sd.vol_a) * ((q.dx * q.frx + q.dy * q.fry + q.dz * q.frz) / (q.rr2 + cp.eta2));
    float fx, fy, fz;
    repulsive_wall_force<false>(sd.patch, sd.cs_a, sd.z_a, sd.u_b, sd.v_b, sd.w_b, q.dx, q.dy, q.dz, q.du, q.dv,
                                q.dw, fx, fy, fz);
    return repulsive_pair_result(q, s, fx, fy, fz);
}

inline BoundaryPair repulsive_boundary_pair(const PairQ& q) {
    const float s = (cp.visc_wall * sw.pVol[q.i]) *
                    ((q.dx * q.frx + q.dy * q.fry + q.dz * q.frz) / (q.rr2 + cp.eta2));
    float fx, fy, fz;
    MonaghanBC_3D(q.i, q.j, q.dx, q.dy, q.dz, q.dot, q.du, q.dv, q.dw, fx, fy, fz);
    if (xt.semi) {
        const int a = q.i, b = q.j;
        const float xn = bg.xn[b], yn = bg.yn[b], zn = bg.zn[b];
        const float y = (q.dx * xn + q.dy * yn) + q.dz * zn;
        const float t1 = (q.dx * bg.xt1[b] + q.dy * bg.yt1[b]) + q.dz * bg.zt1[b];
        const float t2 = (q.dx * bg.xt2[b] + q.dy * bg.yt2[b]) + q.dz * bg.zt2[b];
        const SemiWallPair w = semi_analytical_pair(y, t1, t2, bg.dist1m[b], bg.dist1p[b], bg.dist2m[b],
                                                    bg.dist2p[b], swt.outside[static_cast<size_t>(b)], xn, yn,
                                                    zn, q.du, q.dv, q.dw, sw.pr[a], pa.rhop[a], swt.ginv[a], swt);
        BoundaryPair r;
        r.ax = w.ax + fx + s * q.du;
        r.ay = w.ay + fy + s * q.dv;
        r.az = w.az + fz + s * q.dw;
        r.ar_a = w.ar;
        r.te_a = w.te;
        r.ar_b = 0.0f;
        r.te_b = 0.0f;
        r.deficit = w.deficit;
        return r;
    }
    return repulsive_pair_result(q, s, fx, fy, fz);
}

}  // namespace sol
