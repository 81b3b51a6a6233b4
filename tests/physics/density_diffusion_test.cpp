// The density-diffusion pair term: water in hydrostatic balance gives no
// flux, a density jump at one height flows from the denser particle to the
// other, and the flux conserves the volume-weighted density sum. The
// artificial viscosity: Monaghan's Pi for approaching particles, nothing for
// receding ones.
#include <gtest/gtest.h>

#include <cmath>

#include "solver/extensions.h"

namespace {

using sol::ExtensionConstants;

// delta = 0.1, h = 0.02, c0 = 14 m/s, rho0 = 1000, g = -9.81 m/s^2
ExtensionConstants constants() {
    ExtensionConstants c{};
    c.diffusion = true;
    c.diff_coef = 0.1f * 0.02f * 14.0f;
    c.diff_hydro = 1000.0f * -9.81f / (14.0f * 14.0f);
    return c;
}

// r.gradW of a pair 0.02 apart with F = (1/r) dW/dr = -2e5
constexpr float rr2 = 0.0004f, r_grad = -2.0e5f * rr2, eta2 = 4e-6f;

TEST(DensityDiffusion, HydrostaticDensitiesGiveNoFlux) {
    const ExtensionConstants c = constants();
    // i 0.02 below j: its hydrostatic density is higher by rho0 g dz / c0^2
    const float drho = 1000.0f * 9.81f * 0.02f / (14.0f * 14.0f);
    const float f = sol::density_diffusion_pair(1000.0f + drho, 1000.0f, -0.02f, r_grad, rr2, eta2, c);
    EXPECT_NEAR(f, 0.0f, 1e-3f * c.diff_coef * 2.0f * drho * (-r_grad / (rr2 + eta2)));
}

TEST(DensityDiffusion, AJumpAtOneHeightFlowsToTheLighterParticle) {
    const ExtensionConstants c = constants();
    const float vi = 8e-6f, vj = 4e-6f;
    const float f = sol::density_diffusion_pair(1000.0f, 1002.0f, 0.0f, r_grad, rr2, eta2, c);
    // delta h c0 * 2 (rho_j - rho_i) * (-r.gradW) / (r^2 + eta^2)
    const double expect = 0.1 * 0.02 * 14.0 * 4.0 * 2.0e5 * 0.0004 / 0.000404;
    EXPECT_NEAR(f, expect, 1e-5 * expect);
    const float ar_i = f * vj, ar_j = -f * vi;  // as the sweep adds them
    EXPECT_GT(ar_i, 0.0f);
    EXPECT_LT(ar_j, 0.0f);
    EXPECT_NEAR(vi * ar_i + vj * ar_j, 0.0f, 1e-6f * vi * ar_i);
    // seen from j the flux is the same pair's, reversed
    EXPECT_FLOAT_EQ(sol::density_diffusion_pair(1002.0f, 1000.0f, 0.0f, r_grad, rr2, eta2, c), -f);
}

TEST(ArtificialViscosity, MonaghansPiForApproachingParticlesOnly) {
    ExtensionConstants c{};
    c.art_visc = true;
    c.av_coef = 0.01f * 0.02f;  // alpha h
    // r = (0.01, 0, 0), v_ab = (-0.1, 0, 0): v.r = -1e-3, r^2 + eta^2 = 1e-4 + 4e-6
    const float vr = -1e-3f / (1e-4f + 4e-6f), cbar = 14.0f, rho = 1000.0f;
    // Pi = -alpha cbar mu / rho, mu = h v.r / (r^2 + eta^2)
    const double pi = 0.01 * 14.0 * (0.02 * 1e-3 / 1.04e-4) / 1000.0;
    EXPECT_NEAR(sol::artificial_viscosity_pair(vr, cbar, 1.0f / rho, c), pi, 1e-6 * pi);
    EXPECT_EQ(sol::artificial_viscosity_pair(-vr, cbar, 1.0f / rho, c), 0.0f);
    EXPECT_EQ(sol::artificial_viscosity_pair(0.0f, cbar, 1.0f / rho, c), 0.0f);
}

}  // namespace
