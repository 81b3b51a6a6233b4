// The beach flume: lattice of the flat and inclined parts, periodicity
// answers and their endings, the wavemaker's effect on the left wall, the
// wedge/wavemaker exclusion and the water over the bed.
#include <gtest/gtest.h>

#include <cmath>

#include "harness.h"

namespace {

using namespace beachtest;
using fmtest::has_line;
using fmtest::lines_of;
using fmtest::ScratchDir;

// A piston paddle at x = 1 across the whole width, one component.
const char* kPiston =
    "1\n"        // piston
    "1.0\n"      // X_PaddleCentre
    "0 1\n"      // YYMin, YYmax
    "0 2\n"      // ZZMin, ZZmax
    "0\n"        // twavemaker
    "1\n"        // nfreq
    "0.05\n"     // amplitude
    "1.0\n"      // period
    "0\n"        // phase
    "0\n"        // twinitial
    "0";         // no other paddle

TEST(BeachLattice, FlatBedThenSlopeUpToTheRightWall) {
    ScratchDir d("beach-lattice");
    set_case(2, 1, 1.0f);
    BeachAnswers a;  // 10 x 1 x 2, spacing 0.5, flat 4, slope 10 deg
    const std::string out = run_beach(d.path(), a);

    EXPECT_TRUE(has_line(out, "vlx2 6.0")) << out;
    EXPECT_TRUE(has_line(out, " Dimension (pixels) 20 2 4")) << out;

    // No object: every boundary particle is a fixed wall particle, no fluid.
    EXPECT_GT(gc.nbf, 0);
    EXPECT_EQ(gc.nbf, gc.nb);
    EXPECT_EQ(gc.nb, gc.np);
    for (const char* f : {"obstacle", "wavemaker", "gate", "Tsunami_Landslide.txt"}) {
        const auto l = lines_of(d / f);
        ASSERT_EQ(l.size(), 1u) << f;
        EXPECT_EQ(l[0], "0") << f;
    }

    // The bed is flat up to column N1 = 8 (x = 4) and rises by tan(10 deg)
    // per unit of x beyond it, to 6 tan(10 deg) at the right wall x = 10.
    const float tb = std::tan(10.0 * 3.14159265358979 / 180.0);
    float zmax_flat = -1.0f, z_end = -1.0f, xmax = -1.0f;
    for (int i = 1; i <= gc.np; ++i) {
        const float x = gp.xp[i], z = gp.zp[i];
        xmax = std::max(xmax, x);
        // layer A of the bottom: on the lattice in x and y
        if (std::fabs(x / 0.5f - std::round(x / 0.5f)) > 1e-4f) continue;
        if (std::fabs(gp.yp[i] - 0.5f) > 1e-6f) continue;
        if (x <= 4.0f && z < 0.4f) zmax_flat = std::max(zmax_flat, z);
        if (std::fabs(x - 10.0f) < 1e-6f && z < 1.2f) z_end = std::max(z_end, z);
    }
    EXPECT_FLOAT_EQ(xmax, 10.25f);  // layer B of the right wall
    EXPECT_FLOAT_EQ(zmax_flat, 0.0f);
    EXPECT_NEAR(z_end, 6.0f * tb, 1e-4);
}

// The periodicity answers that end the program, with the message shown.
struct PeriodicEnding {
    const char* flags;
    const char* message;
};

void PrintTo(const PeriodicEnding& e, std::ostream* os) { *os << e.flags; }

class BeachPeriodicEnding : public ::testing::TestWithParam<PeriodicEnding> {};

TEST_P(BeachPeriodicEnding, EndsWithStatusOneAfterItsMessage) {
    ScratchDir d("beach-periodic-end");
    set_case(1, 1, 1.0f);
    BeachAnswers a;
    a.periodic = GetParam().flags;
    EXPECT_EXIT(run_beach(d.path(), a), ::testing::ExitedWithCode(1), "");
    const std::string out = fmtest::slurp(d / "console.txt");
    EXPECT_TRUE(has_line(out, GetParam().message)) << out;
    EXPECT_FALSE(has_line(out, " Dimension (pixels) 20 2 4")) << out;
    EXPECT_FALSE(d.has("obstacle"));
}

INSTANTIATE_TEST_SUITE_P(
    Flags, BeachPeriodicEnding,
    ::testing::Values(PeriodicEnding{"0 0 1", "Not yet activated in code"},
                      PeriodicEnding{"1 0 0", "Not yet activated in code"},
                      PeriodicEnding{"2 0 1", "Not yet activated in code"},  // x and z first
                      PeriodicEnding{"0 2 0", "Not a valid Periodic Boundaries Option"},
                      PeriodicEnding{"0 -1 0", "Not a valid Periodic Boundaries Option"}),
    [](const ::testing::TestParamInfo<PeriodicEnding>& p) {
        std::string n = p.param.flags;
        for (char& c : n)
            if (c == ' ') c = '_';
            else if (c == '-') c = 'm';
        return n;
    });

// Boundary particles standing in the planes y = 0 and y = ny*dy away from
// the end walls: the front and back walls.
int side_wall_particles(float ytop) {
    int n = 0;
    for (int i = 1; i <= gc.nb; ++i) {
        const bool inside_x = gp.xp[i] > 0.25f && gp.xp[i] < 9.75f;
        const bool side = gp.yp[i] == 0.0f || gp.yp[i] == ytop;
        if (inside_x && side && gp.zp[i] > 1.5f) ++n;
    }
    return n;
}

TEST(BeachPeriodic, YPeriodicFlumeLaysNoFrontOrBackWall) {
    ScratchDir d("beach-periodic-y");
    set_case(1, 1, 1.0f);
    BeachAnswers a;
    const std::string closed = run_beach(d.path(), a);
    const int walls_closed = side_wall_particles(1.0f);
    EXPECT_GT(walls_closed, 0);

    set_case(1, 1, 1.0f);
    a.periodic = "0 1 0";
    const std::string out = run_beach(d.path(), a);
    EXPECT_TRUE(has_line(out, "Y-Direction: 1")) << out;
    EXPECT_EQ(gc.i_periodicOBs[2], 1);
    EXPECT_EQ(side_wall_particles(1.0f), 0);
    // The rows j = ny (y = 1) are left out of the bottom and the end walls.
    for (int i = 1; i <= gc.nb; ++i) EXPECT_LT(gp.yp[i], 0.99f) << i;
}

TEST(BeachWavemaker, PaddleReplacesTheLeftWall) {
    ScratchDir d("beach-wavemaker");
    auto left_wall = [] {
        return select(1, gc.nbf, [](int i) {
            return gp.xp[i] <= 0.0f && gp.yp[i] > 0.0f && gp.yp[i] < 1.0f && gp.zp[i] > 0.2f;
        });
    };
    set_case(2, 1, 1.0f);
    BeachAnswers a;
    run_beach(d.path(), a);
    EXPECT_FALSE(left_wall().empty());

    set_case(2, 1, 1.0f);
    a.wavemaker = "1";
    a.paddle = kPiston;
    const std::string out = run_beach(d.path(), a);
    for (int i : left_wall())
        ADD_FAILURE() << "wall particle " << i << " at x " << gp.xp[i] << "\n" << out;
    EXPECT_GT(gc.nb, gc.nbf);  // the paddle is a moving boundary
    for (int i = gc.nbf + 1; i <= gc.nb; ++i) EXPECT_GE(gp.xp[i], 1.0f) << i;
    EXPECT_EQ(lines_of(d / "wavemaker").at(0), "1");
}

TEST(BeachWavemaker, WedgeTogetherWithPaddleEndsBeforeAnyWater) {
    ScratchDir d("beach-wedge-paddle");
    set_case(2, 1, 1.0f);
    BeachAnswers a;
    a.wavemaker = "1";
    a.paddle = kPiston;
    a.wedge = "1";
    a.flat = "1";
    EXPECT_EXIT(run_beach(d.path(), a), ::testing::ExitedWithCode(1), "");
    const std::string out = fmtest::slurp(d / "console.txt");
    EXPECT_TRUE(has_line(out, "Cannot have Valmerin Wedge and wavemaker")) << out;
    EXPECT_TRUE(has_line(out, " at the same time")) << out;
    EXPECT_EQ(out.find("Add water"), std::string::npos) << out;
    EXPECT_EQ(out.find("Enter block-top"), std::string::npos) << out;
    EXPECT_FALSE(d.has("Tsunami_Landslide.txt")) << "a refused dialogue writes none of its files";
}

// Water over the flat bed and over the slope, a piston in front: every fluid
// particle lies above the bed and in front of the paddle, and the boundary
// particles under the last block carry its hydrostatic density.
TEST(BeachWater, BlocksOverFlatBedAndSlopeStayAboveTheBed) {
    ScratchDir d("beach-water");
    for (int bc : {1, 2}) {
        SCOPED_TRACE(bc);
        set_case(bc, 2, 1.0f);
        BeachAnswers a;
        a.spacing = "0.1 0.1 0.1";
        a.dims = "4 0.5 1.2";
        a.vlx1 = "2";
        a.beta = "20";
        a.wavemaker = "1";
        a.paddle =
            "1\n0.2\n0 0.5\n0 1.2\n0\n1\n0.02\n1.0\n0\n0\n0";  // piston at x = 0.2
        a.flat = "1";
        a.flat_block = "0.1 2.0\n0.1 0.4\n0 0.6";
        a.inclined = "1";
        a.inclined_block = "2.0 3.9\n0.1 0.4\n0 0.6";
        const std::string out = run_beach(d.path(), a);
        ASSERT_GT(gc.np, gc.nb) << out;
        const float tb = std::tan(20.0 * 3.14159265358979 / 180.0);
        bool over_slope = false;
        for (int i = gc.nb + 1; i <= gc.np; ++i) {
            const float x = gp.xp[i], z = gp.zp[i];
            const float bed = x > 2.0f ? (x - 2.0f) * tb : 0.0f;
            // model 2 lays the lowest level on the bed itself
            if (bc == 1)
                EXPECT_GT(z, bed) << i;
            else
                EXPECT_GE(z, bed - 1e-4f) << i;
            EXPECT_LE(z, 0.6f + 0.051f) << i;
            EXPECT_GT(x, 0.2f) << i;
            over_slope = over_slope || x > 2.5f;
        }
        EXPECT_TRUE(over_slope);
        // Boundary pressures follow the last block only: hydrostatic on the
        // slope under the inclined block, rho0 under the flat one.
        auto bed_particle = [](float x) {
            int best = 0;
            for (int i = 1; i <= gc.nbf; ++i)
                if (std::fabs(gp.xp[i] - x) < 1e-4f && std::fabs(gp.yp[i] - 0.2f) < 1e-4f &&
                    (best == 0 || gp.zp[i] < gp.zp[best]))
                    best = i;
            return best;
        };
        const int on_slope = bed_particle(3.0f), on_flat = bed_particle(1.0f);
        ASSERT_GT(on_slope, 0);
        ASSERT_GT(on_flat, 0);
        EXPECT_GT(gp.rhop[on_slope], 1001.0f);
        EXPECT_GT(gp.p[on_slope], 0.0f);
        EXPECT_EQ(gp.rhop[on_flat], 1000.0f);
        EXPECT_EQ(lines_of(d / "wavemaker").at(0), "1");
    }
}

// Answers that would leave the builders without numbers (a zero spacing,
// a wave of no depth or negative height, a wedge on a flat bed or with a
// zero lattice) end the program with one line on standard
// error naming the question, before any particle of theirs is laid.
struct BadAnswer {
    const char* name;
    void (*edit)(BeachAnswers&);
    const char* message;  // regular expression on standard error
};

void PrintTo(const BadAnswer& b, std::ostream* os) { *os << b.name; }

class BeachBadAnswer : public ::testing::TestWithParam<BadAnswer> {};

TEST_P(BeachBadAnswer, EndsWithStatusOneAndAMessage) {
    ScratchDir d("beach-bad-answer");
    set_case(1, 1, 0.5f);
    BeachAnswers a;
    GetParam().edit(a);
    EXPECT_EXIT(run_beach(d.path(), a), ::testing::ExitedWithCode(1), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BeachBadAnswer,
    ::testing::Values(
        BadAnswer{"ZeroSpacing", [](BeachAnswers& a) { a.spacing = "0.5 0 0.5"; },
                  "Spacing dx,dy,dz.*spacing 0.0"},
        BadAnswer{"WaveWithoutDepth",
                  [](BeachAnswers& a) {
                      a.wave = "1";
                      a.wave_answers = "0.5 5\n0.25 0.75\n0.5\n0\n0.3\n2.0";
                  },
                  "depth \\?\\?.*positive depth"},
        BadAnswer{"WaveOfNegativeHeight",
                  [](BeachAnswers& a) {
                      a.wave = "1";
                      a.wave_answers = "0.5 5\n0.25 0.75\n0.5\n1.0\n-0.3\n2.0";
                  },
                  "amplitude.*zero or positive"},
        BadAnswer{"WedgeOnAFlatBed",
                  [](BeachAnswers& a) {
                      a.beta = "0";
                      a.wedge = "1";
                      a.wedge_answers = "-0.1\n2.65\n0.8 0.4 0.4\n0.5 0.5 0.5";
                  },
                  "sliding wedge needs a sloping beach"},
        BadAnswer{"WedgeOnAnAlmostFlatBed",
                  [](BeachAnswers& a) {
                      // the vertical face lies (0.5 - 0.4 - 0.5)/tan(beta), some
                      // -2.3e9 m away: 4.6e9 lattice steps
                      a.beta = "1e-8";
                      a.wedge = "1";
                      a.wedge_answers = "-0.5\n2.65\n0.8 0.4 0.4\n0.5 0.5 0.5";
                  },
                  "sliding wedge: lattice index"},
        BadAnswer{"WedgeWithZeroLattice",
                  [](BeachAnswers& a) {
                      a.wedge = "1";
                      a.wedge_answers = "-0.1\n2.65\n0.8 0.4 0.4\n0.5 0 0.5";
                  },
                  "block discretisation size.*nonzero"}),
    [](const ::testing::TestParamInfo<BadAnswer>& p) { return std::string(p.param.name); });

TEST(SolitaryWaveAnswers, ZeroAmplitudeIsStillWater) {
    ScratchDir d("beach-still-wave");
    set_case(2, 1, 1.0f);
    BeachAnswers a;
    a.wave = "1";
    a.wave_answers = "0.5 5\n0.5 0.5\n0.5\n1.0\n0\n2.0";
    run_beach(d.path(), a);
    ASSERT_EQ(gc.np - gc.nb, 10 * 2);  // columns 0.5..5, levels 0.5 and 1.0
    for (int i = gc.nb + 1; i <= gc.np; ++i) EXPECT_EQ(gp.up[i], 0.0f);
}

}  // namespace
