// The interaction sweep with the real units on small clouds: conservation,
// symmetry of a lattice, the gradient and vorticity of a uniform shear, the
// treatment of boundary pairs and the periodic image.
#include <array>
#include <cmath>
#include <random>
#include <vector>


#include "core_fixture.h"

using namespace coretest;

namespace {

const float dp = 0.02f;  // lattice spacing
const float hh = 1.3f * dp;

// n^3 fluid particles on a lattice from the origin (after nb boundary
// particles already placed), density rho0, mass rho0 dp^3.
void fluid_lattice(int nb, int n) {
    int k = nb;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            for (int c = 0; c < n; ++c) put(++k, a * dp, b * dp, c * dp, 1000.0f * dp * dp * dp);
    counts(nb, nb, k);
}

// Grid from the particles, lists, sweep.
void sweep() {
    testing::internal::CaptureStdout();
    grid_setup_3D();
    testing::internal::GetCapturedStdout();
    build_lists();
    ac_3D();
}

void physics_constants() {
    cp.B = 1.0e5f;
    cp.cs0 = std::sqrt(7.0f * cp.B / cp.rho0);
    cp.viscos_val = 1.0e-3f;
    cp.visc_wall = 1.0e-3f;
    cp.eps = 0.5f;
    cp.h_SWL = 0.3f;
    cp.vnorm_mass = 1.0f;
    cp.cbc1 = 1.0f;
    cp.cbc2 = 1.0f;
    cp.i_BC_kind = 1;
}

bool interior(int i, int n) {
    const float lo = 2.0f * hh + 1e-4f, hi = (n - 1) * dp - 2.0f * hh - 1e-4f;
    return pa.xp[i] > lo && pa.xp[i] < hi && pa.yp[i] > lo && pa.yp[i] < hi && pa.zp[i] > lo &&
           pa.zp[i] < hi;
}

}  // namespace

TEST(SweepPhysics, IsolatedBlobHasNoTotalForce) {
    fresh_case(hh);
    physics_constants();
    fluid_lattice(0, 8);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 1; i <= cp.np; ++i) {
        pa.xp[i] += 0.3f * dp * u(rng);
        pa.yp[i] += 0.3f * dp * u(rng);
        pa.zp[i] += 0.3f * dp * u(rng);
        pa.up[i] = u(rng);
        pa.vp[i] = u(rng);
        pa.wp[i] = u(rng);
        pa.rhop[i] = 1000.0f * (1.0f + 0.01f * u(rng));
        pa.p[i] = 1000.0f * u(rng);
        sw.tau_xx[i] = u(rng);
        sw.tau_xy[i] = u(rng);
        sw.tau_xz[i] = u(rng);
        sw.tau_yy[i] = u(rng);
        sw.tau_yz[i] = u(rng);
        sw.tau_zz[i] = u(rng);
    }
    sweep();
    double fx = 0, fy = 0, fz = 0, scale = 0;
    for (int i = 1; i <= cp.np; ++i) {
        fx += double(pa.pm[i]) * pa.dudt[i];
        fy += double(pa.pm[i]) * pa.dvdt[i];
        fz += double(pa.pm[i]) * pa.dwdt[i];
        scale += double(pa.pm[i]) * (std::fabs(pa.dudt[i]) + std::fabs(pa.dvdt[i]) +
                                     std::fabs(pa.dwdt[i]));
    }
    ASSERT_GT(scale, 0.0);
    EXPECT_LT(std::fabs(fx), 1e-5 * scale);
    EXPECT_LT(std::fabs(fy), 1e-5 * scale);
    EXPECT_LT(std::fabs(fz), 1e-5 * scale);
    EXPECT_GT(dr.visc_dt, 0.0f);
}

