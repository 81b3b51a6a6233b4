// Beach cases through both programs: a solitary wave's celerity, a
// y-periodic strip that keeps all its water, and a wedge that follows its
// displacement history. Coarse lattices keep each run short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/run.h"

namespace {

using fmtest::lines_of;
using fmtest::RunResult;
using fmtest::ScratchDir;

// The main dialogue around a beach: quadratic kernel, predictor-corrector,
// laminar + SPS, repulsive-force walls, simple-cubic lattice.
std::string case_answers(float h_SWL, const std::string& beach, const std::string& times) {
    std::ostringstream s;
    s << "2\n1\n0\n3\n1.0e-6\n" << h_SWL << "\n10\n1\n0.0\n2\n1\n" << beach << times
      << "1.0e-4 1\n0.92\n1\n";
    return s.str();
}

struct Snapshot {
    double t;
    std::vector<std::string> lines;  // particle records
};

float field(const std::string& rec, int k) {  // k-th 16-character field, from 0
    return std::stof(rec.substr(16 * k, 16));
}

// Runs the generator, then the solver; skips while the solver is missing.
class BeachRun : public ::testing::Test {
protected:
    void generate_and_run(const std::string& answers) {
#ifndef FM_SOLVER_EXE
        GTEST_SKIP() << "the solver FLUXMARE_3D is not built in this tree";
#else
        const RunResult g = fmtest::run_generator(d.path(), answers);
        ASSERT_EQ(g.status, 0) << g.err << g.out;
        std::istringstream tail(g.out);
        std::string l;
        while (std::getline(tail, l)) {
            if (l.rfind("nbf ", 0) == 0) nbf = std::stoi(l.substr(4));
            if (l.rfind("nb  ", 0) == 0) nb = std::stoi(l.substr(4));
            if (l.rfind("np  ", 0) == 0) np = std::stoi(l.substr(4));
        }
        ASSERT_GT(np, nb);
        solver = fmtest::run_in(d.path(), FM_SOLVER_EXE);
        if (solver.status != 0 && (solver.err.find("not built yet") != std::string::npos ||
                                   solver.err.find("not available yet") != std::string::npos))
            GTEST_SKIP() << "solver unit missing: " << solver.err;
        ASSERT_EQ(solver.status, 0) << solver.err;
#endif
    }

    // IPART at t = 0, the PART_ snapshots at their SCAL times, EPART at the end.
    std::vector<Snapshot> snapshots() const {
        std::vector<Snapshot> v;
        v.push_back({0.0, lines_of(d / "IPART")});
        const auto scal = lines_of(d / "SCAL");
        for (size_t n = 0; n < scal.size(); ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "PART_%04zu", n + 1);
            std::istringstream r(scal[n]);
            long itime;
            double t;
            r >> itime >> t;
            v.push_back({t, lines_of(d / name)});
        }
        const auto escal = lines_of(d / "ESCAL");
        if (!escal.empty()) {
            std::istringstream r(escal.back());
            long itime;
            double t;
            r >> itime >> t;
            v.push_back({t, lines_of(d / "EPART")});
        }
        return v;
    }

