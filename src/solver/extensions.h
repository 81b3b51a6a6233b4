// Extension physics, chosen per case in its SETTINGS file; every key is off
// by default, and a case without the file runs the plain model.
//
//   density_diffusion = delta   density diffusion of the delta-SPH scheme
//                               (0: off; 0.1 is the usual value)
//   wall_force = kajtar         a conservative wall force (Monaghan & Kajtar
//                               2009) between water and wall particles, in
//                               addition to the wall pressure of dynamic
//                               boundaries (refused under the repulsive-force
//                               model: its single wall layer lets water pass
//                               between the wall particles)
//   wall_force_scale = s        its strength K = s g h_SWL (default 0.25)
//
// The terms are pure functions of a pair's quantities; ac_3D fills the
// per-run constants `xt` at the start of every sweep.
#pragma once

#include <cmath>
#include <string>

#include "../common/fault.h"
#include "../common/settings.h"

namespace sol {

inline fm::RealSetting density_diffusion_setting{
    "density_diffusion", 0.0, 0.0, 1.0,
    "delta of the density diffusion term (Molteni & Colagrossi 2009) with its hydrostatic part "
    "removed (Antuono et al. 2012); 0 is off, 0.1 the usual value"};

inline fm::WordSetting wall_force_setting{
    "wall_force", "model", {"model", "kajtar"},
    "model: the boundary model's own wall force; kajtar: with dynamic boundary particles, the "
    "conservative force of Monaghan & Kajtar (2009) between water and wall particles in addition "
    "to their pressure"};
inline fm::RealSetting wall_force_scale_setting{
    "wall_force_scale", 0.25, 0.0, 100.0,
    "strength of the kajtar wall force, K = wall_force_scale * g * h_SWL"};

// Settings that do not fit the case, refused at loading (before any output
// is touched) with the file, the line and the key.
inline void check_extension_settings(int i_BC_kind) {
    if (wall_force_setting.value() == "kajtar" && i_BC_kind != 2)
        fm::die(fm::case_settings().path() + ": line " + std::to_string(wall_force_setting.line()) +
                ": key \"wall_force\": kajtar needs dynamic boundary particles (i_BC_kind = 2 in "
                "INDAT); this case has i_BC_kind = " + std::to_string(i_BC_kind));
}

// Per-run constants of the extension terms, and the run's flags of the
// dynamic-boundary model (zero-filled with the rest of the state).
struct ExtensionConstants {
    bool diffusion;       // density diffusion on
    float diff_coef;      // delta * h * c0
    float diff_hydro;     // rho0 * g_z / c0^2: the hydrostatic density gradient, per metre of z
    bool kajtar;          // conservative wall force on
    float kaj_K;          // its strength K (m^2/s^2)
    float one_over_h;
    bool walls_set;       // dynamic boundaries: wall densities taken from the water (once a run)
    bool gathering;       // the sweep only gathers the water's pressure at the walls
};
inline ExtensionConstants xt;

// Density diffusion of the pair (i, j) (Molteni & Colagrossi 2009):
//   drho_i/dt += delta h c0 * psi_ij * 2 (r_ji . grad_i W) / (r^2 + eta^2) * V_j,
//   drho_j/dt -= the same with V_i,
// where psi_ij = rho_j - rho_i less the difference of the hydrostatic
// densities at the two heights, rho0 g (z_i - z_j) / c0^2, so that water at
// rest keeps its hydrostatic density (Antuono et al. 2012, their correction
// for a hydrostatic field, linearised in the equation of state). dz = z_i -
// z_j, r_grad = r_ij . grad_i W (negative inside the support). Returns the
// factor F of ar(i) += F * V_j, ar(j) -= F * V_i.
inline float density_diffusion_pair(float rho_i, float rho_j, float dz, float r_grad, float rr2,
                                    float eta2, const ExtensionConstants& c) {
    const float psi = (rho_j - rho_i) + c.diff_hydro * dz;
    return c.diff_coef * (2.0f * psi) * (-r_grad / (rr2 + eta2));
}

// Conservative wall force on water particle a from wall particle b, after
// Monaghan & Kajtar (2009): central, a function of the distance alone, so
// that it derives from a potential and creates no energy:
//   f_a = K w(q) r_ab / r^2 * 2 m_b / (m_a + m_b),  w(q) = (1 + 2q)(1 - q/2)^4,
// q = r/h < 2 (the Wendland shape, w(0) = 1). (dx, dy, dz) = r_a - r_b.
struct WallForce {
    float fx, fy, fz;
};
inline WallForce kajtar_wall_force(float dx, float dy, float dz, float rr2, float m_a, float m_b,
                                   const ExtensionConstants& c) {
    const float q = std::sqrt(rr2) * c.one_over_h;
    const float t = 1.0f - 0.5f * q;
    const float t2 = t * t;
    const float w = q < 2.0f ? (1.0f + 2.0f * q) * (t2 * t2) : 0.0f;
    const float s = c.kaj_K * w / rr2 * (2.0f * m_b / (m_a + m_b));
    return {s * dx, s * dy, s * dz};
}

}  // namespace sol
