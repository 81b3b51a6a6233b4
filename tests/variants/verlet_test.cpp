// The Verlet step on a uniformly accelerated particle. The other units of a
// step are stood in for here: the sweep hands constant rates, gravity comes
// from the real closing unit.
#include <gtest/gtest.h>

#include <cmath>

#include "solver/eos.h"
#include "solver/state.h"
#include "solver/units.h"

namespace sol {
// stand-ins for the units the step calls (the real ini_divide_3D, which
// holds the state's tables, empties the lists of an empty grid)
void check_limits_3D() {}
void divide_3D(int, int, int) {}
void recover_list_3D() {}
void variable_time_step_3D() {}
void movingObjects_3D() {}
float g_drhodt = 0.0f, g_dTEdt = 0.0f;
int g_sweeps = 0, g_ipoute_seen = 0;
void ac_3D() {
    ++g_sweeps;
    g_ipoute_seen += dr.ipoute;
    for (int i = cp.nstart; i <= cp.np; ++i) {
        pa.dudt[i] = pa.dvdt[i] = pa.dwdt[i] = 0.0f;
        pa.xcor[i] = pa.ycor[i] = pa.zcor[i] = 0.0f;
        pa.drhodt[i] = g_drhodt;
        pa.dTEdt[i] = g_dTEdt;
    }
}
}  // namespace sol

namespace {
using namespace sol;

constexpr float x0 = 0.3f, z0 = 1.0f, u0 = 0.5f, w0 = 2.0f, rho_start = 1000.0f;
constexpr float dt = 1.0e-3f, g = 9.81f;

class VerletFixture : public ::testing::Test {
protected:
    void SetUp() override {
        reset_solver_state();
        cp.np = 1;
        cp.nb = cp.nbf = 0;
        cp.nbp1 = cp.nbfp1 = cp.nstart = 1;
        cp.dt = dt;
        cp.rho0 = 1000.0f;
        cp.B = 1.0e5f;
        cp.i_gamma = 7;
        dr.grz = -g;
        pa.xp[1] = x0, pa.zp[1] = z0, pa.up[1] = u0, pa.wp[1] = w0;
        pa.rhop[1] = rho_start;
        pa.iflag[1] = 1;
        g_drhodt = 0.0f, g_dTEdt = 0.0f, g_sweeps = 0, g_ipoute_seen = 0;
        // case loading copies the initial state into the saved arrays
        pa.xo[1] = pa.xp[1], pa.zo[1] = pa.zp[1], pa.uo[1] = pa.up[1], pa.wo[1] = pa.wp[1];
        pa.rhoo[1] = pa.rhop[1];
    }
    // n steps, counted as the driver counts them
    void steps(int n) {
        for (int s = 0; s < n; ++s) {
            step_3D();
            dr.time += cp.dt;
            ++dr.itime;
        }
    }
};

TEST_F(VerletFixture, UniformAccelerationFollowsExactKinematics) {
    g_drhodt = 5.0f, g_dTEdt = 2.0f;
    for (int n : {1, 2, 3, 49, 50, 51, 52, 120}) {
        SetUp();
        g_drhodt = 5.0f, g_dTEdt = 2.0f;
        steps(n);
        double t = n * double(dt);
        EXPECT_NEAR(pa.xp[1], x0 + u0 * t, 1e-5) << n;
        EXPECT_NEAR(pa.zp[1], z0 + w0 * t - 0.5 * g * t * t, 1e-5) << n;
        EXPECT_NEAR(pa.up[1], u0, 1e-6) << n;
        EXPECT_NEAR(pa.wp[1], w0 - g * t, 1e-5) << n;
        EXPECT_NEAR(pa.rhop[1], rho_start + 5.0 * t, 1e-3) << n;
        EXPECT_NEAR(pa.TEp[1], 2.0 * t, 1e-5) << n;
        EXPECT_FLOAT_EQ(pa.p[1], eos_pressure(pa.rhop[1])) << n;
        EXPECT_EQ(g_sweeps, n);
    }
}

TEST_F(VerletFixture, FirstStepIsEulerWhateverTheSavedState) {
    pa.wo[1] = -50.0f;  // a saved state that does not belong to the start
    pa.rhoo[1] = 900.0f;
    steps(3);
    double t = 3 * double(dt);
    EXPECT_NEAR(pa.wp[1], w0 - g * t, 1e-5);
    EXPECT_NEAR(pa.rhop[1], rho_start, 1e-3);
}

// A kick to the velocity after step 11 reaches only the odd sequence of the
// leapfrog (v12 = v10 + 2 dt a does not see it) until the Euler step, the
// 51st, which starts both sequences from v50 again. Each odd velocity from
// v11 to v49 carried the kick into one position update: 20 of them.
TEST_F(VerletFixture, EulerStepEvery50StepsRecouplesTheSequences) {
    const float kick = 0.1f;
    steps(11);
    pa.up[1] += kick;
    steps(39);  // through step 50
    EXPECT_NEAR(pa.up[1], u0, 1e-6) << "v50 belongs to the even sequence";
    EXPECT_NEAR(pa.uo[1], u0 + kick, 1e-6) << "v49 carries the kick";
    steps(1);  // the Euler step
    EXPECT_NEAR(pa.up[1], u0, 1e-6);
    steps(30);
    EXPECT_NEAR(pa.up[1], u0, 1e-6);
    EXPECT_NEAR(pa.uo[1], u0, 1e-6);
    double t = 81 * double(dt);
    EXPECT_NEAR(pa.xp[1], x0 + u0 * t + 20 * kick * dt, 1e-5);
}

TEST_F(VerletFixture, SnapshotFlagReachesOneSweepAndIsCleared) {
    dr.ipoute = 1;
    steps(2);
    EXPECT_EQ(g_ipoute_seen, 1);
    EXPECT_EQ(dr.ipoute, 0);
}

TEST_F(VerletFixture, ParticleOutOfTheDomainStaysParked) {
    pa.iflag[1] = 0;  // taken out: velocities zero, no gravity
    pa.up[1] = pa.wp[1] = pa.uo[1] = pa.wo[1] = 0.0f;
    steps(60);
    EXPECT_EQ(pa.xp[1], x0);
    EXPECT_EQ(pa.zp[1], z0);
    EXPECT_EQ(pa.wp[1], 0.0f);
}

}  // namespace
