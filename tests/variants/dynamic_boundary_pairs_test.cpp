// The dynamic-boundary pair units on one fluid particle near one boundary
// particle: the pair gives the same sums whichever way the sweep meets it
// (two cells in either order, or one cell from both sides), the boundary
// particle gains only its density rate, and the physics has the right sign.
#include <gtest/gtest.h>

#include <cstdio>

#include "solver/eos.h"
#include "solver/kernel_tables.h"
#include "solver/state.h"
#include "solver/units.h"

namespace {
using namespace sol;

constexpr int b = 1, a = 2;  // boundary particle, fluid particle

struct Sums {
    float ax, ay, az, ar_a, ar_b, aTE_a, axb, ayb, azb;
};

class DynamicBoundaryPair : public ::testing::Test {
protected:
    void SetUp() override {
        reset_solver_state();
        cp.h = 0.02f;
        cp.i_kernel = 3;
        std::FILE* saved = stdout;
        stdout = std::fopen("/dev/null", "w");
        kernel_tables_3D();
        std::fclose(stdout);
        stdout = saved;
        cp.nb = cp.nbf = 1;
        cp.np = 2;
        cp.nbp1 = 2;
        cp.nstart = 1;
        cp.rho0 = 1000.0f;
        cp.B = 5000.0f;
        cp.i_gamma = 7;
        cp.eta2 = (0.1f * cp.h) * (0.1f * cp.h);
        cp.viscos_val = 0.1f;
        gr.ncy = 4;
        // b on the floor, a above it and a little aside, moving down
        pa.xp[b] = 0.0f, pa.yp[b] = 0.0f, pa.zp[b] = 0.0f;
        pa.xp[a] = 0.004f, pa.yp[a] = -0.002f, pa.zp[a] = 0.015f;
        pa.up[a] = 0.05f, pa.wp[a] = -0.3f;
        pa.rhop[b] = 1003.0f, pa.rhop[a] = 1001.0f;
        for (int i : {a, b}) {
            pa.p[i] = eos_pressure(pa.rhop[i]);
            pa.pm[i] = 0.008f;
            sw.pr[i] = pa.p[i] / (pa.rhop[i] * pa.rhop[i]);
            sw.pVol[i] = pa.pm[i] / pa.rhop[i];
            pa.cs[i] = 20.0f;
        }
    }
    // b alone in cell cb, a alone in cell ca
    void place(int cb, int ca) {
        gr.ilist[1][1] = b, gr.ibeg[1][cb] = 1, gr.nc[1][cb] = 1;
        gr.ilist[2][1] = a, gr.ibeg[2][ca] = 1, gr.nc[2][ca] = 1;
    }
    Sums sums() const {
        return {sw.ax[a], sw.ay[a], sw.az[a], sw.ar[a], sw.ar[b], sw.aTE[a], sw.ax[b], sw.ay[b], sw.az[b]};
    }
};

void expect_same(const Sums& s, const Sums& t) {
    EXPECT_FLOAT_EQ(s.ax, t.ax);
    EXPECT_FLOAT_EQ(s.ay, t.ay);
    EXPECT_FLOAT_EQ(s.az, t.az);
    EXPECT_FLOAT_EQ(s.ar_a, t.ar_a);
    EXPECT_FLOAT_EQ(s.ar_b, t.ar_b);
    EXPECT_FLOAT_EQ(s.aTE_a, t.aTE_a);
}

TEST_F(DynamicBoundaryPair, SameSumsWhicheverWayThePairIsMet) {
    // boundary cell first: i = b
    place(1, 2);
    celij_BC_3D(1, 2, 1, 1, 2, 1);
    const Sums from_boundary = sums();

    SetUp();  // fluid cell first: i = a, j from lists 1..2
    place(2, 1);
    celij_BC_3D(1, 2, 1, 2, 1, 1);
    const Sums from_fluid = sums();

    SetUp();  // one cell, met from both sides by the two lists
    place(1, 1);
    self_BC_3D(1, 1, 1, 2);
    self_BC_3D(1, 1, 2, 1);
    const Sums same_cell = sums();

    expect_same(from_boundary, from_fluid);
    expect_same(from_boundary, same_cell);
    for (const Sums& s : {from_boundary, from_fluid, same_cell}) {
        EXPECT_EQ(s.axb, 0.0f);
        EXPECT_EQ(s.ayb, 0.0f);
        EXPECT_EQ(s.azb, 0.0f);
    }
}

TEST_F(DynamicBoundaryPair, ApproachCompressesBothAndThePressurePushesBack) {
    place(1, 2);
    celij_BC_3D(1, 2, 1, 1, 2, 1);
    EXPECT_GT(sw.ar[a], 0.0f);
    EXPECT_GT(sw.ar[b], 0.0f);
    // equal masses: both densities rise at the same rate
    EXPECT_FLOAT_EQ(sw.ar[a], sw.ar[b]);
    // pressure and viscosity push a away from b
    const float rx = pa.xp[a] - pa.xp[b], ry = pa.yp[a] - pa.yp[b], rz = pa.zp[a] - pa.zp[b];
    EXPECT_GT(sw.ax[a] * rx + sw.ay[a] * ry + sw.az[a] * rz, 0.0f);
    EXPECT_GT(sw.az[a], 0.0f);
}

TEST_F(DynamicBoundaryPair, NoPartnerBeyondTheSupport) {
    pa.zp[a] = 2.0f * cp.h;  // exactly at 2h
    pa.xp[a] = pa.yp[a] = 0.0f;
    place(1, 2);
    celij_BC_3D(1, 2, 1, 1, 2, 1);
    const Sums s = sums();
    EXPECT_EQ(s.ax, 0.0f);
    EXPECT_EQ(s.az, 0.0f);
    EXPECT_EQ(s.ar_a, 0.0f);
    EXPECT_EQ(s.ar_b, 0.0f);
}

}  // namespace
