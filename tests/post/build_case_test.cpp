// scripts/build-case.sh: the solvers of several cases built at once, each
// into its own directory, from a copy of the sources (so that a header can
// be edited) with an object cache per set of compile options.
#include <gtest/gtest.h>

#include <cmath>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "common/run.h"

namespace {

using namespace fmtest;

// Dam break at 4 cm spacing for 0.01 s: repulsive walls, quadratic kernel,
// laminar + SPS viscosity (the units of the CMake solver).
const char* const case_a =
    "2\n1\n0\n3\n1.0e-6\n0.3\n10\n1\n0.0\n1\n1\n"
    "0.6 0.2 0.4\n0.04 0.04 0.04\n0\n0\n0\n0\n0\n0\n0\n0\n"
    "2\n1\n0.04 0.2\n0.04 0.16\n0.04 0.3\n0\n"
    "0.01 0.005\n0.0\n1 2 1\n1.0e-4 1\n0.92\n1\n";
// The same water with dynamic boundary particles, the cubic kernel and
// artificial viscosity: other units.
const char* const case_b =
    "3\n1\n0\n1\n0.1\n0.3\n10\n2\n1\n1\n"
    "0.6 0.2 0.4\n0.04 0.04 0.04\n0\n0\n0\n0\n0\n0\n0\n0\n"
    "2\n1\n0.04 0.2\n0.04 0.16\n0.04 0.3\n0\n"
    "0.01 0.005\n0.0\n1 2 1\n1.0e-4 1\n0.92\n1\n";

int sh(const std::string& cmd) {
    const int rc = std::system(cmd.c_str());
    return (rc != -1 && WIFEXITED(rc)) ? WEXITSTATUS(rc) : -1;
}

// Lines "  compiling UNIT" of a build's output.
std::set<std::string> compiled(const std::string& out) {
    std::set<std::string> s;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("  compiling ", 0) == 0) s.insert(l.substr(12));
    return s;
}

