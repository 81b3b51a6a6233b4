// Corrected kernel gradient (Bonet & Lok 1999, "Variational and momentum
// preservation aspects of Smooth Particle Hydrodynamic formulations",
// Comput. Methods Appl. Mech. Engrg. 180, 97-115): SETTINGS kernel_gradient
// = corrected, with dynamic boundary particles. On a particle lattice the
// kernel gradient does not reproduce the gradient of a linear field: the
// moment matrix
//
//   M_i = sum_j V_j (x_j - x_i) (x) grad_i W_ij,   V_j = m_j / rho_j,
//
// which is the identity for the exact integral, is about 0.98 I at the
// spacings the cases use, so that water at rest needs a pressure gradient
// 2 % above rho g to carry its weight. The corrected gradient L_i grad_i W_ij
// with L_i = M_i^-1 is exact for linear fields. In the pressure term of a
// water pair it enters as 0.5 (L_i + L_j) grad_i W_ij, which is odd in the
// pair as grad W is, so that the pair's forces stay equal and opposite and
// linear momentum is kept; a water particle a and a wall particle b (which
// does not move) use L_a. The density rate and the pressure's share of the
// thermal energy take the same gradient G_ij: the pair's pressure work on
// the kinetic energy, -m_i m_j (P_i/rho_i^2 + P_j/rho_j^2) v_ij . G_ij, is
// then exactly what the two particles' compression stores, so that the sum
// of kinetic, potential and thermal energy is kept as with the plain
// gradient (the density rate the adjoint of the pressure gradient, Bonet &
// Lok 1999). Paired with the plain gradient instead, the corrected force did
// work no energy equation paid for (a collapsing column gained 2 % of the
// potential energy it released). The viscous terms, the density diffusion
// and the velocity gradients keep the plain gradient.
//
// Since grad_i W_ij is along x_i - x_j, M_i is symmetric; its six entries
// are summed over every particle in the support (water and walls). Where
// the support is cut short (at the free surface) M_i is far from the
// identity and its inverse would amplify the force of a few neighbours:
// particles whose M_i has its smallest eigenvalue below 0.9 keep L_i = I.
// The smallest eigenvalue tells a particle near the free surface
// (Marrone et al. 2010, "Fast free-surface detection and level-set
// function definition in SPH solvers", J. Comput. Phys. 229, who take
// 0.75 as the bound of the interior); on the cubic lattice at h = 0.92
// sqrt(3) dx it is 0.49 in the top layer, 0.71 in the second, 0.97 in the
// third and 0.98 below, and the bound 0.9 lies clear of the layers' values
// (near 0.75 the particles of the second layer switch on and off as they
// move). M is formed before the first sweep of each step, from the
// positions at its start.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "../common/fault.h"
#include "../common/settings.h"
#include "extensions.h"
#include "grid_setup.h"
#include "parallel.h"
#include "state.h"
#include "units.h"

