// The dynamic-boundary pair function on one fluid particle near one
// boundary particle: the boundary particle gains only its density rate, the
// fluid particle what it would gain from a fluid partner, with the right
// signs.
#include <gtest/gtest.h>

#include <cstdio>

#include "solver/eos.h"
#include "solver/kernel_tables.h"
#include "solver/pair_fields.h"
#include "solver/state.h"
#include "solver/units.h"

namespace {
using namespace sol;

constexpr int b = 1, a = 2;  // boundary particle, fluid particle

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
    // The pair as the sweep hands it to the model: taken from the fluid
    // particle a.
    PairQ pair() const {
        PairQ q{};
        q.i = a, q.j = b, q.k = 1;
        q.dx = pa.xp[a] - pa.xp[b], q.dy = pa.yp[a] - pa.yp[b], q.dz = pa.zp[a] - pa.zp[b];
        q.rr2 = q.dx * q.dx + q.dy * q.dy + q.dz * q.dz;
        q.du = pa.up[a] - pa.up[b], q.dv = pa.vp[a] - pa.vp[b], q.dw = pa.wp[a] - pa.wp[b];
        const KernelValue kv = kernel_3D(q.dx, q.dy, q.dz, q.rr2, 1);
        q.Wab = kv.W, q.frx = kv.frx, q.fry = kv.fry, q.frz = kv.frz;
        const float rsum = pa.rhop[a] + pa.rhop[b];
        q.rhobar = 0.5f * rsum, q.rhoinv = 2.0f / rsum, q.cbar = 0.5f * (pa.cs[a] + pa.cs[b]);
        q.dot = q.dx * q.du + q.dy * q.dv + q.dz * q.dw;
        q.dvfr = q.du * q.frx + q.dv * q.fry + q.dw * q.frz;
        q.pcorr = sw.pr[a] + sw.pr[b];
        pair_fields(q);
        return q;
    }
};

TEST_F(DynamicBoundaryPair, ApproachCompressesBothAndThePressurePushesBack) {
    const BoundaryPair r = celij_BC_3D(pair());
    EXPECT_GT(r.ar_a, 0.0f);
    EXPECT_GT(r.ar_b, 0.0f);
    // equal masses: both densities rise at the same rate
    EXPECT_FLOAT_EQ(r.ar_a, r.ar_b);
    // pressure and viscosity push a away from b
    const float rx = pa.xp[a] - pa.xp[b], ry = pa.yp[a] - pa.yp[b], rz = pa.zp[a] - pa.zp[b];
    EXPECT_GT(r.ax * rx + r.ay * ry + r.az * rz, 0.0f);
    EXPECT_GT(r.az, 0.0f);
    // a's thermal energy gains the pressure work and the viscous share
    EXPECT_NE(r.te_a, 0.0f);
}

// The pair of the fluid with a boundary particle is the fluid's half of the
// pair of two fluid particles: the same pressure and viscous acceleration,
// the same density rates.
TEST_F(DynamicBoundaryPair, FluidSideAsInAFluidPair) {
    const PairQ q = pair();
    const BoundaryPair r = celij_BC_3D(q);
    const ViscousPair v = viscosity_3D(q);
    const float pmb = pa.pm[b];
    EXPECT_FLOAT_EQ(r.ax, v.ai[0][0] + v.ai[1][0] - q.frx * q.pcorr * pmb);
    EXPECT_FLOAT_EQ(r.az, v.ai[0][2] + v.ai[1][2] - q.frz * q.pcorr * pmb);
    EXPECT_FLOAT_EQ(r.ar_a, pmb * q.dvfr);
    EXPECT_FLOAT_EQ(r.te_a, (0.5f * q.pcorr * q.dvfr + v.e) * pmb);
}

}  // namespace