    ScratchDir d{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    RunResult solver;
    int nbf = 0, nb = 0, np = 0;
};

// The crest of a wave: the elevation-weighted centre of the hump of column
// tops above the still level (the median top), within two wave lengths
// L of it.
double crest(const Snapshot& s, int nb, double dx, double L) {
    std::map<long, double> top;
    for (size_t i = nb; i < s.lines.size(); ++i) {
        const double x = field(s.lines[i], 0), z = field(s.lines[i], 2);
        const long k = std::lround(x / dx);
        auto it = top.find(k);
        if (it == top.end() || z > it->second) top[k] = z;
    }
    std::vector<double> tops;
    for (auto& c : top) tops.push_back(c.second);
    std::nth_element(tops.begin(), tops.begin() + tops.size() / 2, tops.end());
    const double base = tops[tops.size() / 2];
    long kc = top.begin()->first;
    for (auto& c : top)
        if (c.second > top[kc]) kc = c.first;
    // Centred on the highest column first, then on the centre found (a
    // flat-topped hump has no single highest column).
    double xc = kc * dx;
    for (int pass = 0; pass < 3; ++pass) {
        double num = 0, den = 0;
        for (auto& c : top) {
            if (std::fabs(c.first * dx - xc) > 2 * L || c.second <= base) continue;
            num += c.first * dx * (c.second - base);
            den += c.second - base;
        }
        if (den > 0) xc = num / den;
    }
    return xc;
}

// A solitary wave of amplitude 0.075 on 0.25 m of water, in a flat flume
// closed by its right wall, travels at about sqrt(g (d + A)) = 1.79 m/s.
TEST_F(BeachRun, SolitaryWaveTravelsAtItsCelerity) {
    const std::string beach =
        "3.0 0.15 0.4\n0.05 0.05 0.05\n3.0\n0\n0 0 0\n0\n0\n0\n0\n"  // flat to the end wall
        "0\n0\n1\n"                                                 // no blocks, a wave
        "0.05 2.95\n0.025 0.125\n0.05\n0.25\n0.075\n0.9\n";       // x, y, ZZMin, d, A, x0
    generate_and_run(case_answers(0.325f, beach, "1.0 0.1\n0.0\n1.0 2.0 3.0\n"));
    if (IsSkipped() || HasFatalFailure()) return;

    const double d_ = 0.25, A = 0.075, L = std::sqrt(0.75 * d_ * d_ * d_ / A);
    const auto snaps = snapshots();
    ASSERT_GE(snaps.size(), 5u);
    EXPECT_NEAR(crest(snaps.front(), nb, 0.05, L), 0.9, 0.03);
    ASSERT_NEAR(snaps.back().t, 1.0, 0.01);
    // Least-squares speed of the crest over the first second.
    double st = 0, sx = 0, stt = 0, stx = 0;
    for (const Snapshot& s : snaps) {
        const double x = crest(s, nb, 0.05, L);
        st += s.t;
        sx += x;
        stt += s.t * s.t;
        stx += s.t * x;
    }
    const double n = snaps.size();
    const double c = (n * stx - st * sx) / (n * stt - st * st);
    const double c_theory = std::sqrt(9.81 * (d_ + A));
    EXPECT_GT(c, 0.8 * c_theory);
    EXPECT_LT(c, 1.1 * c_theory);
    RecordProperty("celerity", std::to_string(c));
}

// A dam break on the flat bed of a y-periodic strip: particles that cross
// a y face come back through the other; none is taken out.
TEST_F(BeachRun, PeriodicStripLosesNoParticleThroughItsYFaces) {
    const std::string beach =
        "2.0 0.4 0.44\n0.04 0.04 0.04\n1.0\n15\n0 1 0\n0\n0\n0\n0\n"
        "1\n0.04 0.5\n0.04 0.4\n0 0.3\n"  // water against the left wall, one period wide
        "0\n0\n";
    generate_and_run(case_answers(0.3f, beach, "0.3 0.05\n0.0\n1.0 2.0 3.0\n"));
    if (IsSkipped() || HasFatalFailure()) return;

    EXPECT_EQ(solver.out.find("Number "), std::string::npos) << "particles were taken out";
    const auto snaps = snapshots();
    ASSERT_GE(snaps.size(), 3u);
    int wrapped = 0;
    std::vector<float> y_prev;
    for (const Snapshot& s : snaps) {
        ASSERT_EQ(static_cast<int>(s.lines.size()), np);
        std::vector<float> y(np + 1);
        for (int i = nb + 1; i <= np; ++i) {
            const std::string& r = s.lines[i - 1];
            const float x = field(r, 0);
            y[i] = field(r, 1);
            EXPECT_GE(y[i], 0.0f) << "t " << s.t << " particle " << i;
            EXPECT_LE(y[i], 0.4f) << "t " << s.t << " particle " << i;
            EXPECT_LT(x, 2.1f) << "parked: t " << s.t << " particle " << i;
            if (!y_prev.empty() && std::fabs(y[i] - y_prev[i]) > 0.2f) ++wrapped;
        }
        y_prev = y;
    }
    EXPECT_GT(wrapped, 0) << "no particle crossed a y face";
}

// A wedge on the slope, its history written by the sliding-block script:
// in every snapshot each wedge particle has moved by the tabulated distance
// in -x and dropped by that distance times the gradient.
TEST_F(BeachRun, WedgeFollowsItsDisplacementHistory) {
#ifdef FM_SOLVER_EXE
    const std::string script = std::string(FM_SOURCE_DIR) + "/scripts/wedge_history.sh";
    const std::string cmd = "sh '" + script + "' 26.565 0.1 0.2 11 '" +
                            (d / "Benchmark_4_run30.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
#endif
    const std::string beach =
        "2.0 0.6 0.6\n0.05 0.05 0.05\n0.5\n26.565\n0 0 0\n0\n0\n0\n"
        "1\n-0.05\n2.14\n0.3 0.15 0.2\n0.05 0.05 0.05\n"  // the wedge
        "1\n0.05 0.5\n0.05 0.6\n0 0.3\n"                 // water over the flat bed
        "1\n0.55 2.0\n0.05 0.6\n0 0.3\n"                 // and over the slope
        "0\n";
    generate_and_run(case_answers(0.3f, beach, "0.2 0.04\n0.0\n1.0 2.0 3.0\n"));
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_GT(nb, nbf);
    EXPECT_NE(solver.out.find("Wedge info loaded"), std::string::npos) << solver.out;

    // The law the history was made from, as the horizontal slide.
    const double beta = 26.565 * 3.14159265358979 / 180.0;
    const double ax = 9.81 * (std::sin(beta) - 0.1 * std::cos(beta)) * std::cos(beta);
    const double bslope = std::stod(lines_of(d / "Tsunami_Landslide.txt").at(1));
    EXPECT_NEAR(bslope, 0.5, 1e-4);

    const auto snaps = snapshots();
    ASSERT_GE(snaps.size(), 4u);
    const auto& s0 = snaps.front().lines;
    for (const Snapshot& s : snaps) {
        const double shift = 0.5 * ax * s.t * s.t;  // 0.063 m at t = 0.2
        for (int i = nbf + 1; i <= nb; ++i) {
            const std::string &r = s.lines[i - 1], &r0 = s0[i - 1];
            ASSERT_NEAR(field(r, 0), field(r0, 0) - shift, 3e-3) << "t " << s.t << " particle " << i;
            ASSERT_NEAR(field(r, 2), field(r0, 2) - shift * bslope, 2e-3) << "t " << s.t;
            ASSERT_EQ(field(r, 1), field(r0, 1));
        }
    }
    EXPECT_GT(0.5 * ax * snaps.back().t * snaps.back().t, 0.05);  // it did slide
}

}  // namespace
