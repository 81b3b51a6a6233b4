// Particle shifting (Lind, Xu, Stansby & Rogers 2012, "Incompressible
// smoothed particle hydrodynamics for free-surface flows: a generalised
// diffusion-based algorithm for stability and validations for impulsive
// flows and propagating waves", J. Comput. Phys. 231, 1499-1523): SETTINGS
// particle_shifting = A, with dynamic boundary particles. Particles at rest
// on a lattice under pressure drift off their sites, slowly and ever
// faster, into a lattice the pressure term prefers; shifting moves each
// water particle, once a step, down the gradient of the particle
// concentration C_i = sum_j V_j W_ij (Fick's law):
//
//   dr_i = -D grad C_i,   grad C_i = sum_j V_j (1 + R (W_ij / W(dx))^n) grad_i W_ij,
//
// R = 0.2, n = 4 (Lind et al.: the term keeps pairs from clumping), the
// sum over water and wall particles alike, so that a particle is also kept
// off the walls as far as the water lattice holds it. The volumes are
// V_j = m_j / rho0, the particles' masses over the reference density: the
// concentration then depends on the arrangement and the masses alone, not
// on the densities, which the shift does not change. (The water is laid at
// its hydrostatic density with the mass rho dx dy dz, so that V_j stands 1 %
// above the lattice cell at the floor of a tank 0.2 m deep; this lifts the
// water a little: the energy of such a tank at rest rose by 3e-4 in 2 s.)
// Taken for the water as m_j / rho_j or as the lattice cell (m_j / rho0
// for the walls), a resting tank 6 layers deep stirred far more (median
// offset from the laid sites after 0.5 s 0.23 and 0.18 spacings, against
// 0.04 here; 10 layers deep: largest speed 0.19 and 0.13 sqrt(gH) after
// 2 s, some water pushed into the floor, against 0.005); with m_j / rho_j
// for both, 0.009.
// D = A h c0 dt: the shift in a unit of time does not depend on the step.
// The delta-plus scheme's weakly compressible form (Sun, Colagrossi,
// Marrone & Zhang 2017, Comput. Methods Appl. Mech. Engrg. 315, 25-49),
// D = CFL Ma (2h)^2 with dt = CFL h / c0, is A = 4 Ma (0.4 at Ma = 0.1).
// Each shifted particle's density and velocity are carried to its new
// position by their first-order Taylor expansion, as Lind et al. do:
// rho += dr . grad rho, u += dr . grad u (grad f_i = sum_j m_j / rho_j
// (f_j - f_i) grad_i W_ij, wall particles with their density and
// velocity), the pressure from the equation of state; without it a
// particle shifted up or down kept the density of its old depth.
//
// At the free surface the concentration falls for want of neighbours, and
// the full shift would push the water out across it. Near it, as Lind et
// al. do, only the shift along the surface is kept. A particle is at the
// surface when its moment matrix sum_j V_j (x_j - x_i) (x) grad_i W_ij has
// its smallest eigenvalue below 0.75 (Marrone, Colagrossi, Le Touze &
// Graziani 2010, J. Comput. Phys. 229, 3652-3663; on the cubic lattice the
// two top layers), and near it when one of those lies in its support (the
// next three layers); a particle near it keeps dr - (dr . n) n, with n the
// mean of the surface particles' concentration gradients in its support,
// weighted by the kernel, which points along the surface normal. The
// surface particles themselves are not shifted, their own gradient being
// nearly normal to the surface, nor those near it with a wall particle in
// their support: where the surface meets a wall, the wall particles above
// the water tilt the concentration gradients and the normal towards the
// wall, and what the projection leaves would push the water's edge off the
// wall and down (in a resting tank 0.3 m x 0.1 m, 10 layers deep, the
// largest speed after 2 s rose from 0.003 to 0.011 sqrt(gH) at A = 0.4). A shift
// is bounded by a tenth of the spacing, which no particle reaches at rest
// or in the cases' flows; it keeps a particle that meets a lone neighbour
// (a splash) from jumping.
//
// The shift is made at the start of each step, before its first sweep,
// from the cell lists of the positions at the start; the fluid's lists are
// then built again. The step's rate tables, rewritten by the sweep that
// follows, hold the pass's values meanwhile: (dxdt, dydt, dzdt) grad C,
// dTEdt the smallest eigenvalue, (xcor, ycor, zcor) the shift, drhodt and
// (dudt, dvdt, dwdt) the density's and the velocity's change.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "../common/fault.h"
#include "../common/settings.h"
#include "eos.h"
#include "extensions.h"
#include "grid_setup.h"
#include "kernel_correction.h"
#include "parallel.h"
#include "state.h"
#include "units.h"

