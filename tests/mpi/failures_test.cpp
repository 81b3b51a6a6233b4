// Failures under mpirun: a bad case file is refused once, with the plain
// solver's message and status; a rank that fails stops every rank with one
// line naming it and a non-zero exit; --help is no failure.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mpi/mpi_run.h"

namespace {

using namespace mpitest;

// The surge on a fixed step, two snapshots.
std::string small_case() { return set_answer(surge_answers("0.004 0.002"), "time step (s", "1.0e-4 0"); }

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
        const RunResult ranks = mpirun_in(mpi_dir.path(), 3, "", Expect::refusal);
        EXPECT_EQ(ranks.status, 1);
        EXPECT_EQ(ranks.err, plain.err);
        EXPECT_EQ(ranks.out, plain.out);
        EXPECT_EQ(outputs_of(mpi_dir.path()), outputs_of(plain_dir.path()));
    }
}

TEST(MpiFailures, MoreRanksThanCellColumnsAreRefused) {
    ScratchDir d("mpi-too-many-ranks");
    ASSERT_EQ(run_generator(d.path(), small_dambreak()).status, 0);
    const RunResult plain = run_in(d.path(), FM_SOLVER_EXE);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const size_t at = plain.out.find("ncx/y/z    = ");
    ASSERT_NE(at, std::string::npos);
    const int ncx = std::stoi(plain.out.substr(at + 13));
    ASSERT_LE(ncx, 5) << "a case of few columns";
    ScratchDir fresh("mpi-too-many-ranks-run");
    ASSERT_EQ(run_generator(fresh.path(), small_dambreak()).status, 0);
    const RunResult r = mpirun_in(fresh.path(), ncx + 1, "", Expect::refusal);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "FLUXMARE_3D: " + std::to_string(ncx + 1) +
                         " ranks need at least as many cell columns along x; this grid has ncx = " + std::to_string(ncx) + "\n");
    EXPECT_FALSE(fresh.has("EPART"));
}

TEST(MpiFailures, AFailingRankStopsAllRanksWithOneLineNamingIt) {
    // The last fluid particle moved into the air near the far wall, away
    // from rank 0's slab and from every other particle, and shot upward so
    // fast that the cell grid cannot follow it: the rank that owns it fails.
    ScratchDir base("mpi-failing-rank"), plain_dir("mpi-failing-rank-plain");
    ASSERT_EQ(run_generator(base.path(), small_case()).status, 0);
    const int np = std::stoi(lines_of(base / "INDAT").at(24));
    edit_line(base / "IPART", np, [](std::string& l) {
        l = "  0.70000000E+00  0.15000000E+00  0.30000000E+00  0.00000000E+00  0.00000000E+00  0.10000000E+09" +
            l.substr(96);
    });
    copy_case(base.path(), plain_dir.path());
    const RunResult plain = run_in(plain_dir.path(), FM_SOLVER_EXE);
    ASSERT_EQ(plain.status, 1);
    const std::string prefix = "FLUXMARE_3D: ";
    ASSERT_EQ(plain.err.rfind(prefix + "particle " + std::to_string(np) + " has risen", 0), 0u) << plain.err;
    for (int ranks : {2, 3}) {
        SCOPED_TRACE(std::to_string(ranks) + " ranks");
        ScratchDir d("mpi-failing-rank-" + std::to_string(ranks));
        copy_case(base.path(), d.path());
        const RunResult r = mpirun_in(d.path(), ranks, "", Expect::refusal);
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

// The help text once, and success: every rank ends MPI before it ends.
TEST(MpiFailures, HelpIsPrintedOnceAndEndsWithSuccess) {
    ScratchDir d("mpi-help");
    const RunResult plain = run_in(d.path(), FM_SOLVER_EXE, "", "--help");
    ASSERT_EQ(plain.status, 0);
    const RunResult r = mpirun_in(d.path(), 2, "--help");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, plain.out);
}

}  // namespace
