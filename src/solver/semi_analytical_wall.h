// Repulsive-force model, SETTINGS wall_force = semi_analytical: the wall as
// the surface where the water's volume ends (Kulasegaram et al. 2004, "A
// variational formulation based contact algorithm for rigid boundaries in
// two-dimensional SPH applications", IJNME 61; Ferrand et al. 2013,
// "Unified semi-analytical wall boundary conditions for inviscid, laminar or
// turbulent flows in the meshless SPH method", IJNMF 71).
//
// gamma_a, the share of particle a's kernel inside the water, and its
// gradient are integrals over the wall surface dS (normal n into the water,
// s the surface point, r = |s - r_a|, d = (r_a - s) . n):
//   grad gamma_a = int W(r) n dS,
//   1 - gamma_a  = int d Q(r) / r^3 dS,  Q(r) = int_r^2h W(t) t^2 dt,
// (the divergence theorem over the wall side, with the field -x Q(|x|)/|x|^3,
// x = r' - r_a, whose divergence is W there and which vanishes beyond 2h).
// Each boundary particle carries its patch of
// the surface, which lies along its normal, half a spacing beyond it where
// the case files leave a spacing between it and the water (x and z walls)
// and through it where they leave half a spacing (y walls); the patch is
// integrated by four points, one per quarter, the quarters that lie beyond
// another wall's surface (at edges and corners) left out once at loading.
// The water then gets, for every pair with a wall particle, the wall's
// pressure force
//   dv_a/dt += (p_a + p_s) / rho_a  grad gamma_a,  p_s = p_a - rho_a d g.n
//              (the pressure of the wall, hydrostatically extrapolated),
// and its accelerations are divided by gamma_a after the sweep (Ferrand et
// al.'s renormalisation), which makes the pressure gradient of a linear
// pressure field exact at a flat wall.
//
// The density rate is not Ferrand et al.'s (their -rho_a (v_a - v_w).grad
// gamma_a with all sums over gamma_a, the rate of gamma_a rho_a = sum m_b
// W_ab) but the one that stores as compression exactly the work of these
// pressure forces: with P = p / rho^2 the forces' work sum_a m_a v_a . F_a
// is minus sum_a m_a P_a drho_a/dt for any P when (the pairing of a
// discrete gradient with its adjoint divergence that makes SPH conserve
// energy, Bonet & Lok 1999, CMAME 180; Kulasegaram et al. derive their
// wall from it)
//   drho_a/dt = sum_b m_b (v_a / gamma_a - v_b / gamma_b) . grad W_ab
//               - 2 rho_a (v_a - v_w) . grad gamma_a / gamma_a,
// and the thermal energy takes the same velocities over gamma in its pair
// terms. Ferrand et al.'s rate stores half the wall's work (a mirrored
// wall would compress twice as fast) and, divided by gamma_a as a whole,
// is not the adjoint where gamma varies from particle to particle: a
// resting tank without density diffusion or artificial viscosity blew up
// within 0.2 s and a dam break gained 3.7 % of the potential energy it
// released. The gamma of the sweep before is used throughout a sweep (held
// in the slot field gi as 1 / gamma), so that the identity holds within
// the sweep; the first sweep of a run is preceded by one that gives the
// start positions' gamma. (Density diffusion enters the density rate
// without the renormalisation; the hydrostatic part of p_s, a force that
// depends on position only, does no work over a closed path.) The pressure holds the water only where
// it has one: near the free surface a particle could drift through the
// wall, so the Lennard-Jones force of wall_force = lennard_jones (Monaghan
// 1994), zero where the case files lay the water, stays on as a short-range
// backstop.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "../common/fault.h"
#include "extensions.h"
#include "state.h"
#include "threads.h"
#include "units.h"

