// Failures under mpirun: a bad case file is refused once, with the plain
// solver's message and status; a rank that fails stops every rank with one
// line naming it and a non-zero exit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mpi/mpi_run.h"

namespace {

using namespace mpitest;

// A dam break of about 3300 particles, 11 cell columns along x, fixed step.
std::string small_case() {
    std::string a = example("dambreak");
    a = set_answer(a, "box length", "0.8 0.3 0.4");
    a = set_answer(a, "lattice spacing", "0.025 0.025 0.025");
    a = set_answer(a, "block X min", "0.025 0.3");
    a = set_answer(a, "block Y min", "0.025 0.275");
    a = set_answer(a, "block Z min", "0.025 0.25");
    a = set_answer(a, "tmax and the interval", "0.004 0.002");
    a = set_answer(a, "time step (s", "1.0e-4 0");
    return a;
}

void edit_line(const fs::path& p, int line, const std::function<void(std::string&)>& edit) {
    auto l = lines_of(p);
    edit(l.at(line - 1));
    std::string s;
    for (auto& x : l) s += x + "\n";
    spit(p, s);
}

struct Refusal {
    const char* what;
    std::function<void(const fs::path&)> edit;
};

TEST(MpiFailures, BadCaseFilesAreRefusedOnceWithThePlainSolversMessage) {
    const std::vector<Refusal> refusals = {
        {"INDAT value", [](const fs::path& d) { edit_line(d / "INDAT", 3, [](std::string& l) { l = "x"; }); }},
        {"IPART cut short",
         [](const fs::path& d) {
             auto l = lines_of(d / "IPART");
             l.resize(l.size() - 7);
             std::string s;
             for (auto& x : l) s += x + "\n";
             spit(d / "IPART", s);
         }},
        {"SETTINGS key", [](const fs::path& d) { spit(d / "SETTINGS", "no_such_key = 1\n"); }},
    };
    ScratchDir base("mpi-refusals");
    ASSERT_EQ(run_generator(base.path(), small_case()).status, 0);
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        ScratchDir plain_dir("mpi-refusal-plain"), mpi_dir("mpi-refusal-3");
        copy_case(base.path(), plain_dir.path());
        copy_case(base.path(), mpi_dir.path());
        r.edit(plain_dir.path());
        r.edit(mpi_dir.path());
        const RunResult plain = run_in(plain_dir.path(), FM_SOLVER_EXE);
        ASSERT_EQ(plain.status, 1);
        ASSERT_NE(plain.err, "");
        const RunResult ranks = mpirun_in(mpi_dir.path(), 3);
        EXPECT_EQ(ranks.status, 1);
        EXPECT_EQ(ranks.err, plain.err);
        EXPECT_EQ(ranks.out, plain.out);
        EXPECT_EQ(outputs_of(mpi_dir.path()), outputs_of(plain_dir.path()));
    }
}

TEST(MpiFailures, AFailingRankStopsAllRanksWithOneLineNamingIt) {
    // The fluid particle farthest along x, far from rank 0's slab, shot
    // upward so fast that the cell grid cannot follow it after the first
    // step: the rank that owns it fails.
    ScratchDir plain_dir("mpi-failing-rank-plain");
    ASSERT_EQ(run_generator(plain_dir.path(), small_case()).status, 0);
    const auto ip = words_of(plain_dir / "IPART");
    const int nb = std::stoi(lines_of(plain_dir / "INDAT").at(25));
    int far = nb;
    for (int i = nb; i < int(ip.size()); ++i)
        if (std::stod(ip[i][0]) > std::stod(ip[far][0])) far = i;
    edit_line(plain_dir / "IPART", far + 1, [](std::string& l) { l.replace(80, 16, "  0.10000000E+08"); });
    const RunResult plain = run_in(plain_dir.path(), FM_SOLVER_EXE);
    ASSERT_EQ(plain.status, 1);
    const std::string prefix = "FLUXMARE_3D: ";
    ASSERT_EQ(plain.err.rfind(prefix + "particle " + std::to_string(far + 1) + " has risen", 0), 0u) << plain.err;
    for (int ranks : {2, 3}) {
        SCOPED_TRACE(std::to_string(ranks) + " ranks");
        ScratchDir d("mpi-failing-rank-" + std::to_string(ranks));
        copy_case(plain_dir.path(), d.path());
        const RunResult r = mpirun_in(d.path(), ranks);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.status, 124) << "the ranks did not stop";
        // One line: the plain solver's message with the failing rank named.
        bool named = false;
        for (int k = 1; k < ranks; ++k)
            named = named || r.err == prefix + "rank " + std::to_string(k) + ": " + plain.err.substr(prefix.size());
        EXPECT_TRUE(named) << r.err;
        EXPECT_FALSE(d.has("EPART"));
    }
}

}  // namespace
