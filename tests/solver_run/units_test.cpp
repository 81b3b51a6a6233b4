// In-process tests of the step, the variable time step, the limits check,
// the density filter, the writers and the moving objects. The sweep and the
// rate completion are stand-ins that set chosen rates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/fixedformat.h"
#include "common/output_file.h"
#include "solver/eos.h"
#include "solver/state.h"
#include "solver/units.h"

using namespace sol;

namespace {
// Gives ac_3D, correct_rates_3D, divide_3D, recover_list_3D and updateNormals_3D definitions of
// its own, so a solver step runs without a neighbour search and takes its rates from the hooks a
// test installs. The fixture resets the global solver state, clears both hooks and lays out a few
// particles. A test then alters the globals, calls a solver routine and compares the globals, the
// captured stdout or temporary files with values worked out by hand. Because everything passes
// through shared globals, a test's own settings must come after SetUp or case_of, which overwrite
// counts, positions and constants.
std::function<void()> sweep_standin;    // plays the interaction sweep
std::function<void()> closing_standin;  // plays the rate completion
int normals_calls = 0, normals_first = 0, normals_last = 0;
}  // namespace

namespace sol {
// Calling an empty std::function throws, hence the check. With no hook installed the sweep arrays
// keep what the reset or the test put there.
void ac_3D() {
    if (sweep_standin) sweep_standin();
}
// What a hook writes to pa.dxdt, pa.dudt and pa.drhodt is what the step integrates.
void correct_rates_3D() {
    if (closing_standin) closing_standin();
}
// (the real ini_divide_3D, which holds the state's tables, empties the
// lists of the test's grid)
void divide_3D(int, int, int) {}
void recover_list_3D() {}
// The count accumulates, but only the range of the latest call is kept. SetUp clears the count
// alone, so the range means something only once normals_calls is above zero.
void updateNormals_3D(int first, int last) {
    ++normals_calls;
    normals_first = first;
    normals_last = last;
}
}  // namespace sol

