// The ParaView series and the gauges of a real run: a coarse dam break run
// by the solver with SETTINGS asking for them, then converted and measured
// again by FLUXMAREpost. VTK's own reader (Debian's python3-vtk9) reads
// every piece back against the text snapshots and the histories' times.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/run.h"

namespace {

using namespace fmtest;

const std::string post_exe = FM_BUILD_DIR "/FLUXMAREpost";
const std::string checker = FM_SOURCE_DIR "/tests/post/check_vtk_series.py";
const std::string python = "/usr/bin/python3";

// A dam break in a narrow box at 4 cm spacing: 0.05 s, snapshots every
// 0.01 s, detailed ones every 0.005 s from 0.02 to 0.03 s.
const char* const answers =
    "2\n1\n0\n3\n1.0e-6\n0.3\n10\n1\n0.0\n1\n1\n"
    "0.6 0.2 0.4\n0.04 0.04 0.04\n0\n0\n0\n0\n0\n0\n0\n0\n"
    "2\n1\n0.04 0.2\n0.04 0.16\n0.04 0.3\n0\n"
    "0.05 0.01\n0.0\n0.005 0.02 0.03\n1.0e-4 1\n0.92\n1\n";

const char* const settings =
    "vtk_output = true\n"
    "gauge_interval = 1e-9      # every step\n"
    "gauge_elevation = 0.1 0.1; 0.5 0.1\n"
    "gauge_pressure = 0.06 0.1 0.06\n";

bool have_vtk_reader() {
    return std::system((python + " -c 'import vtkmodules.vtkIOXML' >/dev/null 2>&1").c_str()) == 0;
}

RunResult run_checker(const fs::path& dir, const std::string& pvd, const std::string& mode) {
    return run_in(dir, python, "", "'" + checker + "' . " + pvd + " " + mode);
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> v;
    size_t b = 0;
    for (size_t e; (e = s.find(sep, b)) != std::string::npos; b = e + 1) v.push_back(s.substr(b, e - b));
    v.push_back(s.substr(b));
    return v;
}

class Series : public ::testing::Test {
protected:
    static ScratchDir* dir;
    static RunResult solver;

