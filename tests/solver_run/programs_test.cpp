// Whole runs of the solver on cases the generator makes: the driver's
// schedule, the output layouts, exact kinematics of free particles, water
// at rest, a dam break, moving gate and wedge, refused case files, and the
// solver built from the generated FLUXMARE.mak.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/fixedformat.h"
#include "common/run.h"

namespace {

using namespace fmtest;

constexpr double g = 9.81;

// ------------------------------------------------------------ helpers

// Answers of the generator for a box case: repulsive-force walls, laminar
// + SPS viscosity, quadratic kernel, predictor-corrector step, GNU make file.
struct BoxCase {
    int i_kernel = 2, i_shepard = 0, i_visc = 3, i_BC_kind = 1;
    double h_SWL = 0.2, coef = 10;
    std::string box = "0.3 0.15 0.3", spacing = "0.03 0.03 0.03";
    std::string wavemaker;  // paddle answers, or none
    std::string gate;       // gate answers (X; Y range; Z range; velocity; tgate), or none
    // fluid: a block (X, Y, Z ranges) or free particles (position, velocity lines)
    std::vector<std::string> block;
    std::vector<std::pair<std::string, std::string>> free;
    std::string times = "0.1 0.05", trec = "0", det = "1 2 1", dt = "0.0001 1";
    double coef_h = 1.0;

    std::string answers() const {
        std::ostringstream a;
        a << i_kernel << "\n1\n" << i_shepard << "\n" << i_visc << "\n1e-6\n" << h_SWL << "\n" << coef << "\n"
          << i_BC_kind << "\n";
        if (i_BC_kind == 1) a << "0.0\n";
        a << "1\n1\n" << box << "\n" << spacing << "\n0\n0\n0\n0\n0\n0\n";
        if (wavemaker.empty()) a << "0\n";
        else a << "1\n" << wavemaker << "\n0\n";
        if (gate.empty()) a << "0\n";
        else a << "1\n" << gate << "\n0\n";
        if (!free.empty()) {
            a << "1\n" << free.size() << "\n";
            for (auto& f : free) a << f.first << "\n" << f.second << "\n";
        } else {
            a << "2\n0\n" << block[0] << "\n" << block[1] << "\n" << block[2] << "\n0\n";
        }
        a << times << "\n" << trec << "\n" << det << "\n" << dt << "\n" << coef_h << "\n1\n";
        return a.str();
    }
};

struct Rec {  // one particle record
    float v[12];
    float x() const { return v[0]; }
    float y() const { return v[1]; }
    float z() const { return v[2]; }
    float u() const { return v[3]; }
    float w() const { return v[5]; }
    float rho() const { return v[6]; }
    float p() const { return v[7]; }
    float m() const { return v[8]; }
    double speed() const { return std::sqrt(double(v[3]) * v[3] + double(v[4]) * v[4] + double(v[5]) * v[5]); }
};

// Reads a fixed-format file of `fields` fields per line, asserting its layout.
std::vector<Rec> read_fixed(const fs::path& p, int fields = 12) {
    std::vector<Rec> r;
    for (const std::string& l : lines_of(p)) {
        EXPECT_EQ(l.size(), size_t(16 * fields)) << p;
        Rec rec{};
        for (int c = 0; c < fields && l.size() >= size_t(16 * fields); ++c)
            EXPECT_TRUE(fm::parse_field(l.data() + 16 * c, 16, rec.v[c])) << p << ": " << l;
        r.push_back(rec);
    }
    return r;
}

std::string indat(const ScratchDir& d, int line) { return lines_of(d / "INDAT").at(line - 1); }

void set_line(const fs::path& p, int line, const std::string& text) {
    auto l = lines_of(p);
    l.at(line - 1) = text;
    std::string s;
    for (auto& x : l) s += x + "\n";
    spit(p, s);
}

void replace_field(const fs::path& p, int line, int field, const std::string& text16) {
    auto l = lines_of(p);
    l.at(line - 1).replace(16 * (field - 1), 16, text16);
    std::string s;
    for (auto& x : l) s += x + "\n";
    spit(p, s);
}

RunResult generate(const ScratchDir& d, const BoxCase& c) {
    RunResult r = run_generator(d.path(), c.answers());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return r;
}

RunResult solve(const ScratchDir& d, const std::string& exe = FM_SOLVER_EXE) { return run_in(d.path(), exe); }

// Two free particles in the middle of a tall box, far from each other and
// from the walls: nothing but gravity acts on them.
BoxCase free_flight() {
    BoxCase c;
    c.box = "1.0 0.6 1.6";
    c.spacing = "0.1 0.1 0.1";
    c.h_SWL = 0.5;
    c.coef_h = 0.5;  // support 2h = 0.17
    c.free = {{"0.3 0.3 0.8", "0 0 3"}, {"0.7 0.3 1.0", "0.2 0 2"}};
    c.times = "0.5 0.1";  // out = 0.1, dt = 0.01 fixed
    c.trec = "0";
    c.det = "0.01 0.195 0.305";
    c.dt = "0.01 0";
    return c;
}

// Simulated time of a run after n steps, accumulated as the driver does.
float time_after(int n, float dt) {
    float t = 0.0f;
    for (int i = 0; i < n; ++i) t = t + dt;
    return t;
}

// ------------------------------------------------- schedule and layouts

class FreeFlight : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new ScratchDir("solver-run-free-flight");
        generate(*dir, free_flight());
        result = new RunResult(solve(*dir));
    }
    static void TearDownTestSuite() {
        delete result;
        delete dir;
    }
    static ScratchDir* dir;
    static RunResult* result;
};
ScratchDir* FreeFlight::dir = nullptr;
RunResult* FreeFlight::result = nullptr;

TEST_F(FreeFlight, RunEndsNormallyWithTheConsoleFrame) {
    EXPECT_EQ(result->status, 0) << result->err;
    EXPECT_EQ(result->err, "");
    const std::string& o = result->out;
    EXPECT_EQ(o.rfind("\n ---     FLUXMARE_3D       ---\n ---   ADD something here    ---\n"
                      " ---   about GPL License     ---\n\n", 0), 0u);
    for (const char* l : {"PART_0001", "PART_0004", "DETPART_0011", "End "}) EXPECT_TRUE(has_line(o, l)) << l;
    for (const char* t : {"\nbdr_t2 - bdr_t1 ", "\ntime_begin ", "\ntime_end ", "\nTime of operation was "})
        EXPECT_NE(o.find(t), std::string::npos) << t;
    EXPECT_TRUE(has_line(o, "In step:   time = 0.0 itime = 0"));
    EXPECT_EQ(o.find("Number "), std::string::npos);  // no particle lost
}