namespace {

// Text still in the stdio buffer is flushed before the capture ends. Googletest allows one stdout
// capture at a time, so f must not start another.
std::string captured_stdout_of(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// The rewind is needed as well as convenient: a stream that was just written must be repositioned
// before it may be read.
std::string read_all(std::FILE* f) {
    std::rewind(f);
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

// A unit box container [0,1]^3 holding 2 fixed boundary particles, 1 moving
// one and fluid particles 4..np; grid top 1.1, cells of 2h = 0.1.
class SolverUnits : public testing::Test {
protected:
    // Some tests also call this in mid-test to start again from a fresh state. It drops the hooks
    // too, so they have to be installed after it. Dropping them also discards lambdas holding
    // references to locals of a finished test.
    void SetUp() override {
        reset_solver_state();
        sweep_standin = nullptr;
        closing_standin = nullptr;
        normals_calls = 0;
        case_of(6);
    }
    // Sets only the fields listed here; velocities, rates, the time and the option switches stay
    // as they were. After case_of(4) the data of particles 5 and 6 remain in the arrays but lie
    // beyond np. With np = 3 the fluid range 4..np is empty.
    void case_of(int np) {
        cp.np = np;
        cp.nbf = 2;
        cp.nb = 3;
        cp.nbfp1 = 3;
        cp.nbp1 = 4;
        cp.nstart = 4;
        cp.i_BC_kind = 1;
        cp.rho0 = 1000.0f;
        cp.B = 1.0e5f;
        cp.gamma = 7.0f;
        cp.i_gamma = 7;
        cp.h = 0.05f;
        cp.one_over_h = 1.0f / cp.h;
        cp.one_over_2h = 1.0f / (2.0f * cp.h);
        cp.dt = 0.01f;
        cp.xmin_container = cp.ymin_container = cp.zmin_container = 0.0f;
        cp.xmax_container = cp.ymax_container = 1.0f;
        cp.ymin_container_d = 0.0;
        cp.ymax_container_d = 1.0;
        // The grid box reaches 0.005 beyond the container, so a particle exactly on a face still
        // falls in a cell. In x that is 1.01 / 0.1 = 10.1, so 11 cells; in z 1.105 / 0.1 = 11.05,
        // so 12. A layer has 121 cells and the grid 1452.
        gr.xmin = gr.ymin = gr.zmin = -0.005f;
        gr.xmax = gr.ymax = 1.005f;
        gr.zmax = gr.zmax0 = 1.1f;
        gr.ncx = gr.ncy = 11;
        gr.ncz = 12;
        gr.nsheet = gr.ncx * gr.ncy;
        gr.nct = gr.nct0 = gr.nsheet * gr.ncz;
        // The parking place of lost particles, 2.01, is outside both the container and the grid.
        cp.xout = 2.0f * gr.xmax;
        dr.grz = -9.81f;
        for (int i = 1; i <= np; ++i) {
            pa.xp[i] = 0.1f * i;
            pa.yp[i] = 0.5f;
            pa.zp[i] = 0.2f;
            pa.rhop[i] = cp.rho0;
            pa.pm[i] = 1.0f;
            pa.iflag[i] = 1;
        }
    }
};

// ---------------------------------------------------------------- step

TEST_F(SolverUnits, StepWithAllRatesZeroLeavesStateUnchanged) {
    // The velocities are not zero, yet nothing may move: positions follow dxdt, not up directly.
    // Gravity is set as well, so this also shows that the step adds none of its own to the
    // velocity.
    for (int i = 4; i <= 6; ++i) {
        pa.up[i] = 0.3f * i;
        pa.vp[i] = -0.1f;
        pa.wp[i] = 0.7f;
        pa.rhop[i] = 1003.0f + i;
        pa.p[i] = eos_pressure(pa.rhop[i]);
        pa.TEp[i] = 2.5f;
    }
    pa.rhop[4] = cp.rho0;
    pa.p[4] = 0.0f;
    float* const fields[] = {pa.xp, pa.yp, pa.zp, pa.up, pa.vp, pa.wp, pa.rhop, pa.p, pa.TEp};
    std::vector<float> before;
    for (float* f : fields)
        for (int i = 4; i <= 6; ++i) before.push_back(f[i]);
    // The comparison below is exact, so even a rounding difference of one unit in the last place
    // from either stage would fail.
    step_3D();
    size_t n = 0;
    for (float* f : fields)
        for (int i = 4; i <= 6; ++i) EXPECT_EQ(f[i], before[n++]) << "field " << n / 3 << " particle " << i;
    EXPECT_EQ(pa.p[4], 0.0f);  // rho0 gives exactly zero pressure
    EXPECT_EQ(cp.dt, 0.01f);
}

TEST_F(SolverUnits, UniformlyAcceleratedParticleFollowsExactKinematics) {
    // dxdt = u, dudt = a, drhodt constant: the scheme is exact for these.
    const float a = 2.0f, u0 = 0.5f, x0 = 0.1f, drho = 50.0f;
    case_of(4);
    pa.xp[4] = x0;
    pa.up[4] = u0;
    // dxdt is read from up at each call, so a rate evaluated within the step sees the velocity
    // updated so far. The a * dt / 2 part of the displacement depends on that.
    closing_standin = [&] {
        pa.dxdt[4] = pa.up[4];
        pa.dudt[4] = a;
        pa.drhodt[4] = drho;
    };
    step_3D();
    const float dt = 0.01f;
    // In numbers: u = 0.5 + 2 * 0.01 = 0.52, x = 0.1 + 0.01 * 0.51 = 0.1051, rho = 1000.5 and p =
    // 1e5 * (1.0005^7 - 1), about 350.5.
    EXPECT_NEAR(pa.up[4], u0 + a * dt, 1e-6);
    EXPECT_NEAR(pa.xp[4], x0 + dt * (u0 + a * dt / 2), 1e-6);
    EXPECT_NEAR(pa.rhop[4], 1000.0 + drho * dt, 1e-4);
    EXPECT_NEAR(pa.p[4], cp.B * (std::pow(1.0 + drho * dt / 1000.0, 7) - 1.0), 0.05);
    for (int n = 1; n < 10; ++n) {
        dr.time += dt;
        step_3D();
    }
    const double t = 0.1;
    // After ten steps u = 0.7 and x = 0.1 + 0.05 + 0.01 = 0.16. The tolerance is wider than for
    // one step because roundings add up.
    EXPECT_NEAR(pa.up[4], u0 + a * t, 1e-5);
    EXPECT_NEAR(pa.xp[4], x0 + u0 * t + 0.5 * a * t * t, 1e-5);
    EXPECT_EQ(pa.yp[4], 0.5f);  // no rate, no motion
}

TEST_F(SolverUnits, NextTimeStepIsTheSmallerOfBothStageProposals) {
    // Hydrostatic balance (sweep acceleration cancels gravity), so the
    // Courant limit h/cs decides: cs = 5 gives 0.001, cs = 6.25 gives 0.0008.
    struct Case { float cs1, cs2; };
    // Both orders are tried, so keeping just the first or just the last proposal would fail one of
    // them. The limit is scaled by 0.1: 0.1 * 0.05 / 6.25 = 0.0008.
    for (Case c : {Case{5.0f, 6.25f}, Case{6.25f, 5.0f}}) {
        // The previous case replaced cp.dt, so each case starts from a fresh state; the hook goes
        // in afterwards because SetUp clears it.
        SetUp();
        cp.ivar_dt = 1;
        int stage = 0;
        // The sweep runs once per stage, so counting its calls tells the two stages apart.
        sweep_standin = [&] {
            ++stage;
            for (int i = 4; i <= 6; ++i) {
                sw.az[i] = 9.81f;
                pa.cs[i] = stage == 1 ? c.cs1 : c.cs2;
            }
        };
        step_3D();
        EXPECT_FLOAT_EQ(cp.dt, 0.0008f) << c.cs1 << " then " << c.cs2;
    }
}

TEST_F(SolverUnits, ProgressLineOnlyAtWholeThousandsOfSeconds) {
    struct Case { float time; bool shown; };
    // Time 0 counts as a whole thousand, while 999.5 must not be rounded up to one.
    for (Case c : {Case{0.0f, true}, Case{1000.0f, true}, Case{0.01f, false}, Case{999.5f, false}}) {
        dr.time = c.time;
        std::string out = captured_stdout_of([] { step_3D(); });
        EXPECT_EQ(out.find("In step:   time = ") != std::string::npos, c.shown) << c.time << ": " << out;
    }
}

TEST_F(SolverUnits, ParticleTakenOutStaysParkedOrAtItsSavedPosition) {
    // 5 is out before the step (first-stage check); 6 leaves during the
    // predictor (second-stage check).
    pa.xp[5] = 1.01f;
    pa.up[5] = 1.0f;
    // Even half a step, 10 * 0.005 = 0.05, carries particle 6 past the face at x = 1.
    pa.xp[6] = 0.99f;
    pa.up[6] = 10.0f;
    closing_standin = [] {
        for (int i = 4; i <= 6; ++i) pa.dxdt[i] = pa.up[i];
    };
    std::string out = captured_stdout_of([] { step_3D(); });
    // Parking also zeroes the velocity. The hook then gives a zero dxdt, so the rest of the step
    // leaves the particle exactly at xout.
    EXPECT_EQ(pa.xp[5], cp.xout);
    EXPECT_EQ(pa.yp[5], 0.0f);
    EXPECT_EQ(pa.zp[5], 0.0f);
    EXPECT_EQ(pa.up[5], 0.0f);
    EXPECT_EQ(pa.iflag[5], 0);
    // Particle 6 ends where it was before the step, not at its predicted place or at xout, but it
    // is inactive and has no velocity.
    EXPECT_EQ(pa.xp[6], 0.99f);
    EXPECT_EQ(pa.yp[6], 0.5f);
    EXPECT_EQ(pa.up[6], 0.0f);
    EXPECT_EQ(pa.iflag[6], 0);
    // Each stage's check reports its own loss, so the line says 1 although two particles leave
    // during the step.
    EXPECT_NE(out.find("Number 1 time"), std::string::npos) << out;
}

// ------------------------------------------------- variable time step

TEST_F(SolverUnits, VariableTimeStepWorkedExample) {
    // h = 0.01, total acceleration 9.81 (sweep part 0), cs_max = 20.
    cp.h = 0.01f;
    // The largest sound speed is neither the last nor next to the smallest by chance: the maximum
    // has to be taken over all the fluid particles. dt2 = 0.01 / 20 = 0.0005 is below dt1, about
    // 0.032, and a tenth of it becomes the proposal.
    pa.cs[4] = 20.0f;
    pa.cs[5] = 3.0f;
    pa.cs[6] = 19.0f;
    dr.grz = -9.81f;
    variable_time_step_3D();
    EXPECT_NEAR(dr.dt1, std::sqrt(0.01 / 9.81), 1e-6);
    EXPECT_FLOAT_EQ(dr.dt2, 0.0005f);
    EXPECT_FLOAT_EQ(dr.dt_new, 0.00005f);
    EXPECT_EQ(cp.dt, 0.01f);  // the proposal does not change dt
}

TEST_F(SolverUnits, VariableTimeStepInHydrostaticBalanceUsesTheCourantLimit) {
    cp.h = 0.02f;
    dr.visc_dt = 50.0f;
    for (int i = 4; i <= 6; ++i) {
        sw.az[i] = 9.81f;
        pa.cs[i] = 10.0f + i;
    }
    variable_time_step_3D();
    // The sweep's 9.81 and gravity's -9.81 cancel exactly, so the force limit divides by zero and
    // is infinite; the minimum then falls to the other limit. With the viscous part that is 0.1 *
    // 0.02 / (16 + 1), about 1.18e-4.
    EXPECT_TRUE(std::isinf(dr.dt1));
    EXPECT_FLOAT_EQ(dr.dt_new, 0.1f * 0.02f / (16.0f + 0.02f * 50.0f));
}

TEST_F(SolverUnits, VariableTimeStepTieGoesToTheLaterParticle) {
    // Same magnitude, different direction: gravity adds to 6, not to 4.
    cp.h = 0.01f;
    pa.cs[4] = 1.0f;
    sw.az[4] = 30.0f;
    sw.az[6] = -30.0f;
    variable_time_step_3D();
    EXPECT_EQ(dr.i_fmax, 6);
    // The magnitude includes gravity: 30 + 9.81 = 39.81 gives about 0.0158. Particle 4, with 30 -
    // 9.81 = 20.19, would give about 0.0223.
    EXPECT_NEAR(dr.dt1, std::sqrt(0.01 / 39.81), 1e-6);
}

TEST_F(SolverUnits, VariableTimeStepWithoutParticlesKeepsTheStep) {
    case_of(3);  // boundary particles only
    // With np = 3 and nstart = 4 there is nothing to take a maximum over. The proposal falls back
    // to the current dt, and i_fmax = 0 says that no particle was chosen.
    variable_time_step_3D();
    EXPECT_EQ(dr.dt_new, cp.dt);
    EXPECT_EQ(dr.i_fmax, 0);
}

// ------------------------------------------------------- limits check

TEST_F(SolverUnits, LimitsCheckParksAParticleBeyondTheContainer) {
    pa.xp[5] = cp.xmax_container + 0.001f;
    pa.up[5] = 1.0f;
    pa.wp[5] = -2.0f;
    pa.uo[5] = 3.0f;
    dr.time = 0.25f;
    std::string out = captured_stdout_of([] { check_limits_3D(); });
    EXPECT_EQ(out, "Number 1 time 0.25\n");
    EXPECT_EQ(pa.xp[5], 2.0f * gr.xmax);
    EXPECT_EQ(pa.yp[5], 0.0f);
    EXPECT_EQ(pa.zp[5], 0.0f);
    EXPECT_EQ(pa.up[5], 0.0f);
    EXPECT_EQ(pa.wp[5], 0.0f);
    EXPECT_EQ(pa.uo[5], 0.0f);
    EXPECT_EQ(pa.iflag[5], 0);
    // Once inactive it is not checked or counted again.
    out = captured_stdout_of([] { check_limits_3D(); });
    // The parked particle lies at x = 2.01, outside the container, so it is iflag = 0 that keeps
    // it from being reported at every later step.
    EXPECT_EQ(out, "");
}

TEST_F(SolverUnits, LimitsCheckCountsAllLossesOfOneCallOnOneLine) {
    struct Case { int i; float x, y, z; };
    for (Case c : {Case{4, -0.01f, 0.5f, 0.5f}, Case{6, 0.5f, 0.5f, -0.001f}}) {
        pa.xp[c.i] = c.x;
        pa.yp[c.i] = c.y;
        pa.zp[c.i] = c.z;
    }
    // The comparison with the container is strict; a particle at exactly 1.0 is neither lost nor
    // counted.
    pa.xp[5] = 1.0f;  // exactly on a face: stays in
    std::string out = captured_stdout_of([] { check_limits_3D(); });
    EXPECT_EQ(out, "Number 2 time 0.0\n");
    EXPECT_EQ(pa.iflag[5], 1);
    EXPECT_EQ(pa.iflag[4] + pa.iflag[6], 0);
}

TEST_F(SolverUnits, LimitsCheckWrapsThroughYPeriodicFaces) {
    // Index 2 is the y direction. A particle past a face is shifted by the container width, 1.02 -
    // 1 = 0.02 and -0.03 + 1 = 0.97, while one exactly on the face is left there.
    cp.i_periodicOBs[2] = 1;
    struct Case { float y, wrapped; };
    const Case cases[] = {{1.02f, 0.02f}, {-0.03f, 0.97f}, {1.0f, 1.0f}};
    for (int n = 0; n < 3; ++n) pa.yp[4 + n] = cases[n].y;
    std::string out = captured_stdout_of([] { check_limits_3D(); });
    EXPECT_EQ(out, "");
    for (int n = 0; n < 3; ++n) {
        EXPECT_NEAR(pa.yp[4 + n], cases[n].wrapped, 1e-6) << cases[n].y;
        EXPECT_EQ(pa.iflag[4 + n], 1);
    }
    // Without periodicity the same particles are lost.
    cp.i_periodicOBs[2] = 0;
    pa.yp[4] = 1.02f;
    pa.yp[5] = -0.03f;
    out = captured_stdout_of([] { check_limits_3D(); });
    EXPECT_EQ(out, "Number 2 time 0.0\n");
}

TEST_F(SolverUnits, LimitsCheckGrowsTheGridByWholeCells) {
    struct Case { float above_in_h; int cells; };
    // The expected counts agree with rounding the height above zmax0, in cells of 2h, to the
    // nearest whole number: 0.45 gives 0, 0.6 gives 1 and 1.55 gives 2.
    for (Case c : {Case{0.9f, 0}, Case{1.2f, 1}, Case{3.1f, 2}, Case{0.0f, 0}}) {
        const int ncz0 = 12;
        // Nonzero counts are planted in the old cells and three layers above them. This reveals
        // whether new layers are emptied, since stale counts there would stand for particles that
        // do not exist, and whether the old cells are left alone.
        for (int ic = 1; ic <= gr.nct0 + 3 * gr.nsheet; ++ic) gr.nc[1][ic] = 7;
        pa.zp[5] = gr.zmax0 + c.above_in_h * cp.h;
        check_limits_3D();
        EXPECT_NEAR(gr.zmax, gr.zmax0 + c.cells * 2 * cp.h, 1e-6) << c.above_in_h;
        if (c.cells > 0) {
            // Growth is counted from the original 12 layers, not from the grid the previous case
            // left: 3.1h gives 14 layers even though the case before it had already made 13.
            EXPECT_EQ(gr.ncz, ncz0 + c.cells);
            EXPECT_EQ(gr.nct, gr.nsheet * (ncz0 + c.cells));
            for (int ic = gr.nct0 + 1; ic <= gr.nct; ++ic) ASSERT_EQ(gr.nc[1][ic], 0);
            EXPECT_EQ(gr.nc[1][gr.nct0], 7);
        }
    }
    // A grid that grew keeps its extra layers when the fluid comes down.
    EXPECT_EQ(gr.ncz, 14);
    EXPECT_EQ(gr.zmax, gr.zmax0);
}

TEST_F(SolverUnits, LimitsCheckRefusesAGridBeyondTheCellCapacity) {
    // 11 x 11 cells per layer: 300000 cells hold 2479 layers of 2h = 0.1.
    for (float z : {300.0f, 1.0e30f, INFINITY}) {
        SetUp();
        pa.zp[5] = z;
        // The call runs in a child process, so its exit does not end the test and its changes do
        // not reach this one. The message is matched against stderr.
        EXPECT_EXIT(check_limits_3D(), testing::ExitedWithCode(1), "cell grid would need more than 300000 cells")
            << z;
    }
    pa.zp[5] = 200.0f;  // 1989 layers: still fits
    check_limits_3D();
    // 2001 layers of 121 cells make 242121 cells, within the capacity of 300000.
    EXPECT_EQ(gr.ncz, 12 + 1989);
}

// ------------------------------------------ density filter and pressure

TEST_F(SolverUnits, ShepardFilterKeepsALonelyParticleAndSetsThePressure) {
    cp.i_kernel = 2;
    // An arbitrary weight: with no neighbours, rho = W0 m / (W0 m / rho), so it cancels and the
    // density must come back unchanged.
    kn.b1[1] = 1234.5f;
    struct Case { float rho; double p; };
    const Case cases[] = {{1010.0f, 1.0e5 * (std::pow(1.01, 7) - 1.0)},  // about 7.2 % of B
                          {1000.0f, 0.0},
                          {990.0f, 1.0e5 * (std::pow(0.99, 7) - 1.0)}};  // negative, not clamped
    for (int n = 0; n < 3; ++n) pa.rhop[4 + n] = cases[n].rho;
    pa.rhop[1] = 1111.0f;
    shepard_3D(1);
    for (int n = 0; n < 3; ++n) {
        EXPECT_NEAR(pa.rhop[4 + n], cases[n].rho, 1e-3);
        EXPECT_NEAR(pa.p[4 + n], cases[n].p, 2.0);
    }
    EXPECT_NEAR(pa.p[4] / cp.B, 0.0721, 1e-4);
    EXPECT_LT(pa.p[6], 0.0f);
    EXPECT_EQ(pa.rhop[1], 1111.0f);  // boundary particles are not filtered
}

TEST_F(SolverUnits, ShepardFilterAveragesOverTheNeighbourSums) {
    // Sums of a sweep: partners of mass 1 and density 1000 with kernel
    // weights summing to 0.8 W0, plus the particle's own term (mass 2,
    // density 1020): rho = (0.8 W0 * 1 + W0 * 2) / (0.8 W0 / 1000 + W0 * 2 / 1020).
    cp.i_kernel = 5;
    kn.aw[1] = 3.0f;
    pa.pm[4] = 2.0f;
    pa.rhop[4] = 1020.0f;
    // The sums hold the partners only; the filter adds the particle's own term. The kernel weight
    // 3 cancels, leaving 2.8 / (0.0008 + 0.00196), about 1014.2, between the partners' 1000 and
    // the particle's own 1020.
    sw.rhop_sum[4] = 0.8f * 3.0f * 1.0f;
    sw.sum_wab[4] = 0.8f * 3.0f * 1.0f / 1000.0f;
    shepard_3D(1);
    EXPECT_NEAR(pa.rhop[4], (0.8 + 2.0) / (0.8 / 1000.0 + 2.0 / 1020.0), 1e-2);
}

// ------------------------------------------------------------ writers

TEST_F(SolverUnits, EnergyRecordOfAParticleAtRest) {
    case_of(4);
    pa.zp[4] = 0.5f;
    pa.pm[4] = 1.0f;
    dr.time = 0.5f;
    std::FILE* f = std::tmpfile();
    fm::OutputFile energy;
    energy.adopt(f, "ENERGY");
    energy_3D(9.81f, energy);
    energy.flush();
    std::string rec = read_all(f);
    // Seven fields of 16 characters and a newline: 7 * 16 + 1 = 113.
    ASSERT_EQ(rec.size(), 113u);
    // The time comes first; field 3 is the potential energy m g z = 1 * 9.81 * 0.5 = 4.905.
    const float want[7] = {0.5f, 0.0f, 4.905f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int c = 0; c < 7; ++c) {
        float v;
        ASSERT_TRUE(fm::parse_field(rec.data() + 16 * c, 16, v)) << rec;
        EXPECT_NEAR(v, want[c], 1e-6) << "field " << c + 1;
    }
    EXPECT_EQ(rec.substr(16, 16), "  0.00000000E+00");
}

TEST_F(SolverUnits, EnergyOfBoundaryParticlesWithEvolvingDensity) {
    // Dynamic boundaries: particles 1..nb enter fields 5-7.
    cp.nstart = 1;
    case_of(4);
    // Has to follow case_of, which sets nstart back to 4.
    cp.nstart = 1;
    for (int i = 1; i <= 3; ++i) {
        pa.up[i] = 1.0f;
        pa.zp[i] = 1.0f;
        pa.TEp[i] = 0.5f;
    }
    std::FILE* f = std::tmpfile();
    fm::OutputFile energy;
    energy.adopt(f, "ENERGY");
    energy_3D(10.0f, energy);
    energy.flush();
    std::string rec = read_all(f);
    // Three particles of mass 1: kinetic 3 * 0.5 * 1 * 1 = 1.5, potential 3 * 1 * 10 * 1 = 30, and
    // the sum of TEp 3 * 0.5 = 1.5.
    const float want[3] = {1.5f, 30.0f, 1.5f};
    for (int c = 0; c < 3; ++c) {
        float v;
        ASSERT_TRUE(fm::parse_field(rec.data() + 16 * (4 + c), 16, v));
        EXPECT_FLOAT_EQ(v, want[c]);
    }
}

TEST_F(SolverUnits, SnapshotWritesScalarsParticlesVorticityAndTimeStep) {
    dr.itime = 11;
    dr.time = 0.11f;
    dr.dt1 = 0.5f;
    dr.dt2 = 0.25f;
    dr.dt_new = 0.025f;
    pa.vort_x[2] = 7.0f;  // boundary particle: keeps the value read
    // The two parts of each vorticity component are chosen so that a swapped sign shows: x is
    // vor_vz - vor_wy = 3 - 1 = 2 and z is vor_uy - vor_vx = -1 - 1.5 = -2.5.
    sw.vor_vz[5] = 3.0f;
    sw.vor_wy[5] = 1.0f;
    sw.vor_uy[5] = -1.0f;
    sw.vor_vx[5] = 1.5f;
    pa.up[6] = -0.5f;
    std::FILE* scal = std::tmpfile();
    std::FILE* part = std::tmpfile();
    std::FILE* dtf = std::tmpfile();
    fm::OutputFile scal_file, part_file, dt_file;
    scal_file.adopt(scal, "SCAL");
    part_file.adopt(part, "PART_0001");
    dt_file.adopt(dtf, "DT");
    std::string out = captured_stdout_of([&] { poute_3D(scal_file, part_file, dt_file); });
    // Only the particle file is flushed here; the other two records must already have reached
    // their streams when poute_3D returns.
    part_file.flush();
    EXPECT_EQ(read_all(scal), "11 0.11 6 3 2 0.05\n");
    EXPECT_EQ(read_all(dtf), "0.11 0.5 0.25 0.025\n");
    EXPECT_EQ(out, "In poute_3D, itime = 11\ntime, dt  0.11 0.01  ok\n");
    std::string recs = read_all(part);
    // One record per particle, boundary ones included: 12 fields of 16 characters and a newline
    // make 193.
    ASSERT_EQ(recs.size(), 6u * 193u);
    for (int i = 1; i <= 6; ++i) {
        std::string r = recs.substr(193 * (i - 1), 193);
        ASSERT_EQ(r[192], '\n');
        const float want[12] = {pa.xp[i], 0.5f,   0.2f, pa.up[i], 0.0f, 0.0f,
                                1000.0f,  0.0f,   1.0f, pa.vort_x[i], pa.vort_y[i], pa.vort_z[i]};
        for (int c = 0; c < 12; ++c) ASSERT_EQ(r.substr(16 * c, 16), fm::e16(want[c])) << i << " " << c;
    }
    EXPECT_EQ(pa.vort_x[5], 2.0f);
    EXPECT_EQ(pa.vort_z[5], -2.5f);
    EXPECT_EQ(pa.vort_x[2], 7.0f);
    // Field 4 of particle 6, its x velocity: 48 = 3 * 16 characters into the record. A minus sign
    // takes one of the leading blanks, so the width stays 16.
    EXPECT_EQ(recs.substr(193 * 5 + 48, 16), " -0.50000000E+00");
}

// ----------------------------------------------------- moving objects

TEST_F(SolverUnits, GateMovesByItsVelocityFromTgateOnAndStopsRisingAtTheGridTop) {
    mo.i_gate = 1;
    mo.gate_start = 3;
    mo.gate_end = 3;
    mo.Vx = 0.5f;
    mo.Vz = 2.0f;
    mo.tgate = 0.02f;
    pa.xp[3] = 0.3f;
    pa.zp[3] = 1.0f;
    const float dt = 0.01f;
    for (int n = 0; n < 10; ++n) {
        // At n = 2 the time equals tgate exactly, and that step already moves the gate. Steps 2 to
        // 9 therefore give the eight moves counted below.
        dr.time = n * dt;
        movingObjects_3D();
        if (n < 2) {  // before tgate: untouched
            EXPECT_EQ(pa.xp[3], 0.3f);
            EXPECT_EQ(pa.up[3], 0.0f);
            EXPECT_EQ(pa.wp[3], 0.0f);
        }
    }
    EXPECT_NEAR(pa.xp[3], 0.3f + 8 * 0.5f * dt, 1e-6);  // moved in the steps from t = 0.02
    EXPECT_EQ(pa.zp[3], gr.zmax0);                       // 1.0 + 8 * 0.02 > 1.1
    EXPECT_EQ(pa.up[3], 0.5f);
    EXPECT_EQ(pa.wp[3], 2.0f);  // keeps its vertical velocity
    EXPECT_EQ(pa.xp[2], 0.2f);  // fixed boundary untouched
    EXPECT_EQ(normals_calls, 0);
}

// A piston paddle, particle 3, driven by one component of amplitude 0.05, period 1.5 and start
// time 0.4. Entry 0 has no amplitude and stands for rest before the first component; entry nfreq +
// 1 is a guard for the last component to blend into. Its origin at 1000 s puts the takeover near
// (0.4 + 1000) / 2 = 500 s, far beyond tmax = 10. A test that changes nfreq must supply a new
// guard entry.
class Piston : public SolverUnits {
protected:
    void SetUp() override {
        SolverUnits::SetUp();
        cp.tmax = 10.0f;
        mo.iopt_wavemaker = 1;
        mo.i_paddleType = 1;
        mo.paddle_start = mo.paddle_end = 3;
        mo.nfreq = 1;
        mo.twavemaker = 0.0f;
        mo.Amplitude[1] = A;
        mo.Period[1] = P;
        mo.twinitial[1] = tw;
        mo.Amplitude[0] = 0.0f;
        // The amplitude is zero, but the formulas divide by the period, so it must not be zero.
        mo.Period[0] = 1000.0f * cp.tmax;
        mo.twinitial[0] = mo.twavemaker;
        mo.Amplitude[2] = A;
        mo.Period[2] = P;
        mo.twinitial[2] = 100.0f * cp.tmax;
        mo.kfreq = 0;
        mo.kfreq_next = 1;
        mo.xp0[3] = x0;
        pa.xp[3] = x0;
    }
    static constexpr double A = 0.05, P = 1.5, tw = 0.4, x0 = 0.3;
    // Pi is cut to the digits used in the expected velocities. At a phase near 4200 rad a more
    // exact pi would move the phase by about 6e-5 rad.
    static constexpr double two_pi = 2 * 3.1415927;
};

TEST_F(Piston, DisplacementAndVelocityFollowTheBlendedComponents) {
    struct Case { double t; int k; };  // k: current component at t
    // The times must rise, because kfreq carries over from call to call and a call only ever moves
    // it on by one. Component 1 takes over after (0 + 0.4) / 2 = 0.2, between the second and third
    // case.
    for (Case c : {Case{0.0, 0}, Case{0.15, 0}, Case{0.9, 1}, Case{4.0, 1}}) {
        dr.time = static_cast<float>(c.t);
        movingPaddle_3D();
        // Read back from the float, so the expected values use the rounded time the solver sees.
        const double t = dr.time;
        double T, X, U;
        if (c.k == 0) {  // component 0 (at rest) blending into 1
            T = std::tanh(t - 0.0);
            X = 0.5 * (1 + T) * A * std::sin(two_pi * (t - tw) / P);
            // The factor is 0.5 * (1 + T) * A * 2 pi / P with the 2 cancelled. The blend T is
            // treated as constant: its own rate of change is not part of the paddle's velocity.
            U = (1 + T) * (A / P) * std::cos(two_pi * (t - tw) / P) * 3.1415927;
        } else {  // component 1 blending into the guard entry (origin 100 tmax)
            T = std::tanh(t - tw);
            const double th_n = two_pi * (t - 1000.0) / P, th_k = two_pi * (t - tw) / P;
            X = 0.5 * ((1 + T) * A * std::sin(th_n) + A * (1 - T) * std::sin(th_k));
            U = ((1 + T) * (A / P) * std::cos(th_n) + (A / P) * (1 - T) * std::cos(th_k)) * 3.1415927;
        }
        EXPECT_EQ(mo.kfreq, c.k) << t;
        EXPECT_EQ(mo.kfreq_next, c.k + 1);
        // single-precision phases of about 4000 rad carry errors near 1e-4 rad
        EXPECT_NEAR(pa.xp[3], x0 + X, 2e-5) << t;
        EXPECT_NEAR(pa.up[3], U, 1e-4) << t;
    }
    EXPECT_EQ(normals_calls, 4);  // the moving boundary's normals follow every move
}

TEST_F(Piston, AtTimeZeroHalfTheFirstComponent) {
    // twavemaker = 0: T = 0, X = 0.5 A sin(-2 pi tw / P).
    dr.time = 0.0f;
    movingPaddle_3D();
    // The paddle does not start from x0: 0.025 * sin(-1.6755) is about -0.0249.
    EXPECT_NEAR(pa.xp[3] - x0, 0.5 * A * std::sin(-two_pi * tw / P), 1e-6);
    EXPECT_EQ(normals_calls, 1);
    EXPECT_EQ(normals_first, cp.nbfp1);
    EXPECT_EQ(normals_last, cp.nb);
}

TEST_F(Piston, ComponentsTakeOverHalfWayBetweenTheirStartTimesOneSwitchPerCall) {
    // Two components starting at 0.4 and 3.0 (twavemaker 0): component 1
    // takes over after (0 + 0.4)/2 = 0.2, component 2 after (0.4 + 3)/2 =
    // 1.7 (strictly later); the guard 3 has its origin at 100 s.
    auto two_components = [] {
        mo.nfreq = 2;
        mo.Amplitude[2] = mo.Amplitude[3] = 0.02f;
        mo.Period[2] = mo.Period[3] = 0.7f;
        mo.twinitial[2] = 3.0f;
        mo.twinitial[3] = 100.0f;
    };
    two_components();
    struct Case { float t; int k; };
    // Neighbouring cases are at most one switch apart, since each makes a single call. The times
    // 0.2 and 1.7 lie on the takeover limits and must not switch yet.
    for (Case c : {Case{0.2f, 0}, Case{0.25f, 1}, Case{1.7f, 1}, Case{1.75f, 2}, Case{4.0f, 2}}) {
        dr.time = c.t;
        movingPaddle_3D();
        EXPECT_EQ(mo.kfreq, c.k) << c.t;
        EXPECT_EQ(mo.kfreq_next, c.k + 1) << c.t;
    }
    // A first call long after both start times switches once only; the
    // next call makes 2 current, blended into the guard.
    SetUp();
    two_components();
    dr.time = 5.0f;
    movingPaddle_3D();
    EXPECT_EQ(mo.kfreq, 1);
    movingPaddle_3D();
    EXPECT_EQ(mo.kfreq, 2);
    const double t = 5.0, T = std::tanh(t - 3.0);
    const double X = 0.5 * ((1 + T) * 0.02 * std::sin(two_pi * (t - 100.0) / 0.7) +
                            0.02 * (1 - T) * std::sin(two_pi * (t - 3.0) / 0.7));
    EXPECT_NEAR(pa.xp[3], x0 + X, 1e-5);
}

TEST_F(SolverUnits, FlapTurnsAboutItsPivot) {
    mo.iopt_wavemaker = 1;
    mo.i_paddleType = 2;
    mo.paddle_start = 1;
    mo.paddle_end = 3;
    mo.X_PaddleCentre = 0.1f;
    mo.paddle_SWL = 0.5f;
    mo.flap_length = 0.25f;
    mo.stroke = 0.2f;
    mo.Period[1] = 2.0f;
    // The pivot lies flap_length below z = 0, which makes the lever up to the still-water level
    // 0.5 + 0.25 = 0.75. The swing is stroke / 2 = 0.1 there and shrinks linearly to zero at the
    // pivot; at z = 0.125 the share is 0.375 / 0.75 = 0.5, giving 0.05.
    pa.zp[1] = -0.25f;  // at the pivot
    pa.zp[2] = 0.5f;    // at the still-water level
    pa.zp[3] = 0.125f;  // half-way
    cp.i_BC_kind = 2;
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f, 1.7f}) {
        dr.time = t;
        movingPaddle_3D();
        const double w = 2 * 3.1415927 / 2.0;
        // The particles start at x = 0.1, 0.2 and 0.3, but their positions are set from
        // X_PaddleCentre and not from where they were.
        EXPECT_FLOAT_EQ(pa.xp[1], 0.1f) << t;
        EXPECT_EQ(pa.up[1], 0.0f);
        EXPECT_NEAR(pa.xp[2], 0.1 + 0.1 * std::cos(w * t), 1e-6) << t;
        EXPECT_NEAR(pa.up[2], -w * 0.1 * std::sin(w * t), 1e-6) << t;
        EXPECT_NEAR(pa.xp[3], 0.1 + 0.05 * std::cos(w * t), 1e-6) << t;
    }
    EXPECT_EQ(normals_calls, 0);  // no normals without repulsive-force boundaries
}

TEST_F(SolverUnits, WedgeFollowsTheMeasuredHistory) {
    // Samples (0, 0), (1, 0.1), (2, 0.3) m; slope 0.5; two wedge particles.
    cp.nbf = 1;
    cp.nbfp1 = 2;
    mo.i_wedge = 1;
    mo.bslope = 0.5f;
    mo.i_RBend = 3;
    const float t_RB[] = {0, 0.0f, 1.0f, 2.0f}, z_RB[] = {0, 0.0f, 0.1f, 0.3f};
    for (int k = 1; k <= 3; ++k) {
        mo.t_RB[k] = t_RB[k];
        mo.z_RB[k] = z_RB[k];
    }
    for (int i = 2; i <= 3; ++i) {
        // The starting positions are numbered from 1 within the wedge, so with nbf = 1 particle 2
        // has entry 1.
        mo.x_wedge0[i - 1] = pa.xp[i];
        mo.y_wedge0[i - 1] = pa.yp[i];
        mo.z_wedge0[i - 1] = pa.zp[i] = 0.1f * i;
    }
    const float x0[] = {0, 0, 0.2f, 0.3f}, z0[] = {0, 0, 0.2f, 0.3f};
    struct Case { float t; double s; bool moves; };
    // s: displacement along -x since t = 0
    const Case cases[] = {{0.0f, 0.0, false}, {0.5f, 0.05, true}, {1.0f, 0.1, true},
                          {1.5f, 0.2, true},  {2.0f, 0.3, true},  {2.5f, 0.3, false}};
    for (const Case& c : cases) {
        dr.time = c.t;
        // Kept from before the call because the velocity is the position change of this call over
        // cp.dt, not over the time between cases. From t = 0 to 0.5 that is -0.05 / 0.01 = -5.
        const float xb = pa.xp[3], zb = pa.zp[3];
        movingObjects_3D();
        for (int i = 2; i <= 3; ++i) {
            EXPECT_NEAR(pa.xp[i], x0[i] - c.s, 1e-6) << c.t;
            EXPECT_NEAR(pa.zp[i], z0[i] - 0.5 * c.s, 1e-6) << c.t;
            EXPECT_EQ(pa.yp[i], 0.5f);
        }
        if (c.moves) {
            EXPECT_NEAR(pa.up[3], (pa.xp[3] - xb) / cp.dt, 1e-3);
            EXPECT_NEAR(pa.wp[3], (pa.zp[3] - zb) / cp.dt, 1e-3);
        }
    }
    EXPECT_EQ(pa.xp[1], 0.1f);
    EXPECT_EQ(normals_calls, 0);
}

}  // namespace