TEST(SweepPhysics, LatticeAtRestHasNoDensityRateAndBalancedInteriorPressure) {
    fresh_case(hh);
    physics_constants();
    const int n = 10;
    fluid_lattice(0, n);
    for (int i = 1; i <= cp.np; ++i) {
        pa.p[i] = 500.0f;
        pa.up[i] = 0.25f;  // a uniform translation is rest for the pair terms
    }
    sweep();
    // one pressure pair term at the kernel's steepest slope
    const float term = kn.e1[1] * (2.0f * 500.0f / 1.0e6f) * pa.pm[1];
    int checked = 0;
    for (int i = 1; i <= cp.np; ++i) {
        EXPECT_EQ(pa.drhodt[i], 0.0f);
        EXPECT_EQ(pa.xcor[i], 0.0f);
        if (!interior(i, n)) continue;
        ++checked;
        EXPECT_NEAR(pa.dudt[i], 0.0f, 1e-4f * term);
        EXPECT_NEAR(pa.dvdt[i], 0.0f, 1e-4f * term);
        EXPECT_NEAR(pa.dwdt[i], 0.0f, 1e-4f * term);
    }
    EXPECT_GT(checked, 0);
    EXPECT_EQ(dr.visc_dt, 0.0f);
}

TEST(SweepPhysics, UniformShearGivesItsGradientAndVorticity) {
    fresh_case(hh);
    physics_constants();
    const int n = 10;
    fluid_lattice(0, n);
    for (int i = 1; i <= cp.np; ++i) pa.up[i] = pa.yp[i];  // u = y
    dr.ipoute = 1;
    sweep();
    // The lattice sum that replaces the integral of -y dW/dy (= 1): sum over
    // the lattice neighbours within 2h of dp^3 y^2 (-(1/r) dW/dr).
    double S = 0;
    const double h = hh, e1 = 15.0 / (16.0 * 3.14159265358979 * h * h * h * h);
    for (int a = -3; a <= 3; ++a)
        for (int b = -3; b <= 3; ++b)
            for (int c = -3; c <= 3; ++c) {
                const double r = dp * std::sqrt(double(a * a + b * b + c * c));
                if (r == 0 || r >= 2 * h) continue;
                S += std::pow(double(dp), 3) * std::pow(b * double(dp), 2) * -((0.5 * r / h - 1) * e1 / r);
            }
    EXPECT_NEAR(S, 1.0, 0.05);
    int checked = 0;
    for (int i = 1; i <= cp.np; ++i) {
        if (!interior(i, n)) continue;
        ++checked;
        const float vort_x = sw.vor_vz[i] - sw.vor_wy[i];
        const float vort_y = sw.vor_wx[i] - sw.vor_uz[i];
        const float vort_z = sw.vor_uy[i] - sw.vor_vx[i];
        EXPECT_NEAR(vort_z, -S, 1e-4);
        EXPECT_NEAR(vort_x, 0.0f, 1e-4f);
        EXPECT_NEAR(vort_y, 0.0f, 1e-4f);
        EXPECT_NEAR(sw.dudy[i], S, 1e-4);
        EXPECT_NEAR(sw.dudx[i], 0.0f, 1e-4f);
        EXPECT_NEAR(sw.dvdx[i], 0.0f, 1e-4f);
    }
    EXPECT_GT(checked, 0);
}

TEST(SweepPhysics, VorticitySumsOnlyOnSnapshotSweeps) {
    fresh_case(hh);
    physics_constants();
    fluid_lattice(0, 6);
    for (int i = 1; i <= cp.np; ++i) {
        pa.up[i] = pa.yp[i];
        pa.vort_z[i] = 7.0f;
        sw.vor_uy[i] = 3.0f;
    }
    dr.ipoute = 0;
    sweep();
    for (int i = 1; i <= cp.np; ++i) {
        EXPECT_EQ(pa.vort_z[i], 7.0f);
        EXPECT_EQ(sw.vor_uy[i], 3.0f);
    }
}

// A boundary particle b of a floor (normal +z) and a fluid particle a one h
// above it, both in one cell or in two.
class WallPair : public testing::TestWithParam<bool> {};

