// The driver around the steps: a run stopped by a signal and continued from
// its restart point ends exactly as the run that was not stopped, earlier
// outputs are moved aside, one solver per directory, a collapsing time step
// and a blow-up stop the run, and the progress line on a terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/answers.h"
#include "common/run.h"

namespace {

using namespace fmtest;

// The small dam break with a variable time step.
const char* const kVariableStep = "1.0e-4 1";

// A piston paddle in a short tank, fixed step: the paddle's component
// switch and its normals are state of the run.
std::string small_piston(const std::string& tmax_out) {
    std::string a = example("piston");
    a = set_answer(a, "lattice spacing", "0.04 0.04 0.04");
    a = set_answer(a, "block Y min", "0.04 0.2");
    a = set_answer(a, "block Z min", "0.04 0.2");
    a = set_answer(a, "tmax and the interval", tmax_out);
    a = set_answer(a, "time step (s", "1.0e-4 0");
    return a;
}

void generate(const ScratchDir& d, const std::string& answers) {
    const RunResult r = run_generator(d.path(), answers);
    ASSERT_EQ(r.status, 0) << r.err;
}

void copy_case(const ScratchDir& from, const ScratchDir& to) {
    for (const auto& e : fs::directory_iterator(from.path()))
        fs::copy_file(e.path(), to / e.path().filename().string(), fs::copy_options::overwrite_existing);
}

RunResult solve(const ScratchDir& d, const std::string& args = "", const char* solver = FM_SOLVER_EXE) {
    return run_in(d.path(), solver, "", args);
}

// Starts the solver in `dir` with its console in files beside the case.
pid_t solve_in_background(const ScratchDir& d, const std::string& args = "", const char* solver = FM_SOLVER_EXE) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string cmd = "cd '" + d.path().string() + "' && OMP_NUM_THREADS=1 exec '" + solver + "' " + args +
                                " < /dev/null > .bg_out 2> .bg_err";
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// Waits until the console of the background run shows `line` (true), or
// the run ends first (false).
bool wait_for_line(const ScratchDir& d, pid_t pid, const std::string& line) {
    for (int k = 0; k < 3000; ++k) {
        if (has_line(slurp(d / ".bg_out"), line)) return true;
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

int exit_status(pid_t pid) {
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

std::vector<std::string> outputs_of(const ScratchDir& d) {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(d.path())) {
        const std::string n = e.path().filename().string();
        if (n.rfind("PART_", 0) == 0 || n.rfind("DETPART_", 0) == 0) v.push_back(n);
    }
    for (const char* f : {"SCAL", "DETSCAL", "ENERGY", "DT", "ESCAL", "EPART"}) v.push_back(f);
    return v;
}

// Every output of `run` is byte for byte the one of `reference`.
void expect_same_outputs(const ScratchDir& reference, const ScratchDir& run) {
    const std::vector<std::string> want = outputs_of(reference);
    std::vector<std::string> got = outputs_of(run);
    EXPECT_EQ(got.size(), want.size());
    for (const std::string& f : want) {
        ASSERT_TRUE(run.has(f)) << f;
        EXPECT_TRUE(slurp(reference / f) == slurp(run / f)) << f << " differs from the uninterrupted run";
    }
}

// --------------------------------------------------------------- restart

struct RestartCase {
    const char* name;
    std::string answers;
    std::string settings = "";  // the case's SETTINGS file, or none
    const char* solver = FM_SOLVER_EXE;
};

// The small dam break on dynamic boundary particles, whose walls take the
// water's pressure in the run's first sweep.
std::string small_dynamic_boundary_box() { return small_box("dynamic_boundary", "0.04 0.005"); }

class Restart : public testing::TestWithParam<RestartCase> {};

TEST_P(Restart, StoppedAndContinuedRunEndsAsTheUninterruptedOne) {
    ScratchDir whole(std::string("restart-whole-") + GetParam().name);
    ScratchDir stopped(std::string("restart-stopped-") + GetParam().name);
    ScratchDir points(std::string("restart-points-") + GetParam().name);
    const RestartCase& k = GetParam();
    generate(whole, k.answers);
    if (!k.settings.empty()) spit(whole / "SETTINGS", k.settings);
    copy_case(whole, stopped);
    copy_case(whole, points);

    const RunResult w = solve(whole, "", k.solver);
    ASSERT_EQ(w.status, 0) << w.err;

    // SIGTERM once the run has written its second snapshot.
    const pid_t pid = solve_in_background(stopped, "", k.solver);
    ASSERT_TRUE(wait_for_line(stopped, pid, "PART_0002")) << slurp(stopped / ".bg_err");
    ::kill(pid, SIGTERM);
    ASSERT_EQ(exit_status(pid), 128 + SIGTERM) << slurp(stopped / ".bg_err");
    const std::string err = slurp(stopped / ".bg_err");
    EXPECT_EQ(err.find("FLUXMARE_3D: stopped by SIGTERM after step "), 0u) << err;
    EXPECT_NE(err.find("--restart"), std::string::npos) << err;
    EXPECT_TRUE(stopped.has("RESTART") && stopped.has("EPART"));
    EXPECT_FALSE(stopped.has("FLUXMARE_3D.lock"));

    const RunResult c = solve(stopped, "--restart", k.solver);
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_NE(c.out.find("Continuing from the restart point RESTART: time ="), std::string::npos);
    expect_same_outputs(whole, stopped);

    // With restart points beside the snapshots, any of them continues the
    // run to the same end; the later snapshots are moved aside first.
    const RunResult p = solve(points, "--restart-points", k.solver);
    ASSERT_EQ(p.status, 0) << p.err;
    ASSERT_TRUE(points.has("RESTART_0001") && points.has("RESTART_0002"));
    const RunResult q = solve(points, "--restart PART_0001", k.solver);
    ASSERT_EQ(q.status, 0) << q.err;
    EXPECT_TRUE(points.has("previous_run/PART_0002"));
    expect_same_outputs(whole, points);
}

INSTANTIATE_TEST_SUITE_P(Cases, Restart,
                         testing::Values(RestartCase{"dambreak", small_dambreak("0.06 0.005", kVariableStep)},
                                         RestartCase{"piston", small_piston("0.03 0.005")},
                                         // every sweep takes the gamma of the sweep before
                                         RestartCase{"semi_analytical_wall",
                                                     small_dambreak("0.04 0.005", kVariableStep),
                                                     "wall_force = semi_analytical\n"},
                                         RestartCase{"dynamic_boundaries", small_dynamic_boundary_box(), "",
                                                     FM_DBC_SOLVER_EXE}),
                         [](const testing::TestParamInfo<RestartCase>& i) { return std::string(i.param.name); });

TEST(Restart, RefusesWithoutARestartPointOrFromAnotherCase) {
    ScratchDir d("restart-refused");
    generate(d, small_dambreak("0.005 0.002", kVariableStep));
    RunResult r = solve(d, "--restart");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--restart: there is no restart point in this directory"), std::string::npos) << r.err;
    r = solve(d, "--restart PART_0007");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("there is no restart point RESTART_0007"), std::string::npos) << r.err;
    // A restart point of a case with other particle counts.
    ASSERT_EQ(solve(d, "--restart-points").status, 0);
    ScratchDir other("restart-other-case");
    generate(other, small_piston("0.005 0.002"));
    fs::copy_file(d / "RESTART", other / "RESTART");
    r = solve(other, "--restart");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("RESTART: the restart point belongs to another case"), std::string::npos) << r.err;
    // A point written in the other byte order: its mark, after the first
    // line, reads reversed. Refused, found or named, without reading on.
    std::string point = slurp(d / "RESTART");
    const size_t mark = point.find('\n') + 1;
    std::swap(point[mark], point[mark + 3]);
    std::swap(point[mark + 1], point[mark + 2]);
    spit(d / "RESTART", point);
    for (const char* args : {"--restart", "--restart RESTART"}) {
        r = solve(d, args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find("RESTART: written on a machine of the other byte order"), std::string::npos)
            << args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// ------------------------------------------------------ directory hygiene

TEST(RunDirectory, EarlierOutputsAreMovedAsideBeforeTheNewRun) {
    ScratchDir d("rundir-rerun");
    generate(d, small_dambreak("0.03 0.005", kVariableStep));
    ASSERT_EQ(solve(d).status, 0);
    ASSERT_TRUE(d.has("PART_0005"));
    // The same case, shorter: none of the longer run's snapshots stays.
    auto indat = lines_of(d / "INDAT");
    indat.at(29) = "0.012";
    std::string text;
    for (auto& l : indat) text += l + "\n";
    spit(d / "INDAT", text);
    const RunResult r = solve(d);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("output files of an earlier run moved to previous_run/"), std::string::npos) << r.err;
    EXPECT_TRUE(d.has("PART_0002"));
    EXPECT_FALSE(d.has("PART_0003"));
    EXPECT_TRUE(d.has("previous_run/PART_0005"));
    EXPECT_EQ(lines_of(d / "SCAL").size(), 2u);
    EXPECT_EQ(lines_of(d / "previous_run/SCAL").size(), 5u);
    EXPECT_FALSE(d.has("FLUXMARE_3D.lock"));
}

TEST(RunDirectory, ALockFileOfAnEndedSolverIsTakenOver) {
    ScratchDir d("rundir-stale-lock");
    generate(d, small_dambreak("0.005 0.002", kVariableStep));
    spit(d / "FLUXMARE_3D.lock", "999999\n");
    const RunResult r = solve(d);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(d.has("FLUXMARE_3D.lock"));
}

// -------------------------------------------------------- runs that fail

TEST(RunHealth, CollapsingTimeStepStopsTheRunNamingTheLimit) {
    // The first variable step (about 2.7e-4 s) falls below the fraction
    // of the initial one (3e-4 s) that SETTINGS allows.
    ScratchDir d("health-collapse");
    generate(d, small_dambreak("0.01 0.005", kVariableStep));
    auto indat = lines_of(d / "INDAT");
    indat.at(28) = "3.0e-4";
    std::string text;
    for (auto& l : indat) text += l + "\n";
    spit(d / "INDAT", text);
    spit(d / "SETTINGS", "dt_collapse_fraction = 0.99\n");
    const RunResult r = solve(d);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find("FLUXMARE_3D: the time step has collapsed to "), 0u) << r.err;
    EXPECT_NE(r.err.find("below 0.99 of the initial step 3e-04 s, after step 1 "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the step is a tenth of the sound-speed and viscous limit"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" on particle "), std::string::npos) << r.err;
    EXPECT_TRUE(d.has("EPART.failed") && !d.has("EPART"));
}

// --------------------------------------------------------------- console

TEST(Console, ProgressLineOnlyWhileStandardErrorIsATerminal) {
    ScratchDir d("console-progress");
    generate(d, small_dambreak("0.1 0.05", kVariableStep));
    // Not a terminal: nothing on standard error.
    const RunResult r = solve(d);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // On a terminal (script gives the run one): time, share of tmax, rates
    // and the time left.
    if (std::system("command -v script > /dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
    const std::string cmd = "cd '" + d.path().string() + "' && script -qec '" + FM_SOLVER_EXE +
                            " > /dev/null' /dev/null > .tty 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string tty = slurp(d / ".tty");
    EXPECT_NE(tty.find("% of tmax"), std::string::npos) << tty;
    EXPECT_NE(tty.find("particle-steps/s"), std::string::npos) << tty;
    EXPECT_NE(tty.find("left "), std::string::npos) << tty;
}

}  // namespace