    static void SetUpTestSuite() {
        setenv("OMP_NUM_THREADS", "1", 1);
        dir = new ScratchDir("post-series");
        ASSERT_EQ(run_generator(dir->path(), answers).status, 0);
        spit(*dir / "SETTINGS", settings);
        solver = run_in(dir->path(), FM_SOLVER_EXE);
    }
    static void TearDownTestSuite() { delete dir; }
};
ScratchDir* Series::dir = nullptr;
RunResult Series::solver;

TEST_F(Series, SolverAndConverterWriteSeriesThatVtkReadsBack) {
    ASSERT_EQ(solver.status, 0) << solver.err;
    if (!have_vtk_reader()) GTEST_SKIP() << "python3-vtk9 is not installed (scripts/ensure-tools.sh installs it)";
    // The solver's own pieces hold its values; the snapshots carry 8 digits.
    const RunResult part = run_checker(dir->path(), "PART.pvd", "text");
    ASSERT_EQ(part.status, 0) << part.out << part.err;
    const RunResult det = run_checker(dir->path(), "DETPART.pvd", "text");
    ASSERT_EQ(det.status, 0) << det.out << det.err;
    // IPART, every snapshot of SCAL and EPART; every detailed snapshot.
    const size_t nscal = lines_of(*dir / "SCAL").size(), ndet = lines_of(*dir / "DETSCAL").size();
    ASSERT_GE(nscal, 3u);
    ASSERT_GE(ndet, 2u);
    const std::vector<std::string> pieces = split(part.out, '\n');
    EXPECT_EQ(pieces.size(), nscal + 3) << part.out;  // and the empty rest after the last line end
    EXPECT_EQ(split(det.out, '\n').size(), ndet + 1) << det.out;

    // The converter rebuilds both from the text files alone: the same pieces,
    // times and kinds, with exactly the values of the snapshots.
    const RunResult conv = run_in(dir->path(), post_exe, "", "vtk");
    ASSERT_EQ(conv.status, 0) << conv.err;
    EXPECT_EQ(conv.out.find("PART.pvd: " + std::to_string(nscal + 2) + " pieces, t = 0 to "), 0u) << conv.out;
    const RunResult part2 = run_checker(dir->path(), "PART.pvd", "exact");
    ASSERT_EQ(part2.status, 0) << part2.out << part2.err;
    const RunResult det2 = run_checker(dir->path(), "DETPART.pvd", "exact");
    ASSERT_EQ(det2.status, 0) << det2.out << det2.err;
    EXPECT_EQ(part2.out, part.out);
    EXPECT_EQ(det2.out, det.out);
}

// Gauges every step during the run, and FLUXMAREpost's from the snapshots:
// at each snapshot's step the two agree to the 8 digits of the files.
TEST_F(Series, GaugesOfTheRunAgreeWithThoseOfItsSnapshots) {
    ASSERT_EQ(solver.status, 0) << solver.err;
    const RunResult g = run_in(dir->path(), post_exe, "", "gauges");
    ASSERT_EQ(g.status, 0) << g.err;
    const std::vector<std::string> run = lines_of(*dir / "GAUGES.csv"), snap = lines_of(*dir / "GAUGES_PART.csv");
    ASSERT_GE(run.size(), 100u);
    ASSERT_EQ(snap.size(), 1u + 1u + lines_of(*dir / "SCAL").size() + 1u);
    EXPECT_EQ(run[0], snap[0]);
    EXPECT_EQ(run[0],
              "time_s,itime,front_x_m,top_z_m,Ek_J,Ep_J,n_fluid,n_out,eta_m(0.1;0.1),eta_m(0.5;0.1),"
              "p_Pa(0.06;0.1;0.06)");
    EXPECT_EQ(run[1], snap[1]) << "both start from IPART";
    // One row per state: no two rows carry the same time and step count
    // (the state after the first step would carry those of the start).
    for (size_t k = 2; k < run.size(); ++k)
        EXPECT_NE(run[k].substr(0, run[k].find(',', run[k].find(',') + 1)),
                  run[k - 1].substr(0, run[k - 1].find(',', run[k - 1].find(',') + 1)))
            << "rows " << k << " and " << k + 1;
    for (size_t k = 2; k < snap.size(); ++k) {
        const std::vector<std::string> s = split(snap[k], ',');
        const std::string* match = nullptr;
        for (const std::string& r : run)
            if (split(r, ',')[1] == s[1] && split(r, ',')[0] == s[0]) match = &r;
        if (k + 1 == snap.size()) {
            // EPART carries the clock at the end of the last step, the run's
            // last row the labels of that step's start, like a snapshot's.
            match = &run.back();
            EXPECT_EQ(std::stoi(split(run.back(), ',')[1]) + 1, std::stoi(s[1]));
        }
        ASSERT_NE(match, nullptr) << "no row of the run at itime " << s[1] << ", t = " << s[0];
        const std::vector<std::string> r = split(*match, ',');
        ASSERT_EQ(r.size(), s.size());
        for (size_t c = 2; c < r.size(); ++c) {
            if (s[c].empty() || r[c].empty()) {
                EXPECT_EQ(r[c], s[c]) << "column " << c + 1 << " at t = " << s[0];
                continue;
            }
            const double a = std::stod(r[c]), b = std::stod(s[c]);
            const double scale = c == 10 ? 1000.0 : c == 4 ? 1e-2 : 1.0;  // Pa, J of a slow start
            EXPECT_NEAR(a, b, 1e-5 * (std::fabs(a) + scale)) << "column " << c + 1 << " at t = " << s[0];
        }
    }
    // Water at rest at first: the elevation at x = 0.1 is the top of the
    // block (its top row at 0.28 m and half a spacing), x = 0.5 is dry.
    const std::vector<std::string> first = split(run[1], ',');
    EXPECT_NEAR(std::stod(first[8]), 0.30, 0.001);
    EXPECT_EQ(first[9], "");
}

TEST_F(Series, PlotsAndSideViewArePictures) {
    ASSERT_EQ(solver.status, 0) << solver.err;
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gnuplot is not installed (scripts/ensure-tools.sh installs it)";
    const RunResult p = run_in(dir->path(), post_exe, "", "plot --csv GAUGES.csv");
    ASSERT_EQ(p.status, 0) << p.err;
    const RunResult i = run_in(dir->path(), post_exe, "", "image --snapshot PART_0003");
    ASSERT_EQ(i.status, 0) << i.err;
    for (const char* f : {"GAUGES_front.png", "GAUGES_energy.png", "GAUGES_elevation.png", "GAUGES_pressure.png",
                          "PART_0003.png"}) {
        const std::string png = slurp(*dir / f);
        ASSERT_GT(png.size(), 1000u) << f;
        EXPECT_EQ(png.substr(1, 3), "PNG") << f;
        EXPECT_TRUE(has_line(p.out + i.out, f)) << f;
    }
    EXPECT_FALSE(dir->has("PART_0003.png.water.bin"));
}

// A run continued from a restart point carries on its series and gauge
// table: they end as those of the uninterrupted run, piece for piece. The
// gauge interval spans several steps, so the table's schedule goes on
// across the restart point.
TEST(SeriesRestart, ContinuedRunEndsWithTheSameSeriesAndGauges) {
    setenv("OMP_NUM_THREADS", "1", 1);
    ScratchDir d("post-series-restart");
    ASSERT_EQ(run_generator(d.path(), answers).status, 0);
    std::string s = settings;
    s.replace(s.find("1e-9"), 4, "0.0023");
    spit(d / "SETTINGS", s);
    const RunResult whole = run_in(d.path(), FM_SOLVER_EXE, "", "--restart-points");
    ASSERT_EQ(whole.status, 0) << whole.err;
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::directory_iterator(d.path())) {
        const std::string n = e.path().filename().string(), x = e.path().extension().string();
        if (x == ".vtp" || x == ".pvd" || n == "GAUGES.csv") files.push_back({n, slurp(e.path())});
    }
    ASSERT_GE(files.size(), 10u);
    const RunResult cont = run_in(d.path(), FM_SOLVER_EXE, "", "--restart PART_0002");
    ASSERT_EQ(cont.status, 0) << cont.err;
    EXPECT_NE(cont.out.find("Continuing from the restart point RESTART_0002"), std::string::npos) << cont.out;
    for (const auto& f : files) EXPECT_TRUE(slurp(d / f.first) == f.second) << f.first << " differs";
}