namespace sol {

extern fm::RealSetting particle_shifting_setting;

struct ShiftControl {
    bool on;
    int step;  // the step of the last shift (dr.itime)
};
inline ShiftControl shift_control{false, -1};

// At loading, before any output is opened: the cases shifting does not
// serve are refused (under the repulsive-force model the walls are not
// particles of the volume and the concentration falls towards them; under
// MPI a particle's support may reach beyond its rank's halo).
inline void check_particle_shifting(int i_BC_kind) {
    shift_control.on = false;
    shift_control.step = -1;
    if (!(particle_shifting_setting.value() > 0.0)) return;
    const std::string at = fm::case_settings().path() + ": line " + std::to_string(particle_shifting_setting.line()) +
                           ": key \"particle_shifting\": ";
    if (i_BC_kind != 2)
        fm::die(at + "needs dynamic boundary particles (i_BC_kind = 2 in INDAT); this case has i_BC_kind = " +
                std::to_string(i_BC_kind));
    if (par::ranks() > 1)
        fm::die(at + "runs on one process only; this run has " + std::to_string(par::ranks()) + " MPI ranks");
    shift_control.on = true;
}

namespace shift_detail {

constexpr float surface_bound = 0.75f;  // Marrone et al. 2010

}  // namespace shift_detail

// The shift of every water particle, applied; true when it was made.
inline bool shift_particles() {
    if (!shift_control.on || shift_control.step == dr.itime) return false;
    shift_control.step = dr.itime;
    using namespace shift_detail;
    const int n0 = cp.nbp1, np = cp.np;
    const float wdx = 1.0f / kernel_3D(cp.dx, 0.0f, 0.0f, cp.dx * cp.dx, 1).W;  // 1 / W(dx)
    const double inv_rho0 = 1.0 / cp.rho0;
    float* const gx = pa.dxdt;
    float* const gy = pa.dydt;
    float* const gz = pa.dzdt;
    float* const lam = pa.dTEdt;
    float* const sx = pa.xcor;
    float* const sy = pa.ycor;
    float* const sz = pa.zcor;
    float* const crho = pa.drhodt;
    float* const cuu = pa.dudt;
    float* const cvv = pa.dvdt;
    float* const cww = pa.dwdt;
    // the concentration gradient and the surface indicator
#pragma omp parallel for schedule(dynamic, 64) num_threads(threads_in_use)
    for (int i = n0; i <= np; ++i) {
        double g[3] = {}, s[6] = {};
        if (pa.iflag[i] != 0)
            for_each_neighbour(pa.xp[i], pa.yp[i], pa.zp[i], [&](int j, float dx, float dy, float dz, float rr2) {
                const KernelValue k = kernel_3D(dx, dy, dz, rr2, 1);
                const double v = static_cast<double>(pa.pm[j]) * inv_rho0;
                const double t = k.W * wdx, t2 = t * t;
                const double a = v * (1.0 + 0.2 * t2 * t2);
                g[0] += a * k.frx, g[1] += a * k.fry, g[2] += a * k.frz;
                s[0] -= v * dx * k.frx, s[1] -= v * dx * k.fry, s[2] -= v * dx * k.frz;
                s[3] -= v * dy * k.fry, s[4] -= v * dy * k.frz, s[5] -= v * dz * k.frz;
            });
        gx[i] = static_cast<float>(g[0]);
        gy[i] = static_cast<float>(g[1]);
        gz[i] = static_cast<float>(g[2]);
        lam[i] = pa.iflag[i] != 0 ? static_cast<float>(smallest_eigenvalue(s[0], s[1], s[2], s[3], s[4], s[5])) : 0.0f;
    }
    // the shifts: none at the surface, along it near it, none where it meets a wall
    const float D = static_cast<float>(particle_shifting_setting.value()) * cp.h * cp.cs0 * cp.dt;
    const float cap = 0.1f * std::min(cp.dx, std::min(cp.dy, cp.dz));
#pragma omp parallel for schedule(dynamic, 64) num_threads(threads_in_use)
    for (int i = n0; i <= np; ++i) {
        float dx = 0.0f, dy = 0.0f, dz = 0.0f;
        if (pa.iflag[i] != 0) {
            dx = -D * gx[i], dy = -D * gy[i], dz = -D * gz[i];
            bool near = false, walls = false;
            double n[3] = {};
            if (lam[i] < surface_bound) {
                dx = dy = dz = 0.0f;  // at the surface: none
            } else {
                for_each_neighbour(pa.xp[i], pa.yp[i], pa.zp[i], [&](int j, float ex, float ey, float ez, float rr2) {
                    if (j < n0) walls = true;
                    if (j < n0 || pa.iflag[j] == 0 || !(lam[j] < surface_bound)) return;
                    near = true;
                    const double w = kernel_3D(ex, ey, ez, rr2, 1).W;
                    n[0] += w * gx[j], n[1] += w * gy[j], n[2] += w * gz[j];
                });
            }
            if (near && walls) {
                dx = dy = dz = 0.0f;  // where the surface meets a wall: none
            } else if (near) {
                const double nn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                if (nn > 0.0) {
                    const double e[3] = {n[0] / nn, n[1] / nn, n[2] / nn};
                    const double d = dx * e[0] + dy * e[1] + dz * e[2];
                    dx = static_cast<float>(dx - d * e[0]);
                    dy = static_cast<float>(dy - d * e[1]);
                    dz = static_cast<float>(dz - d * e[2]);
                } else {
                    dx = dy = dz = 0.0f;
                }
            }
            const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (len > cap) {
                const float f = cap / len;
                dx *= f, dy *= f, dz *= f;
            }
        }
        // density and velocity carried to the new position: dr . grad
        float cr = 0.0f, cu = 0.0f, cv = 0.0f, cw = 0.0f;
        if (dx != 0.0f || dy != 0.0f || dz != 0.0f) {
            double g[12] = {};  // grad rho, grad u, grad v, grad w
            const float ri = pa.rhop[i], ui = pa.up[i], vi = pa.vp[i], wi = pa.wp[i];
            for_each_neighbour(pa.xp[i], pa.yp[i], pa.zp[i], [&](int j, float ex, float ey, float ez, float rr2) {
                const KernelValue k = kernel_3D(ex, ey, ez, rr2, 1);
                const double v = static_cast<double>(pa.pm[j]) / pa.rhop[j];
                const double f[4] = {pa.rhop[j] - ri, pa.up[j] - ui, pa.vp[j] - vi, pa.wp[j] - wi};
                for (int q = 0; q < 4; ++q) {
                    g[3 * q] += v * f[q] * k.frx;
                    g[3 * q + 1] += v * f[q] * k.fry;
                    g[3 * q + 2] += v * f[q] * k.frz;
                }
            });
            cr = static_cast<float>(dx * g[0] + dy * g[1] + dz * g[2]);
            cu = static_cast<float>(dx * g[3] + dy * g[4] + dz * g[5]);
            cv = static_cast<float>(dx * g[6] + dy * g[7] + dz * g[8]);
            cw = static_cast<float>(dx * g[9] + dy * g[10] + dz * g[11]);
        }
        sx[i] = dx, sy[i] = dy, sz[i] = dz;
        crho[i] = cr, cuu[i] = cu, cvv[i] = cv, cww[i] = cw;
    }
#pragma omp parallel for schedule(static) num_threads(threads_in_use)
    for (int i = n0; i <= np; ++i) {
        pa.xp[i] += sx[i];
        pa.yp[i] += sy[i];
        pa.zp[i] += sz[i];
        if (crho[i] != 0.0f) {
            pa.rhop[i] += crho[i];
            pa.p[i] = eos_pressure(pa.rhop[i]);
        }
        pa.up[i] += cuu[i];
        pa.vp[i] += cvv[i];
        pa.wp[i] += cww[i];
    }
    if (cp.i_periodicOBs[2] == 1)  // back into the period, as check_limits_3D does
        for (int i = n0; i <= np; ++i) {
            if (pa.iflag[i] != 1) continue;
            if (pa.yp[i] > cp.ymax_container)
                pa.yp[i] = static_cast<float>(pa.yp[i] - cp.ymax_container_d + cp.ymin_container_d);
            else if (pa.yp[i] < cp.ymin_container)
                pa.yp[i] = static_cast<float>(cp.ymax_container_d - (cp.ymin_container_d - pa.yp[i]));
        }
    return true;
}

}  // namespace sol
