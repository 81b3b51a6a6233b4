// The MPI solver on 1, 2, 3 and 4 ranks writes the files of the plain
// solver: a dam break (water surging through slab faces that move with the
// rebalancing), a y-periodic beach with a piston and a sliding wedge, over a
// few hundred steps each. Every cell a rank sweeps holds the particles of
// the one-process run in the same order, so the files are the same to the
// last bit; where they are not, the numbers that differ are named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mpi/mpi_run.h"

namespace {

using namespace mpitest;

struct Case {
    const char* name;
    const char* example;
    std::vector<std::pair<const char*, const char*>> answers;  // comment key -> values
    std::string extra_block;  // answers of a second water block, or none
    bool paddle_crosses_a_face = false;  // on two ranks
};

// The console without the lines that report elapsed time.
std::string console_without_times(const std::string& out) {
    std::istringstream s(out);
    std::string l, kept;
    while (std::getline(s, l))
        if (l.rfind("bdr_t2", 0) != 0 && l.rfind("time_begin", 0) != 0 && l.rfind("time_end", 0) != 0 &&
            l.rfind("Time of operation", 0) != 0)
            kept += l + "\n";
    return kept;
}

void agrees_with_the_plain_solver(const Case& c) {
    std::string a = example(c.example);
    for (const auto& [key, values] : c.answers) a = set_answer(a, key, values);
    if (!c.extra_block.empty()) {
        const std::string last = "0                  another block: no\n";
        ASSERT_NE(a.find(last), std::string::npos);
        a.replace(a.find(last), last.size(), c.extra_block);
    }
    ScratchDir ref(std::string("mpi-") + c.name + "-plain");
    const RunResult g = run_generator(ref.path(), a);
    ASSERT_EQ(g.status, 0) << g.out << g.err;
    fs::copy_file(fs::path(FM_SOURCE_DIR) / "examples/Benchmark_4_run30.txt", ref / "Benchmark_4_run30.txt",
                  fs::copy_options::overwrite_existing);
    ScratchDir input(std::string("mpi-") + c.name + "-case");
    copy_case(ref.path(), input.path());
    const RunResult plain = run_in(ref.path(), FM_SOLVER_EXE);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_GE(outputs_of(ref.path()).size(), 8u);
    for (int ranks : {1, 2, 3, 4}) {
        SCOPED_TRACE(std::to_string(ranks) + " ranks");
        ScratchDir d(std::string("mpi-") + c.name + "-" + std::to_string(ranks));
        copy_case(input.path(), d.path());
        const RunResult r = mpirun_in(d.path(), ranks, "--mpi-stats");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(console_without_times(r.out), console_without_times(plain.out));
        EXPECT_EQ(outputs_of(d.path()), outputs_of(ref.path()));
        for (const auto& f : outputs_of(ref.path())) {
            if (slurp(d / f) == slurp(ref / f)) continue;
            ADD_FAILURE() << f << " differs from the plain solver's";
            describe_differences(ref.path(), d.path(), f);
        }
        if (ranks == 1) continue;
        const auto owned = mpi_stats_column(d.path(), "owned_mean");
        EXPECT_EQ(owned.size(), size_t(ranks));
        for (double n : owned) EXPECT_GT(n, 0) << "a rank without particles";
        if (c.paddle_crosses_a_face && ranks == 2) {
            // the piston's particles were received by each slab in turn
            const auto first = mpi_stats_column(d.path(), "first_column");
            EXPECT_EQ(first, (std::vector<double>{1, 9})) << "the face moved: lay the piston at the new face";
            for (double n : mpi_stats_column(d.path(), "moving_migrated")) EXPECT_GT(n, 0);
        }
    }
}

// The water column of a dam break collapses through the slab faces
// (about 2100 particles, 9 cell columns, 235 steps).
const Case dam_break{"dambreak",
                     "dambreak",
                     {{"box length", "0.8 0.3 0.4"},
                      {"lattice spacing", "0.03 0.03 0.03"},
                      {"block X min", "0.03 0.3"},
                      {"block Y min", "0.03 0.27"},
                      {"block Z min", "0.03 0.24"},
                      {"tmax and the interval", "0.06 0.02"},
                      {"detailed recording", "0.01 0.02 0.04"}}};

// Periodic in y (the faces of the period are inside every slab), a piston
// at the left end (about 1500 particles, 8 columns, 190 steps).
const Case beach{"beach",
                 "beach_periodic",
                 {{"flume length", "1.0 0.4 0.4"},
                  {"flat bed from", "0.5"},
                  {"block X min, max (m): from the paddle", "0.08 0.5"},
                  {"block X min, max (m): from the toe", "0.54 1.0"},
                  {"tmax and the interval", "0.08 0.02"},
                  {"detailed recording", "0.01 0.02 0.04"}}};

// The wedge slides down the slope across slab faces (about 1500
// particles, 10 columns, 200 steps).
const Case wedge{"wedge",
                 "wedge",
                 {{"lattice spacing", "0.1 0.1 0.1"},
                  {"wedge lattice", "0.1 0.1 0.1"},
                  {"tmax and the interval", "0.12 0.04"},
                  {"detailed recording", "0.01 0.02 0.04"}}};

// A piston in a box with water on both sides, laid just left of the face
// that two ranks cut (between cell columns 8 and 9, x = 0.760): its stroke
// carries its particles across the face and back.
const Case piston{"piston",
                  "piston",
                  {{"box length", "1.2 0.2 0.3"},
                   {"lattice spacing", "0.03 0.03 0.03"},
                   {"paddle centre x", "0.745"},
                   {"paddle Z min", "0.0 0.3"},
                   {"amplitude", "0.03"},
                   {"period (s)", "0.1"},
                   {"block X min", "0.03 0.69"},
                   {"block Y min", "0.03 0.18"},
                   {"block Z min", "0.03 0.15"},
                   {"tmax and the interval", "0.06 0.02"},
                   {"detailed recording", "0.01 0.02 0.04"}},
                  "1   another block: yes\n0.80 1.17   X\n0.03 0.18   Y\n0.03 0.15   Z\n0   another block: no\n",
                  true};

TEST(MpiAgreement, DamBreak) { agrees_with_the_plain_solver(dam_break); }
TEST(MpiAgreement, PeriodicBeachWithAPiston) { agrees_with_the_plain_solver(beach); }
TEST(MpiAgreement, SlidingWedge) { agrees_with_the_plain_solver(wedge); }
TEST(MpiAgreement, PistonAcrossASlabFace) { agrees_with_the_plain_solver(piston); }

}  // namespace