// Without SETTINGS the solver writes exactly its specified files.
TEST(SeriesWithoutSettings, SolverWritesNoneOfTheAddedFiles) {
    setenv("OMP_NUM_THREADS", "1", 1);
    ScratchDir d("post-no-settings");
    std::string a = answers;
    a.replace(a.find("0.05 0.01\n"), 10, "0.01 0.005\n");
    ASSERT_EQ(run_generator(d.path(), a).status, 0);
    ASSERT_EQ(run_in(d.path(), FM_SOLVER_EXE).status, 0);
    for (const auto& e : fs::directory_iterator(d.path())) {
        const std::string n = e.path().filename().string();
        EXPECT_TRUE(n.find(".vtp") == std::string::npos && n.find(".pvd") == std::string::npos &&
                    n.find("GAUGES") == std::string::npos)
            << n;
    }
}

TEST(PostErrors, RefusalsNameWhatIsWrong) {
    ScratchDir d("post-errors");
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"vtk", "INDAT"},
        {"frobnicate", "unknown command \"frobnicate\""},
        {"vtk --series some", "expected all, part or det"},
        {"gauges --elevation '1 2 3'", "expected points"},
        {"image --snapshot PART_0009", "INDAT"},
    };
    for (const Case& c : cases) {
        const RunResult r = run_in(d.path(), post_exe, "", c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    }
}

// A snapshot cut short is refused with its name and line, and no
// collection is left claiming it.
TEST(PostErrors, TruncatedSnapshotIsRefused) {
    setenv("OMP_NUM_THREADS", "1", 1);
    ScratchDir d("post-truncated");
    std::string a = answers;
    a.replace(a.find("0.05 0.01\n"), 10, "0.012 0.005\n");
    ASSERT_EQ(run_generator(d.path(), a).status, 0);
    ASSERT_EQ(run_in(d.path(), FM_SOLVER_EXE).status, 0);
    std::vector<std::string> l = lines_of(d / "PART_0001");
    const size_t n = l.size();
    l.resize(n - 3);
    std::string text;
    for (const std::string& s : l) text += s + "\n";
    spit(d / "PART_0001", text);
    const RunResult r = run_in(d.path(), post_exe, "", "vtk");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("PART_0001: line " + std::to_string(n - 2) + ": expected " + std::to_string(n) +
                         " particle records"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(d.has("PART.pvd"));
}

}  // namespace
