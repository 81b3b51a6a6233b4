// The solver's results do not depend on its thread count: a dam break (with
// the density filter) and a periodic beach with a piston run on 1, 2, 3 and
// 8 threads write the same files, byte for byte.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/run.h"

namespace {
using namespace fmtest;

// The example's dialogue with the answer on the line whose comment contains
// `what` replaced.
std::string with_answer(std::string answers, const std::string& what, const std::string& value) {
    std::istringstream in(answers);
    std::ostringstream out;
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        if (!found && line.find(what) != std::string::npos) {
            line = value + "   " + what;
            found = true;
        }
        out << line << "\n";
    }
    EXPECT_TRUE(found) << what;
    return out.str();
}

void same_files_on_any_thread_count(const std::string& name, const std::string& answers) {
    ::setenv("OMP_WAIT_POLICY", "passive", 1);  // more threads than cores on a small machine
    std::vector<std::string> files = {"EPART", "ESCAL", "SCAL", "ENERGY", "DT", "PART_0001"};
    std::vector<std::string> first;
    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        ScratchDir d(name + "-" + std::to_string(threads));
        ASSERT_EQ(run_generator(d.path(), answers).status, 0);
        const RunResult r = run_in(d.path(), FM_SOLVER_EXE, "", "--threads " + std::to_string(threads));
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> now;
        for (const auto& f : files) {
            ASSERT_TRUE(d.has(f)) << f;
            now.push_back(slurp(d / f));
        }
        if (first.empty()) {
            first = now;
            continue;
        }
        for (size_t k = 0; k < files.size(); ++k) EXPECT_TRUE(now[k] == first[k]) << files[k] << " differs";
    }
}

TEST(SolverThreads, DamBreakWithTheDensityFilterIsTheSameOnAnyThreadCount) {
    std::string a = slurp(fs::path(FM_SOURCE_DIR) / "examples/dambreak.answers");
    a = with_answer(a, "Shepard density filter", "1");
    a = with_answer(a, "lattice spacing", "0.03 0.03 0.03");
    a = with_answer(a, "tmax and the interval between snapshots", "0.006 0.002");
    a = with_answer(a, "detailed recording", "0.001 0.001 0.003");
    same_files_on_any_thread_count("threads-dambreak", a);
}

TEST(SolverThreads, PeriodicBeachWithAPistonIsTheSameOnAnyThreadCount) {
    std::string a = slurp(fs::path(FM_SOURCE_DIR) / "examples/beach_periodic.answers");
    a = with_answer(a, "tmax and the interval between snapshots", "0.03 0.01");
    a = with_answer(a, "detailed recording", "0.005 0.0 0.02");
    same_files_on_any_thread_count("threads-beach", a);
}

}  // namespace
