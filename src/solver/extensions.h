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
//   wall_force = lennard_jones  under the repulsive-force model, a wall force
//                               that is the gradient of a potential, zero at
//                               one spacing from the wall (Monaghan 1994),
//                               along the wall normals (Monaghan & Kos 1999)
//   wall_force_lj_scale = s     its strength D = s g h_SWL (default 5)
//   wall_force = semi_analytical  under the repulsive-force model, in place of
//                               its force, the wall as the surface where the
//                               water ends: its pressure, its share of the
//                               density rate and the kernel's renormalisation
//                               (Kulasegaram et al. 2004; Ferrand et al. 2013),
//                               the density rate paired with the pressure
//                               gradient so that the water's energy is kept,
//                               with the lennard_jones force as a backstop;
//                               fixed walls, one process
//   velocity_correction = eps   the factor of the velocity correction (XSPH,
//                               Monaghan 1989) in place of INDAT's 0.5; 0:
//                               particles move with their own velocity
//   artificial_viscosity = alpha  Monaghan's artificial viscosity (1992) in
//                               every water pair and water-wall pair of
//                               dynamic boundaries, on top of the case's
//                               viscosity (0: off)
//   wall_pressure = extrapolated  dynamic boundaries: every wall particle takes
//                               before each sweep the pressure the water beside
//                               it extrapolates to it (Adami, Hu & Adams 2012),
//                               instead of only before the first
//   wall_density = mirrored     dynamic boundaries: every fixed wall particle
//                               takes at each step the density the water
//                               extrapolates to it from its ghost point, its
//                               mirror image across the wall (English et al.
//                               2022)
//   kernel_gradient = corrected  dynamic boundaries: the water's pressure term
//                               with the kernel gradient corrected by each
//                               particle's inverse moment matrix (Bonet & Lok
//                               1999), exact for linear pressure fields
//                               (kernel_correction.h)
//   wall_energy = thermal       dynamic boundaries: the wall particles keep
//                               their share of each water-wall pair's work
//                               as thermal energy (ENERGY's last field);
//                               output only
//   particle_shifting = A       dynamic boundaries: once a step every water
//                               particle moves down the gradient of the
//                               particle concentration, dr = -A h c0 dt grad C
//                               (Lind et al. 2012), only along the free
//                               surface at and near it (0: off;
//                               particle_shifting.h)
//
// The terms are pure functions of a pair's quantities; ac_3D fills the
// per-run constants `xt` at the start of every sweep.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "../common/fault.h"
#include "../common/settings.h"

