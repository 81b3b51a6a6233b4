// Laminar + sub-particle-scale viscosity: the closing unit's stresses,
// gravity and position rates, and the viscous pair term.
#include <cmath>

#include "core_fixture.h"
#include "solver/pair_fields.h"

using namespace coretest;

namespace {

// With dx = 0.02, dp_SPS = 0.034641 / 3 = 0.011547 and its square is 1.3333e-4, so CI_dp2 =
// 5.867e-7 and Cs_dp2 = 0.0144 * 1.3333e-4 = 1.92e-6.
void sps_constants() {
    fresh_case(0.026f);
    cp.dx = cp.dy = cp.dz = 0.02f;
    cp.dp_SPS = std::sqrt(cp.dx * cp.dx + cp.dy * cp.dy + cp.dz * cp.dz) / 3.0f;
    cp.c23 = 2.0f / 3.0f;
    cp.CI_dp2 = 0.0044f * cp.dp_SPS * cp.dp_SPS;
    cp.Cs_dp2 = (0.12f * cp.dp_SPS) * (0.12f * cp.dp_SPS);
    cp.viscos_val = 1.0e-6f;
    dr.grx = 0.0f;
    dr.gry = 0.0f;
    dr.grz = -9.81f;
}

}  // namespace

TEST(SpsClosure, PureShear) {
    sps_constants();
    counts(0, 0, 2);
    const float s = 3.0f;
    for (int i = 1; i <= 2; ++i) {
        put(i, 0, 0, 0);
        // Equal cross gradients make a strain without rotation; the opposite signs of the two
        // particles show which stresses follow the sign of the shear.
        sw.dudy[i] = sw.dvdx[i] = (i == 1 ? s : -s);
    }
    // A second density shows that each stress is divided by its own particle's density.
    pa.rhop[2] = 1010.0f;
    correct_rates_3D();
    for (int i = 1; i <= 2; ++i) {
        const double si = i == 1 ? s : -s, rho = pa.rhop[i];
        // The strain magnitude sqrt(2 Sij Sij) is 2|s| here. For s = 3, nu_t = 1.92e-6 * 6 =
        // 1.152e-5 and tau_xy = 1.152e-5 * 6 / 1000 = 6.912e-8, so the tolerances have to be
        // relative.
        const double nu_t = cp.Cs_dp2 * 2 * std::fabs(si);
        EXPECT_NEAR(sw.tau_xy[i], nu_t * 2 * si / rho, 1e-6 * std::fabs(nu_t * 2 * si / rho));
        // The isotropic part takes the square of the strain magnitude, 36, and is therefore
        // negative for either sign of shear: -5.867e-7 * 36 / 1000 = -2.112e-8 for the first
        // particle.
        const double iso = -cp.CI_dp2 * 4 * si * si / rho;
        EXPECT_NEAR(sw.tau_xx[i], iso, 1e-6 * std::fabs(iso));
        EXPECT_NEAR(sw.tau_yy[i], iso, 1e-6 * std::fabs(iso));
        EXPECT_NEAR(sw.tau_zz[i], iso, 1e-6 * std::fabs(iso));
        EXPECT_EQ(sw.tau_xz[i], 0.0f);
        EXPECT_EQ(sw.tau_yz[i], 0.0f);
    }
}

TEST(SpsClosure, RigidMotionHasNoStressAndGravityOnlyForActiveFluid) {
    sps_constants();
    counts(1, 1, 3);  // 1 boundary, 2 and 3 fluid
    for (int i = 1; i <= 3; ++i) {
        put(i, 0, 0, 0);
        pa.up[i] = 0.5f;
        pa.wp[i] = -0.25f;
        pa.xcor[i] = 0.01f;
        pa.dwdt[i] = 1.0f;
        // A stale value: it must survive on the boundary particle and be replaced by zero on both
        // fluid particles.
        sw.tau_xx[i] = 9.0f;
    }
    pa.iflag[3] = 0;
    correct_rates_3D();
    EXPECT_EQ(pa.dwdt[1], 1.0f);  // boundary: untouched
    EXPECT_EQ(sw.tau_xx[1], 9.0f);
    EXPECT_EQ(pa.dwdt[2], 1.0f - 9.81f);
    EXPECT_EQ(pa.dwdt[3], 1.0f);  // taken out: no gravity
    // The position rate is the velocity plus the correction xcor: 0.5 + 0.01.
    EXPECT_EQ(pa.dxdt[2], 0.51f);
    EXPECT_EQ(pa.dzdt[2], -0.25f);
    // Particle 3 is included: being inactive spares it gravity, not the recomputing of its
    // stresses.
    for (int i = 2; i <= 3; ++i) {
        EXPECT_EQ(sw.tau_xx[i], 0.0f);
        EXPECT_EQ(sw.tau_xy[i], 0.0f);
        EXPECT_EQ(sw.tau_zz[i], 0.0f);
    }
}

