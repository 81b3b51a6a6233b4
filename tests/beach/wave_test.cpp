// The solitary wave: surface eta = A / cosh^2((x - x0)/L) with
// L = sqrt(3 d^3 / 4A), particle velocity u = sqrt(g/d) eta, hydrostatic
// density under the local surface, companions only below the last block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

}  // namespace