namespace sol {

// At loading, before any output is opened: the cases the correction does
// not serve are refused (under the repulsive-force model the walls are not
// particles of the volume; under MPI a particle's support may reach beyond
// its rank's halo); kc.on says whether it is in force.
inline void check_kernel_correction(int i_BC_kind) {
    kc.on = false;
    kc.step = -1;
    if (kernel_gradient_setting.value() != "corrected") return;
    const std::string at = fm::case_settings().path() + ": line " + std::to_string(kernel_gradient_setting.line()) +
                           ": key \"kernel_gradient\": corrected ";
    if (i_BC_kind != 2)
        fm::die(at + "needs dynamic boundary particles (i_BC_kind = 2 in INDAT); this case has i_BC_kind = " +
                std::to_string(i_BC_kind));
    if (par::ranks() > 1)
        fm::die(at + "runs on one process only; this run has " + std::to_string(par::ranks()) + " MPI ranks");
    kc.on = true;
}

// The smallest eigenvalue of the symmetric matrix (a b c / b d e / c e f),
// by the trigonometric form of the cubic's roots (Smith 1961, "Eigenvalues
// of a symmetric 3 x 3 matrix", Commun. ACM 4, 168).
inline double smallest_eigenvalue(double a, double b, double c, double d, double e, double f) {
    const double off = b * b + c * c + e * e;
    const double q = (a + d + f) / 3.0;
    const double p2 = (a - q) * (a - q) + (d - q) * (d - q) + (f - q) * (f - q) + 2.0 * off;
    if (p2 <= 1e-30 * (q * q + 1e-300)) return q;
    const double p = std::sqrt(p2 / 6.0);
    const double A = (a - q) / p, D = (d - q) / p, F = (f - q) / p, B = b / p, C = c / p, E = e / p;
    double r = 0.5 * (A * (D * F - E * E) - B * (B * F - E * C) + C * (B * E - D * C));
    r = r < -1.0 ? -1.0 : (r > 1.0 ? 1.0 : r);
    const double phi = std::acos(r) / 3.0;
    return q + 2.0 * p * std::cos(phi + 2.0943951023931957);
}

// Every water particle's L = M^-1 (or I) into kc; wall rows are unused.
// Each particle's sums run over the cells in a fixed order, whatever the
// thread count.
inline void kernel_correction_matrices() {
    const int n0 = cp.nb + 1, np = cp.np;
#pragma omp parallel for schedule(dynamic, 64) num_threads(threads_in_use)
    for (int i = n0; i <= np; ++i) {
        double m[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 1.0};  // xx xy xz yy yz zz
        if (pa.iflag[i] != 0) {
            double s[6] = {};
            for_each_neighbour(pa.xp[i], pa.yp[i], pa.zp[i], [&](int j, float dx, float dy, float dz, float rr2) {
                const KernelValue k = kernel_3D(dx, dy, dz, rr2, 1);
                // (x_j - x_i) (x) grad_i W = -d (x) grad_i W, V_j = m_j / rho_j
                const double v = -static_cast<double>(pa.pm[j]) / pa.rhop[j];
                s[0] += v * dx * k.frx;
                s[1] += v * dx * k.fry;
                s[2] += v * dx * k.frz;
                s[3] += v * dy * k.fry;
                s[4] += v * dy * k.frz;
                s[5] += v * dz * k.frz;
            });
            if (smallest_eigenvalue(s[0], s[1], s[2], s[3], s[4], s[5]) >= 0.9) {
                // the inverse of a symmetric matrix: its cofactors over its determinant
                const double c0 = s[3] * s[5] - s[4] * s[4], c1 = s[2] * s[4] - s[1] * s[5],
                             c2 = s[1] * s[4] - s[2] * s[3];
                const double det = s[0] * c0 + s[1] * c1 + s[2] * c2;
                m[0] = c0 / det;
                m[1] = c1 / det;
                m[2] = c2 / det;
                m[3] = (s[0] * s[5] - s[2] * s[2]) / det;
                m[4] = (s[1] * s[2] - s[0] * s[4]) / det;
                m[5] = (s[0] * s[3] - s[1] * s[1]) / det;
            }
        }
        kc.lxx[i] = static_cast<float>(m[0]);
        kc.lxy[i] = static_cast<float>(m[1]);
        kc.lxz[i] = static_cast<float>(m[2]);
        kc.lyy[i] = static_cast<float>(m[3]);
        kc.lyz[i] = static_cast<float>(m[4]);
        kc.lzz[i] = static_cast<float>(m[5]);
    }
}

// The corrected gradient 0.5 (L_i + L_j) g of a water pair, from the sums
// s = L_i + L_j of the two particles' entries (a wall pair: s = 2 L_a).
struct Gradient {
    float x, y, z;
};
inline Gradient corrected_gradient(float sxx, float sxy, float sxz, float syy, float syz, float szz, float gx,
                                   float gy, float gz) {
    return {0.5f * ((sxx * gx + sxy * gy) + sxz * gz), 0.5f * ((sxy * gx + syy * gy) + syz * gz),
            0.5f * ((sxz * gx + syz * gy) + szz * gz)};
}

}  // namespace sol