TEST_F(FreeFlight, SnapshotsFollowTheAccumulatedTime) {
    // out = 0.1, dt = 0.01: PART_0001 after step 12, then every 11 steps.
    auto scal = words_of(*dir / "SCAL");
    ASSERT_EQ(scal.size(), 4u);
    const std::string np = indat(*dir, 25), nb = indat(*dir, 26), nbf = indat(*dir, 27);
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(scal[k].size(), 6u);
        EXPECT_EQ(scal[k][0], std::to_string(11 * (k + 1)));  // completed steps before it
        EXPECT_NEAR(std::stod(scal[k][1]), 0.11 * (k + 1), 1e-5);
        EXPECT_EQ(scal[k][2], np);
        EXPECT_EQ(scal[k][3], nb);
        EXPECT_EQ(scal[k][4], nbf);
        EXPECT_NEAR(std::stod(scal[k][5]), 0.5 * std::sqrt(0.03), 1e-7);
        char name[32];
        std::snprintf(name, sizeof name, "PART_%04d", k + 1);
        EXPECT_EQ(read_fixed(*dir / name).size(), size_t(std::stoi(np))) << name;
    }
    EXPECT_FALSE(dir->has("PART_0005"));
}

TEST_F(FreeFlight, DetailedSnapshotsAfterEveryStepInsideTheWindow) {
    // dtrec_det = dt: one DETPART_ per step whose start time is in [0.195, 0.305].
    auto det = words_of(*dir / "DETSCAL");
    ASSERT_EQ(det.size(), 11u);
    for (int k = 0; k < 11; ++k) EXPECT_EQ(det[k][0], std::to_string(20 + k));
    EXPECT_TRUE(dir->has("DETPART_0011"));
    EXPECT_FALSE(dir->has("DETPART_0012"));
}

TEST_F(FreeFlight, EnergyRecordsAtStartAfterTheFirstStepAndEveryOut) {
    auto e = read_fixed(*dir / "ENERGY", 7);
    ASSERT_EQ(e.size(), 6u);
    const double times[] = {0, 0, 0.11, 0.22, 0.33, 0.44};
    // Free flight conserves kinetic plus potential energy exactly.
    const double m = 1000.0 * 0.001;  // rho0 dx dy dz
    const double e0 = 0.5 * m * (9 + 0.04 + 4) + g * m * (0.8 + 1.0);
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(e[k].v[0], times[k], 1e-5);
        EXPECT_NEAR(e[k].v[1] + e[k].v[2], e0, 2e-5 * e0) << k;
        EXPECT_EQ(e[k].v[3], 0.0f);
        for (int c = 4; c < 7; ++c) EXPECT_EQ(e[k].v[c], 0.0f);  // repulsive-force walls
    }
    EXPECT_NEAR(e[0].v[1], 0.5 * m * 13.04, 1e-5);
}

TEST_F(FreeFlight, TimeStepHistoryHasOneRecordPerSnapshot) {
    auto dt = words_of(*dir / "DT");
    ASSERT_EQ(dt.size(), 1u + 4 + 11 + 1);
    EXPECT_EQ(lines_of(*dir / "DT")[0], " time dt1 dt2 dt_new");
    for (size_t k = 1; k < dt.size(); ++k) {
        ASSERT_EQ(dt[k].size(), 4u);
        for (int c = 1; c < 4; ++c) EXPECT_EQ(std::stod(dt[k][c]), 0.0);  // fixed time step
    }
}

TEST_F(FreeFlight, FinalStateFollowsExactKinematics) {
    // The run ends with the first accumulated time >= tmax = 0.5.
    int n = 0;
    while (time_after(n, 0.01f) < 0.5f) ++n;
    auto es = words_of(*dir / "ESCAL");
    ASSERT_EQ(es.size(), 1u);
    EXPECT_EQ(es[0][0], std::to_string(n));
    const double t = std::stod(es[0][1]);
    EXPECT_EQ(static_cast<float>(t), time_after(n, 0.01f));
    auto ep = read_fixed(*dir / "EPART");
    auto ip = read_fixed(*dir / "IPART");
    const int nb = std::stoi(indat(*dir, 26));
    ASSERT_EQ(ep.size(), size_t(nb + 2));
    struct Start { double x, z, u, w; };
    const Start s[2] = {{0.3, 0.8, 0, 3}, {0.7, 1.0, 0.2, 2}};
    for (int k = 0; k < 2; ++k) {
        const Rec& r = ep[nb + k];
        EXPECT_NEAR(r.z(), s[k].z + s[k].w * t - 0.5 * g * t * t, 2e-5) << k;
        EXPECT_NEAR(r.w(), s[k].w - g * t, 2e-5) << k;
        EXPECT_NEAR(r.x(), s[k].x + s[k].u * t, 1e-5) << k;
        EXPECT_FLOAT_EQ(r.y(), 0.3f);
        EXPECT_EQ(r.rho(), 1000.0f);
        EXPECT_EQ(r.p(), 0.0f);
    }
    // Boundary particles are where the generator put them.
    for (int i = 0; i < nb; ++i)
        for (int c = 0; c < 9; ++c) ASSERT_EQ(ep[i].v[c], ip[i].v[c]) << i;
}

TEST(SolverSchedule, NoStepWhenTmaxIsNotPositive) {
    ScratchDir d("solver-run-tmax0");
    generate(d, free_flight());
    set_line(d / "INDAT", 30, "0.0");
    RunResult r = solve(d);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(d.has("PART_0001"));
    EXPECT_FALSE(d.has("DETPART_0001"));
    EXPECT_EQ(lines_of(d / "SCAL").size(), 0u);
    auto es = words_of(d / "ESCAL");
    ASSERT_EQ(es.size(), 1u);
    EXPECT_EQ(es[0][0], "0");
    EXPECT_EQ(std::stod(es[0][1]), 0.0);
    EXPECT_EQ(lines_of(d / "DT").size(), 2u);
    EXPECT_EQ(read_fixed(d / "ENERGY", 7).size(), 1u);
    auto ep = read_fixed(d / "EPART"), ip = read_fixed(d / "IPART");
    ASSERT_EQ(ep.size(), ip.size());
    for (size_t i = 0; i < ep.size(); ++i)
        for (int c = 0; c < 12; ++c) ASSERT_EQ(ep[i].v[c], ip[i].v[c]) << i;
    EXPECT_TRUE(has_line(r.out, "End "));
}

TEST(SolverSchedule, InvertedDetailedWindowWritesNoDetailedSnapshot) {
    ScratchDir d("solver-run-nodet");
    BoxCase c = free_flight();
    c.times = "0.1 0.05";
    c.det = "0.01 0.3 0.2";
    generate(d, c);
    RunResult r = solve(d);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(d.has("DETPART_0001"));
    EXPECT_EQ(lines_of(d / "DETSCAL").size(), 0u);
    // The first snapshot follows the first step whose predecessors add up
    // to more than out = 0.05.
    int k = 0;
    while (!(time_after(k, 0.01f) > 0.05f)) ++k;
    ASSERT_GE(lines_of(d / "SCAL").size(), 1u);
    EXPECT_EQ(words_of(d / "SCAL")[0][0], std::to_string(k));
}