namespace sol {

// The keys above (the last one read by kernel_correction.h), defined in
// ini_divide_3D.cpp.
extern fm::RealSetting density_diffusion_setting;
extern fm::WordSetting wall_force_setting;
extern fm::RealSetting wall_force_scale_setting;
extern fm::RealSetting velocity_correction_setting;
extern fm::RealSetting wall_force_lj_scale_setting;
extern fm::RealSetting artificial_viscosity_setting;
extern fm::WordSetting wall_pressure_setting;
extern fm::WordSetting wall_density_setting;
extern fm::WordSetting kernel_gradient_setting;
extern fm::WordSetting wall_energy_setting;
extern fm::RealSetting particle_shifting_setting;

// At loading, before any output is touched: settings that do not fit the
// case are refused with the file, the line and the key; those that replace
// a case value are applied (eps: the velocity-correction factor).
inline void apply_extension_settings(int i_BC_kind, float& eps) {
    if (velocity_correction_setting.given()) eps = static_cast<float>(velocity_correction_setting.value());
    const std::string& w = wall_force_setting.value();
    const auto refuse = [&](const char* model, int kind) {
        fm::die(fm::case_settings().path() + ": line " + std::to_string(wall_force_setting.line()) +
                ": key \"wall_force\": " + w + " needs " + model + " (i_BC_kind = " +
                std::to_string(kind) + " in INDAT); this case has i_BC_kind = " +
                std::to_string(i_BC_kind));
    };
    if (w == "kajtar" && i_BC_kind != 2) refuse("dynamic boundary particles", 2);
    if ((w == "lennard_jones" || w == "semi_analytical") && i_BC_kind != 1) refuse("the repulsive-force model", 1);
    if (wall_pressure_setting.value() == "extrapolated" && i_BC_kind != 2)
        fm::die(fm::case_settings().path() + ": line " + std::to_string(wall_pressure_setting.line()) +
                ": key \"wall_pressure\": extrapolated needs dynamic boundary particles (i_BC_kind = 2 "
                "in INDAT); this case has i_BC_kind = " + std::to_string(i_BC_kind));
    if (wall_energy_setting.value() == "thermal" && i_BC_kind != 2)
        fm::die(fm::case_settings().path() + ": line " + std::to_string(wall_energy_setting.line()) +
                ": key \"wall_energy\": thermal needs dynamic boundary particles (i_BC_kind = 2 in INDAT); "
                "this case has i_BC_kind = " + std::to_string(i_BC_kind));
    if (wall_density_setting.value() == "mirrored") {
        const std::string at = fm::case_settings().path() + ": line " +
                               std::to_string(wall_density_setting.line()) + ": key \"wall_density\": mirrored ";
        if (i_BC_kind != 2)
            fm::die(at + "needs dynamic boundary particles (i_BC_kind = 2 in INDAT); this case has i_BC_kind = " +
                    std::to_string(i_BC_kind));
        if (wall_pressure_setting.value() == "extrapolated")
            fm::die(at + "and wall_pressure = extrapolated (line " + std::to_string(wall_pressure_setting.line()) +
                    ") both set the wall particles' density: give one of them");
    }
}

// Per-run constants of the extension terms, and the run's flags of the
// dynamic-boundary model (zero-filled with the rest of the state).
// c ? a : b by the bits of a and b, free of branches: the compiler keeps
// the arithmetic of both outside of any branch, so that loops over pairs
// evaluate both in vector lanes and pick by mask.
inline float pick(bool c, float a, float b) {
    std::uint32_t ua, ub;
    std::memcpy(&ua, &a, sizeof ua);
    std::memcpy(&ub, &b, sizeof ub);
    const std::uint32_t m = 0u - static_cast<std::uint32_t>(c);
    const std::uint32_t r = (ua & m) | (ub & ~m);
    float f;
    std::memcpy(&f, &r, sizeof f);
    return f;
}

struct ExtensionConstants {
    bool diffusion;       // density diffusion on
    float diff_coef;      // delta * h * c0
    float diff_hydro;     // rho0 * g_z / c0^2: the hydrostatic density gradient, per metre of z
    bool kajtar;          // conservative wall force on
    float kaj_K;          // its strength K (m^2/s^2)
    float one_over_h;
    bool lj;              // repulsive-force model: the Lennard-Jones wall force in place of its own
    float lj_D;           // its strength D (m^2/s^2)
    float lj_dx, lj_dy, lj_dz;  // its range r0 along the normals of x, y and z walls
    bool walls_set;       // dynamic boundaries: wall densities taken from the water (once a run)
    bool walls_every_sweep;  // ... and before every sweep (wall_pressure = extrapolated)
    bool art_visc;        // artificial viscosity on
    float av_coef;        // alpha * h
    bool gathering;       // the sweep only gathers the water's pressure at the walls
    bool mirrored;        // dynamic boundaries: wall densities from the ghost points (wall_density = mirrored)
    int mirrored_step;    // ... the step they were last taken in (dr.itime)
    bool semi;            // repulsive-force model: the semi-analytical wall in place of its force
    bool wall_te;         // dynamic boundaries: the walls' thermal energy kept (wall_energy = thermal)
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

// Artificial viscosity of the pair (Monaghan 1992), as a share of the
// pressure factor (p_a/rho_a^2 + p_b/rho_b^2) of the momentum and energy
// equations: Pi_ab = -alpha c_ab mu_ab / rho_ab for approaching particles,
// mu_ab = h v_ab . r_ab / (r^2 + eta^2), else 0. vr = v_ab . r_ab / (r^2 +
// eta^2) and rhoinv = 1 / rho_ab as the pair has them; no division.
inline float artificial_viscosity_pair(float vr, float cbar, float rhoinv, const ExtensionConstants& c) {
    const float pi = -c.av_coef * cbar * vr * rhoinv;
    return vr < 0.0f ? pi : 0.0f;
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

// Repulsive-force model, SETTINGS wall_force = lennard_jones: force per
// unit mass on fluid particle a from boundary particle b, along b's normal,
//   f = D [(r0/y)^12 - (r0/y)^4] / y * P,   0 < y < r0, else 0,
// the boundary force of Monaghan (1994) with its exponents 12 and 4 and r0
// the initial spacing, taken of the normal distance y to b's plane and
// spread over b's patch by the edge fade P of Monaghan & Kos (1999). The
// fades of a flat wall's particles add up to one, so that the force of the
// wall is D [..]/y along its normal: the gradient of a potential of y alone,
// which does no work over a closed path, and which is zero where the case
// files lay the water, one spacing off the walls. ynorm is the normal
// distance of the model's own force, P its edge fade, (xn, yn, zn) b's
// normal; r0 = |n_x| dx + |n_y| dy/2 + |n_z| dz, the gap the case files
// leave along the normal (under this model the rows of water stand half a
// spacing off the walls across y and one spacing off the others).
inline float lennard_jones_wall(float ynorm, float P, float xn, float yn, float zn,
                                const ExtensionConstants& c) {
    const float r0 = (std::fabs(xn) * c.lj_dx + std::fabs(yn) * c.lj_dy) + std::fabs(zn) * c.lj_dz;
    const float s = r0 / ynorm;
    const float s2 = s * s, s4 = s2 * s2;
    return pick((ynorm > 0.0f) & (ynorm < r0), c.lj_D * ((s4 * s4 * s4 - s4) / ynorm) * P, 0.0f);
}

}  // namespace sol
