// The solitary wave: surface eta = A / cosh^2((x - x0)/L) with
// L = sqrt(3 d^3 / 4A), particle velocity u = sqrt(g/d) eta, hydrostatic
// density under the local surface, companions only below the last block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "common/fault.h"

#include "harness.h"

namespace {

using namespace beachtest;
using fmtest::ScratchDir;

// Hydrostatic density under a free surface at zs (inverted equation of state).
double rho_at(double zs, double z) {
    return 1000.0 * std::pow(1.0 + 1000.0 * 9.81 * (zs - z) / gc.B, 1.0 / 7.0);
}

// The particles of one column x, lowest first.
std::vector<int> column(float x) {
    std::vector<int> v = select(gc.nb + 1, gc.np, [x](int i) { return std::fabs(gp.xp[i] - x) < 1e-5f; });
    std::sort(v.begin(), v.end(), [](int a, int b) { return gp.zp[a] < gp.zp[b]; });
    return v;
}

// Depth 1, amplitude 0.75: L = 1. Crest at x0 = 2 on a lattice of 0.25,
// in a flume with no water block before the wave (Zmax = 0).
class SolitaryWave : public ::testing::Test {
protected:
    void SetUp() override {
        set_case(2, 1, 1.0f);
        BeachAnswers a;
        a.dims = "8 1 3";
        a.spacing = "0.25 0.25 0.25";
        a.vlx1 = "6";
        a.wave = "1";
        a.wave_answers =
            "0.25 5.0\n"  // XMin, Xmax
            "0.25 0.75\n" // YMin, Ymax
            "0.25\n"      // ZZMin
            "1.0\n"       // depth
            "0.75\n"      // amplitude
            "2.0";        // x0
        out = run_beach(d.path(), a);
    }
    ScratchDir d{"solitary-wave"};
    std::string out;
};

TEST_F(SolitaryWave, CrestAndOneLengthAwayFollowTheSech2Law) {
    ASSERT_GT(gc.np, gc.nb) << out;
    struct Expect {
        float x;       // column
        double eta;    // A / cosh^2((x - x0)/L)
        float ztop;    // nint((d + eta)/dz)*dz
    };
    const double A = 0.75, c1 = std::cosh(1.0), c3 = std::cosh(3.0);
    for (const Expect& e : {Expect{2.0f, A, 1.75f},              // crest: H = 1.75
                            Expect{3.0f, A / (c1 * c1), 1.25f},  // one L away: eta = 0.315
                            Expect{1.0f, A / (c1 * c1), 1.25f},  // and one L behind
                            Expect{5.0f, A / (c3 * c3), 1.0f}}) {  // far: the still depth
        SCOPED_TRACE(e.x);
        const auto c = column(e.x);
        ASSERT_FALSE(c.empty());
        const double u = std::sqrt(9.81 / 1.0) * e.eta;  // 2.349 at the crest
        for (int i : c) {
            EXPECT_NEAR(gp.up[i], u, 1e-5);
            EXPECT_EQ(gp.vp[i], 0.0f);
            EXPECT_EQ(gp.wp[i], 0.0f);
            EXPECT_NEAR(gp.rhop[i], rho_at(1.0 + e.eta, gp.zp[i]), 1e-3);
        }
        EXPECT_FLOAT_EQ(gp.zp[c.front()], 0.25f);
        EXPECT_FLOAT_EQ(gp.zp[c.back()], e.ztop);
        // three rows in y (0.25, 0.5, 0.75) of kmax - kmin + 1 points each
        EXPECT_EQ(c.size(), 3u * static_cast<size_t>(std::lround((e.ztop - 0.25f) / 0.25f) + 1));
    }
    EXPECT_NEAR(gp.up[column(2.0f).front()], 2.349069, 1e-5);
}

TEST_F(SolitaryWave, WithoutAnEarlierBlockOnlyTheFirstLatticeIsLaid) {
    for (int i = gc.nb + 1; i <= gc.np; ++i) {
        EXPECT_NEAR(std::fmod(gp.xp[i], 0.25f), 0.0f, 1e-5) << i;
        EXPECT_NEAR(std::fmod(gp.zp[i], 0.25f), 0.0f, 1e-5) << i;
    }
}

// After a flat-region block of top 0.6 the companions stop at 1.01 * 0.6,
// however high the crest.
TEST(SolitaryWaveCompanions, OnlyBelowTheLastBlocksTop) {
    ScratchDir d("solitary-companions");
    set_case(2, 1, 1.0f);
    BeachAnswers a;
    a.dims = "4 0.6 2";
    a.spacing = "0.1 0.1 0.1";
    a.vlx1 = "3";
    a.flat = "1";
    a.flat_block = "0.1 1.0\n0.1 0.5\n0.1 0.6";
    a.wave = "1";
    a.wave_answers = "1.5 2.9\n0.1 0.5\n0.1\n0.5\n0.3\n2.2";
    const std::string out = run_beach(d.path(), a);
    int companions = 0, high_lattice = 0;
    for (int i = gc.nb + 1; i <= gc.np; ++i) {
        if (gp.xp[i] < 1.45f) continue;  // the block
        const bool on_lattice = std::fabs(gp.xp[i] / 0.1f - std::round(gp.xp[i] / 0.1f)) < 1e-3f;
        if (on_lattice) {
            if (gp.zp[i] > 0.606f) ++high_lattice;
        } else {
            ++companions;
            EXPECT_LE(gp.zp[i], 0.606f) << i;
            EXPECT_LE(gp.xp[i], 1.01f * 2.9f) << i;
            EXPECT_LE(gp.yp[i], 1.01f * 0.5f) << i;
        }
    }
    EXPECT_GT(companions, 0) << out;
    EXPECT_GT(high_lattice, 0) << out;  // the crest rises to 0.8
}

// The wave laid from its answers, without a dialogue: d = 1, A = 0.75
// (L = 1), crest at x0 = 2, lattice 0.25, columns x = 0.25..5 (i = 1..20),
// three rows y = 0.25..0.75, levels from z = 0.25 (k = 1) to the surface
// nint((d + eta)/dz). The body-centred companions lie in cells whose centre
// is within 1.01 of the wave's x and y extents and 1.01 of the last block's
// top Zmax: rows y2 = 0.375 and 0.625 (0.875 > 0.7575), columns up to
// x2 = 4.875 (5.125 > 5.05).
TEST(SolitaryWaveLaying, FromItsAnswersTheLatticeFollowsTheSurfaceAndZmaxCapsTheCompanions) {
    struct Case {
        float Zmax;
        int companion_levels;  // of each column (at most its own levels)
    };
    for (const Case& c : {Case{0.0f, 0}, Case{1.0f, 3}, Case{10.0f, 1000}}) {
        SCOPED_TRACE(c.Zmax);
        set_case(2, 1, 1.0f);
        gen::SolitaryWaveAnswers w{};
        w.XMin = 0.25f, w.Xmax = 5.0f, w.YMin = 0.25f, w.Ymax = 0.75f, w.ZZMin = 0.25f;
        w.depth = 1.0f, w.amplitude = 0.75f, w.x0 = 2.0f, w.L = 1.0f;
        w.ny = 3, w.imin = 1, w.imax = 20, w.kmin = 1;
        int nn = 7;
        gen::lay_solitary_wave(nn, w, c.Zmax, 9.81f, 0.25f, 0.25f, 0.25f, gc.expont);
        long lattice = 0, companions = 0;
        for (int i = 1; i <= 20; ++i) {
            const double ch = std::cosh(0.25 * i - 2.0);
            const long levels = std::lround((1.0 + 0.75 / (ch * ch)) / 0.25);  // k = 1..kmax
            lattice += 3 * levels;
            if (i < 20) companions += 2 * std::min<long>(levels, c.companion_levels);
        }
        EXPECT_EQ(nn - 7, lattice + companions);
        EXPECT_EQ(gen::lattice_visits(), 3 * 20 + lattice);  // the columns and their levels
        for (int i = 8; i <= nn; ++i) {
            const bool centred = std::fabs(std::fmod(gp.xp[i], 0.25f) - 0.125f) < 1e-4f;
            EXPECT_EQ(centred, std::fabs(std::fmod(gp.yp[i], 0.25f) - 0.125f) < 1e-4f) << i;
            if (!centred) continue;
            EXPECT_LE(gp.zp[i], 1.01f * c.Zmax) << i;
            EXPECT_LT(gp.xp[i], 5.0f) << i;
            EXPECT_LT(gp.yp[i], 0.75f) << i;
        }
    }
}

// Answers the laying could not complete are refused while asking: no
// particle is laid before the message (the crest's once came after the
// columns ahead of it were laid, the allowance's after 2e8 points).
TEST(SolitaryWaveAsking, RefusesBeforeAnythingIsLaid) {
    struct Case {
        const char* name;
        std::string answers;  // XMin Xmax, YMin Ymax, ZZMin, depth, amplitude, x0
        bool columns;         // --solitary-columns
        const char* message;
    };
    set_case(2, 1, 1.0f);
    // one row of more columns than the lattice allowance admits
    const std::string far = fm::fmt_real(0.25f * static_cast<float>(gen::max_lattice_visits() + 1000));
    for (const Case& c : {Case{"crest beyond the lattice", "0.25 5\n0.25 0.75\n0.25\n1\n1e12\n2", false,
                               "solitary wave: lattice index .* from the answer to \" amplitude \\?\\?\""},
                          Case{"columns beyond the allowance", "0 " + far + "\n0.25 0.25\n0.25\n1\n0.1\n2", false,
                               "solitary wave: the answers span more than"},
                          Case{"column points beyond the allowance",
                               "0 " + far + "\n0.25 0.25\n0.25\n1\n0.1\n2", true,
                               "solitary wave: the answers span more than"},
                          Case{"depth below the bed of the columns", "0.25 5\n0.25 0.75\n2\n1\n0.1\n2", true,
                               "the depth ends below ZZMin"}}) {
        SCOPED_TRACE(c.name);
        ScratchDir d("solitary-refused");
        set_case(2, 1, 1.0f);
        gen::laying.solitary_columns = c.columns;
        int nn = 0;
        std::string message;
        fm::refusals_throw() = true;
        run_captured(d.path(), c.answers, [&] {
            float x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0;
            try {
                gen::WAVE(nn, x0, x1, y0, y1, z0, 0.0f, 9.81f, 0.25f, 0.25f, 0.25f, gc.expont);
            } catch (const fm::Refusal& r) {
                message = r.message;
            }
        });
        fm::refusals_throw() = false;
        EXPECT_TRUE(std::regex_search(message, std::regex(c.message))) << message;
        EXPECT_EQ(nn, 0);
        EXPECT_EQ(gp.xp[1], 0.0f);
    }
    gen::laying.solitary_columns = false;
}

}  // namespace