TEST(SolverSchedule, SnapshotsRecordsAndDetailedWindowOverTheSteps) {
    // dt = 0.01 fixed; the thresholds lie between whole multiples of dt, so
    // the counts follow from step counting (step k starts at time 0.01 k).
    // tout, tene and tdet accumulate dt after every step, inside the
    // detailed window or not; each is reset by its own output.
    struct Case {
        const char *times, *trec, *det;
        std::vector<int> part, detpart;  // itime of each PART_ / DETPART_
        std::vector<int> energy;         // itime of each ENERGY record after the first
        int steps;
    };
    const std::vector<Case> cases = {
        // out = 0.025: tout > out after 3 more steps; the first PART_ waits
        // for time >= 0.105 (step 11). No step starts at 0.105 exactly, so
        // energy records come every 3 steps only. tdet has grown since the
        // start: the first step in [0.195, 0.305] (step 20) writes at once,
        // then every 3 steps (3 dt > 0.025).
        {"0.455 0.025", "0.105", "0.025 0.195 0.305",
         {11, 14, 17, 20, 23, 26, 29, 32, 35, 38, 41, 44}, {20, 23, 26, 29},
         {3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45}, 46},
        // out = 0.045: every 5 steps from time 0 on; energy also right after
        // step 0 (time = trec_ini = 0); the window [0, 0.1] closes after 3
        // detailed snapshots (steps 2, 5, 8).
        {"0.205 0.045", "0", "0.025 0 0.1", {5, 10, 15, 20}, {2, 5, 8}, {0, 5, 10, 15, 20}, 21},
    };
    for (const Case& k : cases) {
        ScratchDir d("solver-run-schedule");
        BoxCase c = free_flight();
        c.times = k.times;
        c.trec = k.trec;
        c.det = k.det;
        generate(d, c);
        RunResult r = solve(d);
        ASSERT_EQ(r.status, 0) << r.err;
        auto itimes = [](const std::vector<std::vector<std::string>>& w) {
            std::vector<int> v;
            for (auto& l : w) v.push_back(std::stoi(l.at(0)));
            return v;
        };
        EXPECT_EQ(itimes(words_of(d / "SCAL")), k.part) << k.times;
        EXPECT_EQ(itimes(words_of(d / "DETSCAL")), k.detpart) << k.times;
        char name[32];
        std::snprintf(name, sizeof name, "PART_%04zu", k.part.size());
        EXPECT_TRUE(d.has(name)) << name;
        std::snprintf(name, sizeof name, "DETPART_%04zu", k.detpart.size());
        EXPECT_TRUE(d.has(name)) << name;
        auto e = read_fixed(d / "ENERGY", 7);
        ASSERT_EQ(e.size(), 1 + k.energy.size()) << k.times;
        EXPECT_EQ(e[0].v[0], 0.0f);
        for (size_t n = 0; n < k.energy.size(); ++n) EXPECT_NEAR(e[n + 1].v[0], 0.01 * k.energy[n], 1e-5) << n;
        EXPECT_EQ(lines_of(d / "DT").size(), 1 + k.part.size() + k.detpart.size() + 1);
        EXPECT_EQ(words_of(d / "ESCAL").at(0).at(0), std::to_string(k.steps));
    }
}

TEST(SolverSchedule, SnapshotCounterWidensBeyondFourDigits) {
    // One detailed snapshot per step for 10002 steps of a tiny case.
    ScratchDir d("solver-run-many");
    BoxCase c;
    c.box = "0.2 0.2 0.2";
    c.spacing = "0.1 0.1 0.1";
    c.coef_h = 0.5;
    c.free = {{"0.1 0.1 0.1", "0 0 0"}};
    c.times = "0.10001 1";
    c.det = "0.00001 0 1";
    c.dt = "0.00001 0";
    generate(d, c);
    RunResult r = solve(d);
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t n = lines_of(d / "DETSCAL").size();
    ASSERT_GT(n, 10000u);
    EXPECT_TRUE(d.has("DETPART_9999"));
    EXPECT_TRUE(d.has("DETPART_10000"));
    EXPECT_TRUE(d.has("DETPART_" + std::to_string(n)));
    EXPECT_EQ(words_of(d / "DETSCAL")[9999][0], "9999");  // the 10000th, after step 10000
    EXPECT_EQ(read_fixed(d / "DETPART_10000").size(), size_t(std::stoi(indat(d, 25))));
}

// ------------------------------------------------------------- physics

// Water at rest in a closed tank, 0.2 m deep, 1.5 spacings from the side
// walls and one spacing from the floor and the end walls.
BoxCase rest_tank() {
    BoxCase c;
    c.block = {"0.03 0.27", "0.06 0.12", "0 0.2"};
    c.times = "0.1 0.02";
    return c;
}

TEST(SolverPhysics, WaterAtRestInAClosedTankStaysAtRest) {
    ScratchDir d("solver-run-rest");
    generate(d, rest_tank());
    RunResult r = solve(d);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Number "), std::string::npos) << "particles lost";
    const int np = std::stoi(indat(d, 25)), nb = std::stoi(indat(d, 26));
    auto ip = read_fixed(d / "IPART"), ep = read_fixed(d / "EPART");
    ASSERT_EQ(ep.size(), size_t(np));
    const double H = 0.2, vref = std::sqrt(g * H);
    double s2 = 0, vmax = 0, zc0 = 0, zc = 0, mass0 = 0, mass = 0, pb = 0, zb = 0;
    int nbot = 0;
    for (int i = nb; i < np; ++i) {
        const Rec& e = ep[i];
        EXPECT_TRUE(e.x() > 0 && e.x() < 0.3 && e.y() > 0 && e.y() < 0.15 && e.z() > 0 && e.z() < H) << i;
        s2 += e.speed() * e.speed();
        vmax = std::max(vmax, e.speed());
        zc0 += ip[i].z();
        zc += e.z();
        mass0 += ip[i].m();
        mass += e.m();
        if (ip[i].z() < 0.045) {  // the bottom layer, laid at z = 0.03
            ++nbot;
            pb += e.p();
            zb += e.z();
        }
    }
    const int nf = np - nb;
    EXPECT_LT(std::sqrt(s2 / nf), 0.1 * vref);
    EXPECT_LT(vmax, 0.3 * vref);
    EXPECT_NEAR(zc / nf, zc0 / nf, 0.3 * 0.03) << "centre of mass";
    EXPECT_EQ(mass, mass0);
    // Hydrostatic pressure of the bottom layer, rho0 g depth (the wall
    // layer carries the column; a repulsive floor raises it somewhat).
    pb /= nbot;
    zb /= nbot;
    const double hydro = 1000.0 * g * (H - zb);
    EXPECT_GT(pb, 0.7 * hydro);
    EXPECT_LT(pb, 2.0 * hydro);
    // Inside the water, over the snapshots, pressure falls linearly with
    // height at about rho0 g (the repulsive side walls squeeze the water in
    // proportion to depth and steepen it) and vanishes at the surface.
    double n = 0, sz = 0, sp = 0, szz = 0, szp = 0;
    for (const char* f : {"PART_0001", "PART_0002", "PART_0003", "PART_0004", "EPART"}) {
        auto snap = read_fixed(d / f);
        ASSERT_EQ(snap.size(), size_t(np)) << f;
        for (int i = nb; i < np; ++i) {
            const double z = snap[i].z(), pr = snap[i].p();
            if (z < 0.05 || z > 0.17) continue;  // clear of the floor and the surface
            n += 1;
            sz += z;
            sp += pr;
            szz += z * z;
            szp += z * pr;
        }
    }
    const double slope = (n * szp - sz * sp) / (n * szz - sz * sz), p0 = (sp - slope * sz) / n;
    EXPECT_GT(-slope, 0.8 * 1000.0 * g);
    EXPECT_LT(-slope, 1.5 * 1000.0 * g);
    EXPECT_NEAR(-p0 / slope, H, 0.5 * 0.03) << "level of zero pressure";
}