TEST_P(WallPair, OnlyTheFluidParticleIsPushedAndNoDensityRate) {
    const bool same_cell = GetParam();
    fresh_case(hh);
    physics_constants();
    // b = 1 at the floor; far corner particles fix the grid box
    put(1, 0.1f, 0.1f, 0.01f);
    put(2, 0.0f, 0.0f, 0.0f);
    put(3, 0.3f, 0.3f, 0.3f);
    const float za = same_cell ? 0.01f + hh * 0.5f : 0.01f + 1.6f * hh;
    put(4, 0.1f, 0.1f, za);
    counts(3, 3, 4);
    for (int b = 1; b <= 3; ++b) {
        bg.zn[b] = 1.0f;
        bg.xt1[b] = 1.0f;
        bg.yt2[b] = 1.0f;
        bg.dist1m[b] = bg.dist1p[b] = bg.dist2m[b] = bg.dist2p[b] = dp;
        pa.drhodt[b] = 5.0f;  // boundary rates the sweep must not touch
        pa.dwdt[b] = 6.0f;
        sw.az[b] = 8.0f;  // and sums it must leave without a share
        sw.ar[b] = 9.0f;
    }
    sweep();
    const int cb = cell_of_3D(0.1f, 0.1f, 0.01f), ca = cell_of_3D(0.1f, 0.1f, za);
    ASSERT_EQ(cb == ca, same_cell);
    EXPECT_GT(pa.dwdt[4], 0.0f);
    EXPECT_EQ(pa.dudt[4], 0.0f);
    EXPECT_EQ(pa.drhodt[4], 0.0f);
    EXPECT_EQ(pa.drhodt[1], 5.0f);
    EXPECT_EQ(pa.dwdt[1], 6.0f);
    EXPECT_EQ(sw.az[1], 0.0f);
    EXPECT_EQ(sw.ar[1], 0.0f);
    EXPECT_EQ(pa.p[1], 0.0f);
    EXPECT_EQ(pa.rhop[1], 1000.0f);
    // the force equals the boundary unit's for this pair
    float fx, fy, fz;
    MonaghanBC_3D(4, 1, 0.0f, 0.0f, za - 0.01f, 0.0f, 0.0f, 0.0f, 0.0f, fx, fy, fz);
    EXPECT_FLOAT_EQ(pa.dwdt[4], fz);
}

INSTANTIATE_TEST_SUITE_P(SameAndAdjacentCells, WallPair, testing::Bool());

TEST(SweepPhysics, PeriodicImageActsAcrossTheYFaces) {
    // Two fluid particles near the two y faces of a periodic container
    // feel the same forces as the pair placed directly at that distance.
    auto run = [](bool periodic, float y1, float y2) {
        fresh_case(hh);
        physics_constants();
        put(1, 0.0f, 0.0f, 0.0f);
        put(2, 0.3f, 0.3f, 0.3f);
        put(3, 0.15f, y1, 0.15f);
        put(4, 0.16f, y2, 0.16f);
        counts(2, 2, 4);
        pa.p[3] = 300.0f;
        pa.p[4] = 100.0f;
        pa.vp[3] = 0.1f;
        cp.i_periodicOBs[2] = periodic ? 1 : 0;
        cp.vly = 0.3f;
        sweep();
        return std::array<float, 4>{pa.dudt[3], pa.dvdt[3], pa.dwdt[3], pa.drhodt[3]};
    };
    const auto wrapped = run(true, 0.29f, 0.01f);   // 0.02 apart across the faces
    const auto direct = run(false, 0.14f, 0.16f);   // 0.02 apart
    for (int c = 0; c < 4; ++c) {
        EXPECT_NE(wrapped[c], 0.0f);
        EXPECT_NEAR(wrapped[c], direct[c], 1e-3f * std::fabs(direct[c])) << c;
    }
    EXPECT_LT(wrapped[1], 0.0f);  // pushed towards -y, away from the image of 4 above
    const auto apart = run(false, 0.29f, 0.01f);  // not periodic: no interaction
    EXPECT_EQ(apart[1], 0.0f);
}
