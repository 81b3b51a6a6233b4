// The decomposition's own paths under mpirun: a run continued from a
// restart point on another rank count, slabs cut again during the run, slab
// faces set by --mpi-faces (and its refusals), and the added outputs of
// SETTINGS written from the gathered state. Each run ends with the
// files of the uninterrupted one-process run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mpi/mpi_run.h"

namespace {

using namespace mpitest;

// The case in dir, and the plain solver's uninterrupted run of it in ref.
void plain_reference(const fs::path& dir, const fs::path& ref, const std::string& settings = "",
                     const char* tmax_out = "0.03 0.01") {
    ASSERT_EQ(run_generator(dir, surge_answers(tmax_out)).status, 0);
    if (!settings.empty()) spit(dir / "SETTINGS", settings);
    copy_case(dir, ref);
    const RunResult r = run_in(ref, FM_SOLVER_EXE);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::exists(ref / "PART_0002"));
}

void same_outputs(const fs::path& ref, const fs::path& run) {
    EXPECT_EQ(outputs_of(run), outputs_of(ref));
    for (const auto& f : outputs_of(ref)) {
        if (slurp(run / f) == slurp(ref / f)) continue;
        ADD_FAILURE() << f << " differs from the uninterrupted plain run's";
        describe_differences(ref, run, f);
    }
}

// The solver as `ranks` ranks, or the plain solver for 0.
RunResult solver_in(const fs::path& dir, int ranks, const std::string& args) {
    return ranks == 0 ? run_in(dir, FM_SOLVER_EXE, "", args) : mpirun_in(dir, ranks, args);
}

TEST(MpiRestart, ARunContinuesOnAnotherRankCount) {
    ScratchDir c("mpi-restart-case"), ref("mpi-restart-ref");
    plain_reference(c.path(), ref.path());
    // first part on `before` ranks with restart points, continued from the
    // first snapshot's on `after` ranks (0: the plain solver)
    const struct {
        int before, after;
    } rows[] = {{0, 3}, {2, 0}, {3, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.before) + " ranks, then " + std::to_string(row.after));
        ScratchDir d("mpi-restart-" + std::to_string(row.before) + "-" + std::to_string(row.after));
        copy_case(c.path(), d.path());
        const RunResult first = solver_in(d.path(), row.before, "--restart-points");
        ASSERT_EQ(first.status, 0) << first.err;
        ASSERT_TRUE(d.has("RESTART_0001"));
        const RunResult second = solver_in(d.path(), row.after, "--restart PART_0001");
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_NE(second.out.find("Continuing from the restart point RESTART_0001"), std::string::npos);
        same_outputs(ref.path(), d.path());
    }
}

TEST(MpiRebalancing, SlabsCutAgainDuringTheRunChangeNothing) {
    // a share of 0 cuts the slabs again whenever a rank holds more than the
    // mean; in 0.06 s the surge moves a face
    const std::string settings = "mpi_rebalance_share = 0\n";
    ScratchDir c("mpi-rebalance-case"), ref("mpi-rebalance-ref"), d("mpi-rebalance-3");
    plain_reference(c.path(), ref.path(), settings, "0.06 0.02");
    copy_case(c.path(), d.path());
    const RunResult r = mpirun_in(d.path(), 3, "--mpi-stats");
    ASSERT_EQ(r.status, 0) << r.err;
    same_outputs(ref.path(), d.path());
    int cuts = -1;
    for (const std::string& l : lines_of(d / "MPI_STATS"))
        if (l.rfind("# rebalances ", 0) == 0) cuts = std::stoi(l.substr(13));
    EXPECT_GT(cuts, 0) << "the slabs were never cut again";
    double moved = 0;
    for (double b : mpi_stats_column(d.path(), "migrate_bytes_per_step")) moved += b;
    EXPECT_GT(moved, 0) << "no particle changed its rank";
}

TEST(MpiOutputs, GaugeTableAndVtkPiecesAsOneProcessWritesThem) {
    const std::string settings =
        "vtk_output = yes\ngauge_interval = 0.002\ngauge_elevation = 0.3 0.15; 0.7 0.15\n"
        "gauge_pressure = 0.05 0.15 0.02\n";
    ScratchDir c("mpi-gauges-case"), ref("mpi-gauges-ref"), d("mpi-gauges-3");
    plain_reference(c.path(), ref.path(), settings);
    copy_case(c.path(), d.path());
    const RunResult r = mpirun_in(d.path(), 3);
    ASSERT_EQ(r.status, 0) << r.err;
    same_outputs(ref.path(), d.path());
    int compared = 0;
    for (auto& e : fs::directory_iterator(ref.path())) {
        const std::string n = e.path().filename().string();
        if (n != "GAUGES.csv" && n.find(".vtp") == std::string::npos && n.find(".pvd") == std::string::npos) continue;
        ++compared;
        EXPECT_TRUE(d.has(n)) << n;
        if (d.has(n)) {
            EXPECT_TRUE(slurp(d / n) == slurp(ref / n)) << n << " differs from the plain solver's";
        }
    }
    EXPECT_GE(compared, 6);  // the table, IPART, three snapshots, EPART, the collection
}

TEST(MpiFaces, FacesWhereAskedAndRefusedWhereTheyCannotBe) {
    ScratchDir c("mpi-faces-case"), ref("mpi-faces-ref");
    plain_reference(c.path(), ref.path());
    // cell columns 2h = 0.0797 m wide from x = -0.0040: the faces nearest
    // 0.2 and 0.5 m close columns 3 and 6
    {
        ScratchDir d("mpi-faces-3");
        copy_case(c.path(), d.path());
        const RunResult r = mpirun_in(d.path(), 3, "--mpi-faces 0.2,0.5 --mpi-stats");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(mpi_stats_column(d.path(), "first_column"), (std::vector<double>{1, 4, 7}));
        same_outputs(ref.path(), d.path());
    }
    const struct {
        const char* faces;
        const char* message;
    } refused[] = {
        {"0.5", "expected 2 faces for 3 ranks, found 1"},
        {"0.5,0.2", "the faces must lie in increasing order, at least a cell column (0.07967434 m) apart"},
        {"0.2,x", "expected a real number, found \"x\""},
        {"0.2,2", "the face at x = 2 m lies outside the grid's inner column boundaries (x from 0.07569063 to "
                  "0.7927597 m)"},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.faces);
        ScratchDir d("mpi-faces-refused");
        copy_case(c.path(), d.path());
        const RunResult r = mpirun_in(d.path(), 3, std::string("--mpi-faces ") + row.faces, Expect::refusal);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("FLUXMARE_3D: --mpi-faces ") + row.faces + ": " + row.message + "\n");
        EXPECT_FALSE(d.has("SCAL")) << "refused after the run had begun";
    }
}

}  // namespace