TEST(SolverSchedule, DensityFilterOnlyWhenAskedForAndAfterTheFirstStep) {
    // The filter changes densities and pressures only: with it, the state
    // after step 1 has the same positions and other densities than without;
    // with any option value but 1 the run is the same as without.
    std::map<int, std::vector<std::vector<Rec>>> runs;  // i_shepard -> DETPART_0001, _0002
    for (int shepard : {0, 1, 2}) {
        ScratchDir d("solver-run-shepard");
        BoxCase c = rest_tank();
        c.i_shepard = shepard;
        c.times = "0.0002 1";
        c.det = "0.0001 0 1";
        c.dt = "0.0001 0";
        generate(d, c);
        RunResult r = solve(d);
        ASSERT_EQ(r.status, 0) << r.err;
        runs[shepard] = {read_fixed(d / "DETPART_0001"), read_fixed(d / "DETPART_0002")};
    }
    const auto& off = runs[0];
    const auto& on = runs[1];
    ASSERT_EQ(off[0].size(), on[0].size());
    int changed = 0;
    for (size_t i = 0; i < off[0].size(); ++i) {
        for (int c = 0; c < 6; ++c) ASSERT_EQ(on[0][i].v[c], off[0][i].v[c]) << i;
        if (on[0][i].rho() != off[0][i].rho()) ++changed;
    }
    EXPECT_GT(changed, 0) << "no density filtered after step 1";
    for (int k = 0; k < 2; ++k)
        for (size_t i = 0; i < off[k].size(); ++i)
            for (int c = 0; c < 12; ++c) ASSERT_EQ(runs[2][k][i].v[c], off[k][i].v[c]) << i;
}

TEST(SolverPhysics, DamBreakKeepsItsParticlesAndMassAndSurges) {
    ScratchDir d("solver-run-dambreak");
    BoxCase c;
    c.box = "0.45 0.15 0.3";
    c.block = {"0.03 0.15", "0.06 0.12", "0 0.2"};
    c.times = "0.15 0.05";
    c.det = "0.05 0.06 0.08";
    generate(d, c);
    RunResult r = solve(d);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Number "), std::string::npos) << "particles lost";
    const int np = std::stoi(indat(d, 25)), nb = std::stoi(indat(d, 26));
    for (const char* f : {"PART_0001", "PART_0002", "DETPART_0001", "EPART"})
        EXPECT_EQ(read_fixed(d / f).size(), size_t(np)) << f;
    for (const char* f : {"SCAL", "DETSCAL", "ESCAL"})
        for (auto& w : words_of(d / f)) EXPECT_EQ(w.size(), 6u) << f;
    auto dt = words_of(d / "DT");
    ASSERT_EQ(dt.size(), 1u + words_of(d / "SCAL").size() + words_of(d / "DETSCAL").size() + 1);
    for (size_t k = 1; k < dt.size(); ++k) {
        ASSERT_EQ(dt[k].size(), 4u);
        // variable time step: dt_new = 0.1 min(dt1, dt2)
        const double dt1 = std::stod(dt[k][1]), dt2 = std::stod(dt[k][2]), dtn = std::stod(dt[k][3]);
        EXPECT_NEAR(dtn, 0.1 * std::min(dt1, dt2), 1e-6 * dtn);
    }
    auto ip = read_fixed(d / "IPART"), ep = read_fixed(d / "EPART");
    double m0 = 0, m1 = 0, front0 = 0, front1 = 0;
    for (int i = nb; i < np; ++i) {
        m0 += ip[i].m();
        m1 += ep[i].m();
        front0 = std::max(front0, double(ip[i].x()));
        front1 = std::max(front1, double(ep[i].x()));
        EXPECT_TRUE(ep[i].x() > 0 && ep[i].x() < 0.45 && ep[i].z() > 0) << i;
    }
    EXPECT_EQ(m1, m0);
    // The surge front runs at a good part of the shallow-water speed
    // 2 sqrt(g H) (Ritter's upper bound).
    EXPECT_GT(front1 - front0, 0.5 * std::sqrt(g * 0.2) * 0.15);
    auto e = read_fixed(d / "ENERGY", 7);
    ASSERT_GE(e.size(), 3u);
    const Rec& first = e.front();
    const Rec& last = e.back();
    // The potential energy released reappears as kinetic energy; the
    // repulsive walls add a few per cent of the initial energy at the start.
    const double released = first.v[2] - last.v[2];
    EXPECT_GT(released, 0.05 * first.v[2]);
    EXPECT_GT(last.v[1], 0.5 * released);
    EXPECT_LT(last.v[1] + last.v[3], released + 0.1 * first.v[2]);
}