TEST(BuildCase, SeveralCasesAtOnceEachGetTheirOwnSolver) {
    ScratchDir d("post-build-case");
    const fs::path root = d / "tree";
    fs::create_directories(root / "scripts");
    fs::create_directories(root / "src");
    for (const char* f : {"build-case.sh", "case.mk"})
        fs::copy_file(fs::path(FM_SOURCE_DIR) / "scripts" / f, root / "scripts" / f);
    for (const char* s : {"solver", "common"})
        fs::copy(fs::path(FM_SOURCE_DIR) / "src" / s, root / "src" / s, fs::copy_options::recursive);

    // A and A2 share their units, B has others; A, A2 and B share one option
    // set, A0 is A under another.
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"A", case_a}, {"A2", case_a}, {"B", case_b}, {"A0", case_a}};
    for (const auto& c : cases) {
        fs::create_directories(d / c.first);
        ASSERT_EQ(run_generator(d / c.first, c.second).status, 0) << c.first;
    }
    const std::string script = "sh '" + (root / "scripts" / "build-case.sh").string() + "' ";
    auto build = [&](const std::string& name, const std::string& flags) {
        return "CXXFLAGS='" + flags + "' JOBS=2 " + script + "'" + (d / name).string() + "' > '" +
               (d / (name + ".log")).string() + "' 2>&1";
    };
    std::string all;
    for (const auto& c : cases) all += "( " + build(c.first, c.first == "A0" ? "-O0" : "-O1") + "; echo $? > '" +
                                       (d / (c.first + ".rc")).string() + "' ) & ";
    ASSERT_EQ(sh(all + "wait"), 0);
    for (const auto& c : cases) {
        EXPECT_EQ(slurp(d / (c.first + ".rc")), "0\n") << c.first << ":\n" << slurp(d / (c.first + ".log"));
        ASSERT_TRUE(d.has(c.first + "/FLUXMARE_3D")) << c.first;
    }
    // Two option sets, two caches; within one set each unit compiled once.
    int caches = 0;
    for (const auto& e : fs::directory_iterator(root / "build" / "case-objects")) caches += e.is_directory();
    EXPECT_EQ(caches, 2);
    std::multiset<std::string> once;
    for (const char* n : {"A", "A2", "B"})
        for (const std::string& u : compiled(slurp(d / (std::string(n) + ".log")))) once.insert(u);
    for (const std::string& u : once) EXPECT_EQ(once.count(u), 1u) << u << " compiled twice";

    // Each solver runs its own case, and refuses the other's options.
    setenv("OMP_NUM_THREADS", "1", 1);
    for (const auto& c : cases) {
        const RunResult r = run_in(d / c.first, (d / c.first / "FLUXMARE_3D").string());
        EXPECT_EQ(r.status, 0) << c.first << ": " << r.err;
    }
    fs::copy_file(d / "B" / "FLUXMARE_3D", d / "A" / "solver_of_B");
    const RunResult wrong = run_in(d / "A", (d / "A" / "solver_of_B").string());
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("FLUXMARE.mak"), std::string::npos) << wrong.err;
    // Optimisation does not change single-precision arithmetic: -O0 and -O1
    // give the same results. The solver CMake builds for this machine may
    // fuse multiply-adds: the same results to float rounding.
    const RunResult ref = run_in(d / "A2", FM_SOLVER_EXE);
    ASSERT_EQ(ref.status, 0) << ref.err;
    EXPECT_EQ(slurp(d / "A0" / "EPART"), slurp(d / "A" / "EPART"));
    {
        std::istringstream a(slurp(d / "A" / "EPART")), b(slurp(d / "A2" / "EPART"));
        double x, y;
        int n = 0;
        while (a >> x) {
            ASSERT_TRUE(b >> y) << "EPART of A2 is shorter, value " << n;
            EXPECT_NEAR(x, y, 1e-4 * (1.0 + std::fabs(x))) << "value " << n;
            ++n;
        }
        EXPECT_FALSE(b >> y) << "EPART of A2 is longer";
        EXPECT_GT(n, 100);
    }

    // Nothing changed: nothing rebuilt. An edited header: exactly the units
    // that include it, by their dependency files.
    ASSERT_EQ(sh(build("A", "-O1")), 0) << slurp(d / "A.log");
    EXPECT_TRUE(compiled(slurp(d / "A.log")).empty()) << slurp(d / "A.log");
    {
        std::ofstream h(root / "src" / "solver" / "eos.h", std::ios::app);
        h << "// edited\n";
    }
    ASSERT_EQ(sh(build("A", "-O1")), 0) << slurp(d / "A.log");
    const std::set<std::string> again = compiled(slurp(d / "A.log"));
    EXPECT_FALSE(again.empty());
    const std::string units_of_a = slurp(d / "A" / "FLUXMARE.mak");
    int checked = 0;
    for (const auto& e : fs::directory_iterator(root / "build" / "case-objects")) {
        if (slurp(e.path() / "options").find("CXXFLAGS=-O1\n") == std::string::npos) continue;
        for (const auto& f : fs::directory_iterator(e.path())) {
            const std::string unit = f.path().stem().string();
            if (f.path().extension() != ".d" || units_of_a.find(unit + ".o") == std::string::npos) continue;
            const bool uses = slurp(f.path()).find("/eos.h") != std::string::npos;
            EXPECT_EQ(again.count(unit), uses ? 1u : 0u) << unit;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 23);
}

TEST(BuildCase, RefusesWhatItCannotBuild) {
    ScratchDir d("post-build-case-refusals");
    const std::string script = "sh '" FM_SOURCE_DIR "/scripts/build-case.sh' ";
    fs::create_directories(d / "empty");
    fs::create_directories(d / "nmake");
    spit(d / "nmake" / "FLUXMARE.mak", "OUTDIR=..\\..\\execs\r\n");
    struct Case {
        std::string args, says;
    } cases[] = {
        {"", "Builds the solver of a case"},
        {"'" + (d / "none").string() + "'", "no such case directory"},
        {"'" + (d / "empty").string() + "'", "FLUXMARE.mak: no build file here"},
        {"'" + (d / "nmake").string() + "'", "expected a make build file"},
    };
    for (const Case& c : cases) {
        const std::string log = (d / "log").string();
        EXPECT_EQ(sh(script + c.args + " > '" + log + "' 2>&1"), 1) << c.args;
        EXPECT_NE(slurp(log).find(c.says), std::string::npos) << c.args << ": " << slurp(log);
    }
}

}  // namespace
