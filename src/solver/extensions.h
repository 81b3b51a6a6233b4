// Extension physics, chosen per case in its SETTINGS file; every key is off
// by default, and a case without the file runs the plain model.
//
//   density_diffusion = delta   density diffusion of the delta-SPH scheme
//                               (0: off; 0.1 is the usual value)
//
// The terms are pure functions of a pair's quantities; ac_3D fills the
// per-run constants `xt` at the start of every sweep.
#pragma once

#include "../common/settings.h"

namespace sol {

inline fm::RealSetting density_diffusion_setting{
    "density_diffusion", 0.0, 0.0, 1.0,
    "delta of the density diffusion term (Molteni & Colagrossi 2009) with its hydrostatic part "
    "removed (Antuono et al. 2012); 0 is off, 0.1 the usual value"};

// Per-run constants of the extension terms, and the run's flags of the
// dynamic-boundary model (zero-filled with the rest of the state).
struct ExtensionConstants {
    bool diffusion;       // density diffusion on
    float diff_coef;      // delta * h * c0
    float diff_hydro;     // rho0 * g_z / c0^2: the hydrostatic density gradient, per metre of z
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

}  // namespace sol