TEST(SolverPhysics, DivergedRunEndsWithAnError) {
    // Two free particles within reach of each other, one with a density whose
    // pressure overflows: both end as NaN. The run writes its files and
    // reports the failure instead of ending as a success.
    ScratchDir d("solver-run-diverged");
    BoxCase c = free_flight();
    c.free.insert(c.free.begin() + 1, {"0.33 0.3 0.8", "0 0 3"});
    c.times = "0.05 1";
    generate(d, c);
    replace_field(d / "IPART", std::stoi(indat(d, 26)) + 1, 7, "  0.10000000E+31");
    RunResult r = solve(d);
    EXPECT_EQ(r.status, 1);
    // The run stops at the first step with values that are not numbers and
    // names the first such particle with its state.
    EXPECT_NE(r.err.find("FLUXMARE_3D: the run has diverged after step 1 "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("2 particles have values that are not finite numbers, the first particle " +
                         std::to_string(std::stoi(indat(d, 26)) + 1) + " (fluid)"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(has_line(r.out, "End "));
    EXPECT_NE(r.err.find("the state at the stop is in EPART.failed"), std::string::npos) << r.err;
    EXPECT_FALSE(d.has("EPART") || d.has("ESCAL"));
    auto ep = read_fixed(d / "EPART.failed");
    ASSERT_EQ(ep.size(), size_t(std::stoi(indat(d, 25))));
    EXPECT_TRUE(std::isnan(ep[ep.size() - 3].u()));
    EXPECT_TRUE(std::isfinite(ep.back().z()));  // the particle far away flies on
}

// ------------------------------------------------------ moving objects

// A gate in the middle of the tank, rising at 2 m/s from t = 0.02 until it
// reaches the grid top, and moving in x at 0.5 m/s; two free particles.
BoxCase gate_case() {
    BoxCase c = free_flight();
    c.box = "1.0 0.6 0.5";
    c.free = {{"0.2 0.3 0.3", "0 0 1.5"}};
    c.gate = "0.5\n0 0.6\n0 0.2\n0.5 0 2\n0.02";
    c.times = "0.3 1";
    c.det = "0.01 0 1";
    return c;
}

float console_value(const std::string& out, const std::string& label, int index) {
    size_t p = out.find("\n" + label);
    EXPECT_NE(p, std::string::npos) << label;
    std::istringstream s(out.substr(p + 1 + label.size()));
    float v = 0;
    for (int i = 0; i <= index; ++i) s >> v;
    return v;
}

TEST(SolverMoving, GateMovesAtItsVelocityFromTgateAndStopsAtTheGridTop) {
    // A second gate is laid too; only the first block of the gate file is
    // read, so the second one stays where it was laid.
    ScratchDir d("solver-run-gate");
    BoxCase c = gate_case();
    c.gate += "\n1\n0.8\n0 0.6\n0 0.2\n-1 0 -1\n0";
    generate(d, c);
    const auto gate_file = words_of(d / "gate");
    ASSERT_EQ(gate_file.size(), 9u);
    const int gate_end = std::stoi(gate_file[2][0]);
    RunResult r = solve(d);
    ASSERT_EQ(r.status, 0) << r.err;
    const int nbf = std::stoi(indat(d, 27)), nb = std::stoi(indat(d, 26));
    ASSERT_GT(nb, nbf);
    // A gate lays no neighbour pointers: its normals are undefined.
    EXPECT_TRUE(has_line(r.out, "Boundary particles with undefined normals (no repulsive force): " +
                                    std::to_string(nb - nbf)));
    ASSERT_LT(gate_end, nb);
    const float zmax0 = console_value(r.out, "zmin, zmax = ", 1);
    auto ip = read_fixed(d / "IPART");
    auto det = words_of(d / "DETSCAL");
    ASSERT_GE(det.size(), 20u);
    int moves = 0;
    for (size_t k = 0; k < det.size(); ++k) {
        const double t = std::stod(det[k][1]);  // start time of the step just taken
        if (0.02f <= static_cast<float>(t)) ++moves;
        char name[32];
        std::snprintf(name, sizeof name, "DETPART_%04zu", k + 1);
        auto s = read_fixed(d / name);
        for (int i = gate_end; i < nb; ++i)
            for (int c = 0; c < 6; ++c) ASSERT_EQ(s[i].v[c], ip[i].v[c]) << name << " " << i;
        for (int i = nbf; i < gate_end; ++i) {
            ASSERT_NEAR(s[i].x(), ip[i].x() + 0.5 * 0.01 * moves, 1e-5) << name << " " << i;
            ASSERT_NEAR(s[i].z(), std::min(ip[i].z() + 2.0 * 0.01 * moves, double(zmax0)), 1e-5) << name;
            ASSERT_EQ(s[i].u(), moves ? 0.5f : 0.0f);
            ASSERT_EQ(s[i].w(), moves ? 2.0f : 0.0f);
        }
    }
    EXPECT_GT(2.0 * 0.01 * moves, zmax0) << "the gate should have reached the top";
}

TEST(SolverMoving, WedgeSlidesAlongTheMeasuredHistory) {
    // The gate particles of a case serve as a wedge on a slope of 0.5 when
    // the landslide file says so; the history is given in centimetres.
    ScratchDir d("solver-run-wedge");
    BoxCase c = gate_case();
    c.times = "0.1 1";
    generate(d, c);
    spit(d / "gate", "0\n");
    spit(d / "Tsunami_Landslide.txt", "1\n0.5\n");
    spit(d / "Benchmark_4_run30.txt", "4\n0.0 0.0\n0.03 1.0\n0.06 1.0\n0.08 3.0\n");
    RunResult r = solve(d);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has_line(r.out, "Number of time measurements, i_RBend 4"));
    EXPECT_TRUE(has_line(r.out, "Wedge info loaded"));
    const int nbf = std::stoi(indat(d, 27)), nb = std::stoi(indat(d, 26));
    auto ip = read_fixed(d / "IPART");
    auto det = words_of(d / "DETSCAL");
    ASSERT_GE(det.size(), 10u);
    // displacement (m) by linear interpolation, frozen outside the samples
    auto disp = [](double t) {
        const double ts[] = {0.0, 0.03, 0.06, 0.08}, zs[] = {0.0, 0.01, 0.01, 0.03};
        for (int k = 1; k < 4; ++k)
            if (ts[k - 1] < t && t <= ts[k]) return zs[k - 1] + (zs[k] - zs[k - 1]) * (t - ts[k - 1]) / (ts[k] - ts[k - 1]);
        return -1.0;
    };
    double s_last = 0;
    for (size_t k = 0; k < det.size(); ++k) {
        const double t = std::stod(det[k][1]);
        double s = disp(t);
        if (s < 0) s = s_last;  // nothing moves outside the history
        char name[32];
        std::snprintf(name, sizeof name, "DETPART_%04zu", k + 1);
        auto p = read_fixed(d / name);
        for (int i = nbf; i < nb; ++i) {
            ASSERT_NEAR(p[i].x(), ip[i].x() - s, 2e-6) << name << " " << i;
            ASSERT_NEAR(p[i].z(), ip[i].z() - 0.5 * s, 2e-6) << name << " " << i;
            ASSERT_EQ(p[i].y(), ip[i].y());
            if (disp(t) >= 0) {
                ASSERT_NEAR(p[i].u(), -(s - s_last) / 0.01, 1e-3) << name;
            }
        }
        s_last = s;
    }
    EXPECT_NEAR(s_last, 0.03, 1e-7);
}

TEST(SolverMoving, PistonFollowsItsSinusoid) {
    // One component from t = 0 (amplitude 0.05, period 0.5). The guard
    // component that takes over has its origin at 100 tmax = 10 s, a whole
    // number of periods, so the piston moves as x0 + A sin(w t).
    ScratchDir d("solver-run-piston");
    BoxCase c = gate_case();
    c.gate.clear();
    c.wavemaker = "1\n0.1\n0 0.6\n0 0.3\n0\n1\n0.05\n0.5\n0\n0";
    c.times = "0.1 1";
    generate(d, c);
    RunResult r = solve(d);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has_line(r.out, "Moving Objects: iopt_movingObject 1"));
    EXPECT_TRUE(has_line(r.out, "Boundary particles with undefined normals (no repulsive force): 0"));
    const int nbf = std::stoi(indat(d, 27)), nb = std::stoi(indat(d, 26));
    ASSERT_GT(nb, nbf);
    auto ip = read_fixed(d / "IPART");
    auto det = words_of(d / "DETSCAL");
    ASSERT_GE(det.size(), 10u);
    const double A = 0.05, w = 2 * 3.1415927 / 0.5;
    for (size_t k = 0; k < det.size(); ++k) {
        const double t = std::stod(det[k][1]);
        char name[32];
        std::snprintf(name, sizeof name, "DETPART_%04zu", k + 1);
        auto p = read_fixed(d / name);
        for (int i = nbf; i < nb; ++i) {
            ASSERT_NEAR(p[i].x(), ip[i].x() + A * std::sin(w * t), 1e-5) << name << " " << i;
            // at t = 0 the blend with the resting component 0 halves the speed
            const double blend = t == 0 ? 0.5 : 1.0;
            ASSERT_NEAR(p[i].u(), blend * A * w * std::cos(w * t), 1e-4) << name << " " << i;
            ASSERT_EQ(p[i].z(), ip[i].z());
        }
    }
}

// --------------------------------------------------- refused case files

struct Refusal {
    const char* what;
    std::function<void(const ScratchDir&)> edit;
    std::vector<std::string> message;  // pieces of the one stderr line
    const char* console = nullptr;     // fixed message on standard output
};

void keep_lines(const fs::path& p, size_t n) {
    auto l = lines_of(p);
    l.resize(n);
    std::string s;
    for (auto& x : l) s += x + "\n";
    spit(p, s);
}

TEST(SolverLoading, RefusesBadCaseFilesWithOneLineNamingFileAndLine) {
    ScratchDir base("solver-run-refusals");
    BoxCase c = free_flight();
    c.times = "0.02 1";
    generate(base, c);
    const int np = std::stoi(indat(base, 25)), nb = std::stoi(indat(base, 26));
    const std::string n = std::to_string(np);
    std::vector<Refusal> cases = {
        {"missing INDAT", [](const ScratchDir& d) { fs::remove(d / "INDAT"); }, {"INDAT: line 1"}},
        {"short INDAT", [](const ScratchDir& d) { keep_lines(d / "INDAT", 20); }, {"INDAT: line ", "(dx)", "end of input"}},
        {"malformed h", [](const ScratchDir& d) { set_line(d / "INDAT", 24, "0.1.7"); },
         {"INDAT: line 24", "h", "0.1.7"}},
        {"real count", [](const ScratchDir& d) { set_line(d / "INDAT", 25, "12.5"); },
         {"INDAT: line 25", "an integer", "np"}},
        // Values outside their meaning.
        {"periodicity flag", [](const ScratchDir& d) { set_line(d / "INDAT", 7, "2"); },
         {"INDAT: line 7", "i_periodicOBs(2)", "found 2"}},
        {"variable step flag", [](const ScratchDir& d) { set_line(d / "INDAT", 28, "-1"); },
         {"INDAT: line 28", "ivar_dt", "found -1"}},
        {"zero time step", [](const ScratchDir& d) { set_line(d / "INDAT", 29, "0.0"); },
         {"INDAT: line 29", "dt > 0", "found 0.0"}},
        {"negative smoothing length", [](const ScratchDir& d) { set_line(d / "INDAT", 24, "-0.1"); },
         {"INDAT: line 24", "h > 0", "found -0.1"}},
        {"zero B", [](const ScratchDir& d) { set_line(d / "INDAT", 11, "0"); }, {"INDAT: line 11", "B > 0"}},
        {"zero rho0", [](const ScratchDir& d) { set_line(d / "INDAT", 15, "0.0"); }, {"INDAT: line 15", "rho0 > 0"}},
        {"IPART field not a number", [](const ScratchDir& d) { replace_field(d / "IPART", 3, 8, "             NaN"); },
         {"IPART: line 3", "finite number in field 8 (p"}},
        {"IPART longer than np", [&](const ScratchDir& d) {
             spit(d / "IPART", slurp(d / "IPART") + lines_of(d / "IPART").back() + "\n");
         }, {"IPART: line " + std::to_string(np + 1), "end of the file after the np = " + n}},
        {"missing IPART", [](const ScratchDir& d) { fs::remove(d / "IPART"); }, {"IPART: line 1"}},
        {"short IPART", [&](const ScratchDir& d) { keep_lines(d / "IPART", np - 1); },
         {"IPART: line " + n, "end of file"}},
        {"short IPART record", [&](const ScratchDir& d) {
             auto l = lines_of(d / "IPART");
             l[4].resize(150);
             std::string s;
             for (auto& x : l) s += x + "\n";
             spit(d / "IPART", s);
         }, {"IPART: line 5", "192"}},
        {"malformed IPART field", [](const ScratchDir& d) { replace_field(d / "IPART", 7, 3, "  0.5000x000E+00"); },
         {"IPART: line 7", "field 3", "zp"}},
        {"missing NORMALS.init", [](const ScratchDir& d) { fs::remove(d / "NORMALS.init"); }, {"NORMALS.init: line 1"}},
        {"short NORMALS.init", [&](const ScratchDir& d) { keep_lines(d / "NORMALS.init", nb - 3); },
         {"NORMALS.init: line " + std::to_string(nb - 2), "boundary particle " + std::to_string(nb - 2)}},
        {"malformed normal pointer", [](const ScratchDir& d) {
             auto l = lines_of(d / "NORMALS.init");
             l[9].replace(160, 6, "   x.5");
             std::string s;
             for (auto& x : l) s += x + "\n";
             spit(d / "NORMALS.init", s);
         }, {"NORMALS.init: line 10", "an integer"}},
        {"normal pointer to no particle", [](const ScratchDir& d) {
             auto l = lines_of(d / "NORMALS.init");
             l[11].replace(167, 6, "     0");
             std::string s;
             for (auto& x : l) s += x + "\n";
             spit(d / "NORMALS.init", s);
         }, {"NORMALS.init: line 12", "neighbour numbers", "found 0"}},
        {"missing gate", [](const ScratchDir& d) { fs::remove(d / "gate"); }, {"gate: line 1"}},
        {"gate without its block", [](const ScratchDir& d) { spit(d / "gate", "1\n3\n"); },
         {"gate: line 2", "gate_end"}},
        {"gate beyond the boundary", [&](const ScratchDir& d) {
             spit(d / "gate", "1\n1\n" + std::to_string(nb + 5) + "\n1 0 0\n0\n");
         }, {"gate: line 3", "gate_start, gate_end"}},
        {"missing wavemaker", [](const ScratchDir& d) { fs::remove(d / "wavemaker"); }, {"wavemaker: line 1"}},
        {"too many wave components", [](const ScratchDir& d) {
             spit(d / "wavemaker", "1\n1\n1\n2\n0.1\n0.05\n0\n0\n0.1\n0\n1000\n");
         }, {"wavemaker: line 11", "nfreq", "1000"}},
        {"zero wave period", [](const ScratchDir& d) {
             spit(d / "wavemaker", "1\n1\n1\n2\n0.1\n0.05\n0\n0\n0.1\n0\n1\n0.05\n0.0\n0\n0\n");
         }, {"wavemaker: line 13", "Period(1)"}},
        {"short wave component", [](const ScratchDir& d) {
             spit(d / "wavemaker", "1\n1\n1\n2\n0.1\n0.05\n0\n0\n0.1\n0\n2\n0.05\n1.0\n0\n0\n0.05\n");
         }, {"wavemaker: line ", "Period(2)", "end of input"}},
        {"missing landslide file", [](const ScratchDir& d) { fs::remove(d / "Tsunami_Landslide.txt"); },
         {"Tsunami_Landslide.txt: line 1"}},
        {"wedge without history", [](const ScratchDir& d) { spit(d / "Tsunami_Landslide.txt", "1\n0.5\n"); },
         {"Benchmark_4_run30.txt: line 1"}},
        {"history too long", [](const ScratchDir& d) {
             spit(d / "Tsunami_Landslide.txt", "1\n0.5\n");
             spit(d / "Benchmark_4_run30.txt", "1001\n0 0\n");
         }, {"Benchmark_4_run30.txt: line 1", "1001"}},
        {"short history", [](const ScratchDir& d) {
             spit(d / "Tsunami_Landslide.txt", "1\n0.5\n");
             spit(d / "Benchmark_4_run30.txt", "3\n0 0\n0.1 1\n");
         }, {"Benchmark_4_run30.txt: line ", "measurement 3"}},
        {"too many particles", [](const ScratchDir& d) { set_line(d / "INDAT", 25, "300000"); }, {},
         "Number of particles exceeds npar in common!"},
        {"too many boundary particles", [](const ScratchDir& d) {
             set_line(d / "INDAT", 25, "25000");
             set_line(d / "INDAT", 26, "20000");
         }, {}, "nb_max in common!"},
        {"history file that cannot be created", [](const ScratchDir& d) { fs::create_directory(d / "DT"); },
         {"DT: cannot create"}},
        // Options the linked units do not serve.
        {"kernel", [](const ScratchDir& d) { set_line(d / "INDAT", 1, "3"); },
         {"INDAT", "i_kernel = 3", "kernel_quadratic_3D"}},
        {"viscosity", [](const ScratchDir& d) { set_line(d / "INDAT", 4, "1"); },
         {"INDAT", "i_visc = 1", "viscosity_laminar+SPS_3D"}},
        {"closing unit", [](const ScratchDir& d) { set_line(d / "INDAT", 4, "4"); },
         {"INDAT", "i_visc = 4", "correct_SPS_3D"}},
        {"boundary model", [](const ScratchDir& d) { set_line(d / "INDAT", 5, "2"); },
         {"INDAT", "i_BC_kind = 2", "self_BC_Monaghan_3D"}},
        {"time stepping", [](const ScratchDir& d) { set_line(d / "INDAT", 2, "2"); },
         {"INDAT", "i_algorithm = 2", "step_predictor_corrector_3D"}},
    };
    for (const Refusal& rc : cases) {
        ScratchDir d("solver-run-refused");
        for (auto& e : fs::directory_iterator(base.path())) fs::copy(e.path(), d / e.path().filename().string());
        rc.edit(d);
        RunResult r = solve(d);
        EXPECT_NE(r.status, 0) << rc.what;
        EXPECT_NE(r.status, -1) << rc.what << ": killed by a signal";
        if (rc.console) {
            EXPECT_TRUE(has_line(r.out, rc.console)) << rc.what << "\n" << r.out;
            continue;
        }
        EXPECT_EQ(r.status, 1) << rc.what;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << rc.what << ": " << r.err;
        for (const std::string& piece : rc.message)
            EXPECT_NE(r.err.find(piece), std::string::npos) << rc.what << ": \"" << piece << "\" not in " << r.err;
        EXPECT_FALSE(d.has("EPART")) << rc.what;
    }
}

// IPART and NORMALS.init are read about a megabyte of lines at a time, the
// records of a block decoded on several threads. A dam break of 13300
// particles (IPART three blocks, NORMALS.init two) run for no time writes
// its loaded state back: EPART is IPART itself, whatever the line ends. A
// NORMALS.init laid out otherwise than a record a line gives the same first
// step; faults in any block, at its edges too, are named by their line.
TEST(SolverLoading, CaseFilesOfSeveralBlocksLoadRecordForRecord) {
    ScratchDir base("solver-run-blocks");
    ASSERT_EQ(run_generator(base.path(), slurp(fs::path(FM_SOURCE_DIR) / "examples/dambreak.answers")).status, 0);
    const int np = std::stoi(indat(base, 25)), nb = std::stoi(indat(base, 26));
    ASSERT_GT(fs::file_size(base / "IPART"), size_t(2) << 20);
    ASSERT_GT(fs::file_size(base / "NORMALS.init"), size_t(1) << 20);
    auto copy_of = [&](const char* name) {
        auto d = std::make_unique<ScratchDir>(name);
        for (auto& e : fs::directory_iterator(base.path())) fs::copy(e.path(), *d / e.path().filename().string());
        return d;
    };
    auto joined = [](const std::vector<std::string>& l, const std::string& end) {
        std::string s;
        for (const std::string& x : l) s += x + end;
        return s;
    };
    // CR LF line ends, the last line without one
    auto crlf = [&](const fs::path& p) {
        std::string s = joined(lines_of(p), "\r\n");
        s.resize(s.size() - 2);
        spit(p, s);
    };

    {
        auto d = copy_of("solver-run-blocks-loaded");
        set_line(*d / "INDAT", 30, "0.0");
        crlf(*d / "IPART");
        const RunResult r = run_in(d->path(), FM_SOLVER_EXE, "", "--threads 2");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(slurp(*d / "EPART") == slurp(base / "IPART")) << "EPART differs from IPART";
    }

    // One step: the file as written, then with CR LF ends, and with every
    // record of NORMALS.init over two lines (9 values, then 9).
    std::string first;
    for (const char* layout : {"as written", "CR LF", "two lines a record"}) {
        SCOPED_TRACE(layout);
        auto d = copy_of("solver-run-blocks-step");
        set_line(*d / "INDAT", 30, "0.0001");
        const std::string l = layout;
        if (l == "CR LF") crlf(*d / "NORMALS.init");
        if (l == "two lines a record") {
            std::vector<std::string> out;
            for (const std::vector<std::string>& w : words_of(*d / "NORMALS.init")) {
                ASSERT_EQ(w.size(), 18u);
                out.emplace_back(), out.emplace_back();
                for (int k = 0; k < 18; ++k) out[out.size() - 2 + k / 9] += " " + w[k];
            }
            spit(*d / "NORMALS.init", joined(out, "\n"));
        }
        const RunResult r = run_in(d->path(), FM_SOLVER_EXE, "", "--threads 2");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string epart = slurp(*d / "EPART");
        if (first.empty()) first = epart;
        EXPECT_TRUE(epart == first) << "EPART differs from the file as written";
    }

    // A block holds 1048576 bytes: lines 5433 (the last whole one of the
    // first block) and 5434 (across its end), the last line of all.
    struct Fault {
        const char* file;
        int line;
        std::string expected;
    };
    const Fault faults[] = {{"IPART", 5433, "expected a real number in field 3 (zp"},
                            {"IPART", 5434, "expected a real number in field 3 (zp"},
                            {"IPART", 5435, "expected a real number in field 3 (zp"},
                            {"IPART", np, "expected a real number in field 3 (zp"},
                            {"NORMALS.init", 4200, "expected neighbour numbers from 1 to np"},
                            {"NORMALS.init", nb, "expected neighbour numbers from 1 to np"}};
    for (const Fault& f : faults) {
        SCOPED_TRACE(std::string(f.file) + " line " + std::to_string(f.line));
        auto d = copy_of("solver-run-blocks-fault");
        auto l = lines_of(*d / f.file);
        if (std::string(f.file) == "IPART") {
            l.at(f.line - 1).replace(32, 16, "  0.5000x000E+00");
        } else {
            std::vector<std::string> w = words_of(*d / f.file).at(f.line - 1);
            w.at(12) = "0";
            l.at(f.line - 1) = joined(w, " ");
        }
        spit(*d / f.file, joined(l, "\n"));
        const RunResult r = run_in(d->path(), FM_SOLVER_EXE, "", "--threads 2");
        EXPECT_EQ(r.status, 1);
        const std::string head = std::string(f.file) + ": line " + std::to_string(f.line) + ": " + f.expected;
        EXPECT_EQ(r.err.rfind(head, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(SolverLoading, CaseSummaryOnTheConsole) {
    // gamma = 6.5 gives the integer power 7 (halves away from zero).
    ScratchDir d("solver-run-summary");
    generate(d, free_flight());
    set_line(d / "INDAT", 12, "6.5");
    set_line(d / "INDAT", 30, "0.0");
    RunResult r = solve(d);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string np = indat(d, 25), nb = indat(d, 26);
    for (const std::string& l :
         {std::string("Periodicity "), std::string("Y-Direction: 0"),
          "np, nb, nbf, ivar_dt, dt " + np + " " + nb + " " + nb + " 0 0.01", std::string("h = 0.08660254"),
          std::string("(dx,dy,dz)= 0.1 0.1 0.1"), std::string("Still Water Depth h_SWL = 0.5"),
          std::string("Integer gamma, i_gamma = nint(gamma) = 7"), std::string("lattice    1"),
          std::string("vnorm_mass 1.0"), std::string("Moving Objects: iopt_movingObject 0"),
          " All " + np + " initial points read successfully", std::string(" -- Kernel Information --")})
        EXPECT_TRUE(has_line(r.out, l)) << l << "\n" << r.out;
}

TEST(SolverLoading, CapacitiesAcceptTheLargestCases) {
    // np = 299999 and nb = 19999 pass the capacity checks (and then find
    // IPART too short for them).
    ScratchDir d("solver-run-capacity");
    generate(d, free_flight());
    set_line(d / "INDAT", 25, "299999");
    set_line(d / "INDAT", 26, "19999");
    set_line(d / "INDAT", 27, "19999");
    RunResult r = solve(d);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find("exceeds"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("IPART: line "), std::string::npos) << r.err;
}

// ------------------------------------------------ build from FLUXMARE.mak

TEST(SolverBuild, SolverBuiltFromTheGeneratedMakeFileRunsTheCase) {
    // Sources copied to <scratch>/src so that objects and execs/ stay out
    // of the source tree.
    ScratchDir d("solver-run-make");
    const fs::path src = fs::path(FM_SOURCE_DIR) / "src";
    for (const char* sub : {"solver", "common"}) {
        fs::create_directories(d / ("src/" + std::string(sub)));
        for (auto& e : fs::directory_iterator(src / sub)) {
            const std::string ext = e.path().extension().string();
            if (ext == ".cpp" || ext == ".h") fs::copy(e.path(), d / ("src/" + std::string(sub) + "/" + e.path().filename().string()));
        }
    }
    fs::create_directories(d / "case");
    ScratchDir ref("solver-run-make-ref");
    BoxCase c = free_flight();
    c.box = "0.5 0.3 0.5";
    c.free.clear();
    c.block = {"0.1 0.2", "0.1 0.2", "0 0.2"};
    c.times = "0.01 0.005";
    c.dt = "0.0002 1";
    c.coef_h = 1.0;
    generate(ref, c);
    for (auto& e : fs::directory_iterator(ref.path())) fs::copy(e.path(), d / ("case/" + e.path().filename().string()));
    const std::string make = "make -j2 -s -C '" + (d / "src/solver").string() + "' -f '" + (d / "case/FLUXMARE.mak").string() +
                             "' CXXFLAGS='-O3 -flto -march=native -fopenmp -fno-math-errno' OPTIONS='-O3 -march=native -fopenmp' > '" + (d / "make.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << slurp(d / "make.log");
    const fs::path exe = d / "execs/FLUXMARE_3D";
    ASSERT_TRUE(fs::exists(exe)) << slurp(d / "make.log");
    RunResult a = run_in(d / "case", exe.string());
    RunResult b = solve(ref);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    // Same units, same optimisation: the same final state.
    auto ea = read_fixed(d / "case/EPART"), eb = read_fixed(ref / "EPART");
    ASSERT_EQ(ea.size(), eb.size());
    for (size_t i = 0; i < ea.size(); ++i)
        for (int k = 0; k < 12; ++k) ASSERT_NEAR(ea[i].v[k], eb[i].v[k], 1e-5 * (1 + std::fabs(eb[i].v[k]))) << i;
    EXPECT_EQ(slurp(d / "case/ESCAL"), slurp(ref / "ESCAL"));
}

}  // namespace