namespace sol {

struct SemiWallTables {
    static constexpr int n = 2048;  // points over u = r^2 / 4h^2 in [0, 1]
    float W[n + 2];                 // kernel value
    float Qr3[n + 2];               // Q(r) / r^3
    float u_scale;                  // n / 4h^2
    float u_min;                    // r^2 at which Q / r^3 is held (0.05 h)
    float offx, offy, offz;         // patch offset beyond the particle along x, y, z normals
    float gx, gy, gz;               // gravity
    float dmin;                     // least distance d used in 1 - gamma (0.05 h)
    float gamma_min;                // least gamma of the renormalisation
    std::vector<uint8_t> outside;   // rows 0..nb: bit k set, quarter k lies beyond another wall
    std::vector<float> deficit;     // rows 0..np: 1 - gamma of the latest sweep
    std::vector<float> ginv;        // rows 0..np: 1 / gamma of the sweep before
    bool ready = false;             // ginv holds the gamma of the current positions' sweep
};
inline SemiWallTables swt;

struct SemiWallPair {
    float ax, ay, az, ar, te, deficit;
};

// The pair of fluid particle a and wall particle b. y: normal distance of a
// from b, (t1, t2): a's offsets along b's tangents; d1m .. d2p b's distances
// to its neighbours; out its quarters beyond other walls; (du, dv, dw) v_a -
// v_b; pr_a = p_a / rho_a^2; gi_a = 1 / gamma_a of the sweep before.
inline SemiWallPair semi_analytical_pair(float y, float t1, float t2, float d1m, float d1p, float d2m,
                                         float d2p, int out, float xn, float yn, float zn, float du,
                                         float dv, float dw, float pr_a, float rho_a, float gi_a,
                                         const SemiWallTables& T) {
    const float off = (std::fabs(xn) * T.offx + std::fabs(yn) * T.offy) + std::fabs(zn) * T.offz;
    const float d = y - off;
    const float dc = d > T.dmin ? d : T.dmin;
    const float d2 = dc * dc;
    float s1 = 0.0f, s2 = 0.0f;
    for (int k = 0; k < 4; ++k) {
        const float o1 = (k & 1) ? 0.25f * d1p : -0.25f * d1m;
        const float o2 = (k & 2) ? 0.25f * d2p : -0.25f * d2m;
        const float A = ((k & 1) ? 0.5f * d1p : 0.5f * d1m) * ((k & 2) ? 0.5f * d2p : 0.5f * d2m);
        const float e1 = t1 - o1, e2 = t2 - o2;
        float r2 = (d2 + e1 * e1) + e2 * e2;
        r2 = r2 > T.u_min ? r2 : T.u_min;
        const float u = r2 * T.u_scale;
        const int i = u < static_cast<float>(T.n) ? static_cast<int>(u) : T.n;
        const float f = u - static_cast<float>(i);
        const float w = T.W[i] + f * (T.W[i + 1] - T.W[i]);
        const float q = T.Qr3[i] + f * (T.Qr3[i + 1] - T.Qr3[i]);
        const float on = ((out >> k) & 1) ? 0.0f : A;
        s1 += on * w;
        s2 += on * q;
    }
    s2 *= dc;
    const float gn = (T.gx * xn + T.gy * yn) + T.gz * zn;
    const float dp = d > 0.0f ? d : 0.0f;
    // (p_a + p_s) / rho_a = 2 p_a / rho_a - d g.n
    const float F = ((2.0f * pr_a) * rho_a - dp * gn) * s1;
    const float vn = (du * xn + dv * yn) + dw * zn;
    const float ar = -((2.0f * rho_a) * vn) * (s1 * gi_a);
    return {F * xn, F * yn, F * zn, ar, pr_a * ar, s2};
}

inline std::string semi_wall_setting_at() {
    return fm::case_settings().path() + ": line " + std::to_string(wall_force_setting.line()) +
           ": key \"wall_force\": semi_analytical ";
}

// At loading: refused where the surface of the walls is not known.
inline void refuse_semi_analytical_walls(int ranks) {
    if (wall_force_setting.value() != "semi_analytical" || cp.i_BC_kind != 1) return;
    if (cp.nb > cp.nbf)
        fm::die(semi_wall_setting_at() + "needs fixed walls only; this case has moving boundary particles (nbf = " +
                std::to_string(cp.nbf) + " < nb = " + std::to_string(cp.nb) + " in INDAT)");
    if (ranks > 1)
        fm::die(semi_wall_setting_at() + "runs on one process only; this run has " + std::to_string(ranks) +
                " MPI ranks");
}

// At loading: the kernel tables and the quarters of every patch that lie
// beyond the surface of another wall.
inline void prepare_semi_analytical_walls() {
    xt.semi = cp.i_BC_kind == 1 && wall_force_setting.value() == "semi_analytical";
    if (!xt.semi) return;
    SemiWallTables& T = swt;
    const float h = cp.h, h2x4 = 4.0f * h * h;
    T.u_scale = static_cast<float>(T.n) / h2x4;
    T.u_min = 0.0025f * h * h;
    T.dmin = 0.05f * h;
    T.gamma_min = 0.25f;
    T.offx = 0.5f * cp.dx, T.offy = 0.0f, T.offz = 0.5f * cp.dz;
    T.gx = dr.grx, T.gy = dr.gry, T.gz = dr.grz;
    // Q(r) = int_r^2h W t^2 dt by the midpoint rule on a fine grid, from 2h in
    const int m = 64 * T.n;
    const double dr_ = 2.0 * h / m;
    std::vector<double> Q(static_cast<size_t>(m) + 1, 0.0);
    for (int k = m - 1; k >= 0; --k) {
        const double t = (k + 0.5) * dr_;
        const float tf = static_cast<float>(t);
        const double w = kernel_3D(0.0f, 0.0f, tf, tf * tf, 1).W;
        Q[k] = Q[k + 1] + w * t * t * dr_;
    }
    for (int i = 0; i <= T.n + 1; ++i) {
        const double u = std::min(1.0, static_cast<double>(i) / T.n);
        const double r = 2.0 * h * std::sqrt(u);
        const float rf = static_cast<float>(r);
        T.W[i] = i >= T.n ? 0.0f : kernel_3D(0.0f, 0.0f, rf, rf * rf, 1).W;
        const double rr = std::max(r, std::sqrt(static_cast<double>(T.u_min)));
        const int k = std::min(m, static_cast<int>(rr / dr_));
        T.Qr3[i] = i >= T.n ? 0.0f : static_cast<float>(Q[k] / (rr * rr * rr));
    }
    T.deficit.assign(static_cast<size_t>(cp.np) + 1, 0.0f);
    T.ginv.assign(static_cast<size_t>(cp.np) + 1, 1.0f);
    T.ready = false;

    // quarters beyond another wall: behind its surface (by less than 2h)
    // and within its patch
    const int nb = cp.nb;
    T.outside.assign(static_cast<size_t>(nb) + 1, 0);
    const float cell = 2.0f * std::max(cp.dx, std::max(cp.dy, cp.dz));
    const auto key = [&](float x, float y, float z) {
        const long long ix = static_cast<long long>(std::floor(x / cell)) & 0xfffff;
        const long long iy = static_cast<long long>(std::floor(y / cell)) & 0xfffff;
        const long long iz = static_cast<long long>(std::floor(z / cell)) & 0xfffff;
        return (ix << 40) | (iy << 20) | iz;
    };
    std::unordered_map<long long, std::vector<int>> grid;
    for (int b = 1; b <= nb; ++b) grid[key(pa.xp[b], pa.yp[b], pa.zp[b])].push_back(b);
    const float tol = 1e-3f * std::min(cp.dx, std::min(cp.dy, cp.dz));
    const auto offset = [&](int b) {
        return (std::fabs(bg.xn[b]) * T.offx + std::fabs(bg.yn[b]) * T.offy) + std::fabs(bg.zn[b]) * T.offz;
    };
    for (int b = 1; b <= nb; ++b) {
        const float ob = offset(b);
        for (int k = 0; k < 4; ++k) {
            const float o1 = (k & 1) ? 0.25f * bg.dist1p[b] : -0.25f * bg.dist1m[b];
            const float o2 = (k & 2) ? 0.25f * bg.dist2p[b] : -0.25f * bg.dist2m[b];
            const float sx = pa.xp[b] + ob * bg.xn[b] + o1 * bg.xt1[b] + o2 * bg.xt2[b];
            const float sy = pa.yp[b] + ob * bg.yn[b] + o1 * bg.yt1[b] + o2 * bg.yt2[b];
            const float sz = pa.zp[b] + ob * bg.zn[b] + o1 * bg.zt1[b] + o2 * bg.zt2[b];
            bool beyond = false;
            for (int cx = -1; cx <= 1 && !beyond; ++cx)
                for (int cy = -1; cy <= 1 && !beyond; ++cy)
                    for (int cz = -1; cz <= 1 && !beyond; ++cz) {
                        const auto it = grid.find(key(sx + cx * cell, sy + cy * cell, sz + cz * cell));
                        if (it == grid.end()) continue;
                        for (int c : it->second) {
                            const float nn = bg.xn[c] * bg.xn[b] + bg.yn[c] * bg.yn[b] + bg.zn[c] * bg.zn[b];
                            if (nn > 0.99f) continue;  // the same wall
                            const float rx = sx - pa.xp[c], ry = sy - pa.yp[c], rz = sz - pa.zp[c];
                            const float e = rx * bg.xn[c] + ry * bg.yn[c] + rz * bg.zn[c] - offset(c);
                            if (!(e < -tol && e > -2.0f * h)) continue;
                            const float a1 = rx * bg.xt1[c] + ry * bg.yt1[c] + rz * bg.zt1[c];
                            const float a2 = rx * bg.xt2[c] + ry * bg.yt2[c] + rz * bg.zt2[c];
                            if (a1 < -0.5f * bg.dist1m[c] - tol || a1 > 0.5f * bg.dist1p[c] + tol) continue;
                            if (a2 < -0.5f * bg.dist2m[c] - tol || a2 > 0.5f * bg.dist2p[c] + tol) continue;
                            beyond = true;
                            break;
                        }
                    }
            if (beyond) T.outside[static_cast<size_t>(b)] |= static_cast<uint8_t>(1u << k);
        }
    }
}

// Before a sweep: no deficit yet.
inline void semi_wall_clear() {
    float* D = swt.deficit.data();
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = 0; i <= cp.np; ++i) D[i] = 0.0f;
}

// After a sweep: 1 / gamma of every water particle from its deficit.
inline void semi_wall_gamma() {
    const float* D = swt.deficit.data();
    float* G = swt.ginv.data();
    const float gmin = swt.gamma_min;
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = cp.nbp1; i <= cp.np; ++i) {
        float g = 1.0f - D[i];
        g = g > gmin ? g : gmin;
        G[i] = 1.0f / g;
    }
    swt.ready = true;
}

// After a sweep: the accelerations of every water particle divided by the
// gamma the sweep used (its density and thermal-energy rates took it in
// their pairs), then the gamma of this sweep kept for the next.
inline void semi_wall_renormalise() {
    const float* G = swt.ginv.data();
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = cp.nbp1; i <= cp.np; ++i) {
        const float s = G[i];
        pa.dudt[i] *= s;
        pa.dvdt[i] *= s;
        pa.dwdt[i] *= s;
    }
    semi_wall_gamma();
}

}  // namespace sol