// The viscous pair term for a pair 2 -> 1 with kernel gradient (frx, 0, 0).
class ViscousPairTerm : public testing::TestWithParam<bool> {};

TEST_P(ViscousPairTerm, LaminarAndStressTermsAndTheirEnergy) {
    const bool same_cell = GetParam();
    sps_constants();
    counts(0, 0, 2);
    put(1, 0.01f, 0, 0, 2.0f);
    put(2, 0.0f, 0, 0, 3.0f);
    pa.rhop[2] = 1020.0f;
    sw.tau_xx[1] = 0.5f;
    sw.tau_xx[2] = 0.25f;
    sw.tau_xy[1] = 0.125f;
    const float dx = 0.01f, rr2 = dx * dx, du = 0.2f, dv = -0.1f;
    PairQ q{};
    q.i = 1, q.j = 2, q.k = 1;
    q.dx = dx, q.rr2 = rr2, q.du = du, q.dv = dv;
    q.frx = -400.0f;
    q.rhoinv = 2.0f / (1000.0f + 1020.0f);
    q.dot = dx * du;
    // Runs once the pair's numbers and geometry are set and before the viscous term, which is
    // handed nothing but q.
    pair_fields(q);
    const ViscousPair v = viscosity_3D(q);
    for (int t = 0; t < 2; ++t) {
        sw.ax[1] += v.ai[t][0], sw.ay[1] += v.ai[t][1];
        // The second particle's share is added only for a pair across two cells, so within one
        // cell its sums stay zero.
        if (!same_cell) sw.ax[2] += v.aj[t][0], sw.ay[2] += v.aj[t][1];
    }
    const float e = v.e;
    const float frx = q.frx;
    // frx * dx = -400 * 0.01 = -4 makes L negative, so the laminar term acts against the velocity
    // difference.
    const double L = 4.0 * cp.viscos_val * (frx * dx) / ((1000.0 + 1020.0) * (rr2 + cp.eta2));
    ASSERT_LT(L, 0.0);
    // The stresses of both particles add up: 0.5 + 0.25 in xx and 0.125 + 0 in xy, giving sx =
    // -300 and sy = -50. The factor 3 below is the mass of particle 2.
    const double sx = 0.75 * frx, sy = 0.125 * frx;
    EXPECT_NEAR(sw.ax[1], 3.0 * (sx + L * du), 1e-5 * std::fabs(3.0 * sx));
    EXPECT_NEAR(sw.ay[1], 3.0 * (sy + L * dv), 1e-5 * std::fabs(3.0 * sy));
    if (same_cell) {
        EXPECT_EQ(sw.ax[2], 0.0f);
        EXPECT_EQ(sw.ay[2], 0.0f);
    } else {  // equal and opposite forces
        // Weighted by the masses 2 and 3, the accelerations must cancel.
        EXPECT_NEAR(2.0f * sw.ax[1] + 3.0f * sw.ax[2], 0.0f, 1e-5f * std::fabs(sw.ax[1]));
        EXPECT_NEAR(2.0f * sw.ay[1] + 3.0f * sw.ay[2], 0.0f, 1e-5f * std::fabs(sw.ay[1]));
    }
    // Half the work of the pair's terms against the velocity difference. The stress part is -0.5 *
    // (0.2 * -300 + -0.1 * -50) = 27.5, and the laminar part is positive because L is negative.
    const double e_want = -0.5 * L * (du * du + dv * dv) - 0.5 * (du * sx + dv * sy);
    EXPECT_NEAR(e, e_want, 1e-5 * std::fabs(e_want));
}

INSTANTIATE_TEST_SUITE_P(OneAndTwoCells, ViscousPairTerm, testing::Bool());
