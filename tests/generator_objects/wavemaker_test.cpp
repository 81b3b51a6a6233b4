// Wavemakers: both paddle types under both boundary models, the neighbour
// rows, the y-periodic index rule, the wavemaker-file block and the
// refused answers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "harness.h"

namespace objtest {
namespace {

constexpr float d = 0.1f;

std::array<int, 4> pointers(int n) {
    const int* r = gb.iBP_Pointer_Info[n];
    return {r[3], r[4], r[5], r[6]};
}

// A piston: centre, y and z extents, start time, components
// (amplitude, period, phase, start each).
std::string piston(const std::string& y, const std::string& z, const std::string& comps,
                   int nfreq) {
    return "1\n0.1\n" + y + "\n" + z + "\n0.5\n" + std::to_string(nfreq) + "\n" + comps;
}

// A piston-flap: centre, SWL, flap length, extents, start time, components
// (stroke, period, phase, start each).
std::string flap(const std::string& y, const std::string& z, const std::string& comps,
                 int nfreq) {
    return "2\n0.1\n0.5\n0.5\n" + y + "\n" + z + "\n0.5\n" + std::to_string(nfreq) + "\n" +
           comps;
}

int lay(Builder& b, const std::string& a, int nn = 0, std::string* out = nullptr,
        float spacing_y = d, float spacing_z = d) {
    const std::string o =
        b.run(a, [&] { gen::WAVEMAKER(nn, d, spacing_y, spacing_z, 0.0f, 0.0f); });
    if (out) *out = o;
    return nn;
}

// Three columns, two rows from particle 101: the particle stands in for a
// missing neighbour at the edges.
TEST(Wavemaker, NeighbourRowsOfRepulsiveForcePaddle) {
    Builder b(1);
    std::string out;
    const int nn = lay(b, piston("0 0.2", "0 0.1", "0.05\n1.0\n0.0\n0.0\n", 1), 100, &out);
    ASSERT_EQ(nn, 106);
    EXPECT_TRUE(fmtest::has_line(out, "Start of wavemaker at 101"));
    EXPECT_TRUE(fmtest::has_line(out, "  End of wavemaker at 106"));
    EXPECT_EQ(pointers(101), (std::array<int, 4>{104, 101, 101, 102}));
    EXPECT_EQ(pointers(102), (std::array<int, 4>{105, 102, 101, 103}));
    EXPECT_EQ(pointers(103), (std::array<int, 4>{106, 103, 102, 103}));
    EXPECT_EQ(pointers(104), (std::array<int, 4>{104, 101, 104, 105}));
    EXPECT_EQ(pointers(105), (std::array<int, 4>{105, 102, 104, 106}));
    EXPECT_EQ(pointers(106), (std::array<int, 4>{106, 103, 105, 106}));
    // Rows along y, row by row upward, at the paddle centre (a piston).
    EXPECT_FLOAT_EQ(gp.yp[103], 0.2f);
    EXPECT_FLOAT_EQ(gp.zp[104], 0.1f);
    for (int i = 101; i <= 106; ++i) EXPECT_FLOAT_EQ(gp.xp[i], 0.1f);
    // A paddle records its neighbours: no warning.
    EXPECT_EQ(out.find("has no wall normals"), std::string::npos);
}

// A paddle of one column or one row: no neighbour outside the paddle.
TEST(Wavemaker, OneColumnOrRowKeepsNeighboursInside) {
    {
        Builder b(1);
        ASSERT_EQ(lay(b, piston("0 0", "0 0.1", "0.05\n1\n0\n0\n", 1), 10), 12);
        EXPECT_EQ(pointers(11), (std::array<int, 4>{12, 11, 11, 11}));
        EXPECT_EQ(pointers(12), (std::array<int, 4>{12, 11, 12, 12}));
    }
    {
        Builder b(1);
        ASSERT_EQ(lay(b, piston("0 0.1", "0 0", "0.05\n1\n0\n0\n", 1), 10), 12);
        EXPECT_EQ(pointers(11), (std::array<int, 4>{11, 11, 11, 12}));
        EXPECT_EQ(pointers(12), (std::array<int, 4>{12, 12, 11, 12}));
    }
}

// The last component's amplitude sets the stroke; the block lists every
// component.
TEST(Wavemaker, PistonStrokeFromLastAmplitude) {
    Builder b(2);
    std::fputs("1\n", gobj.f_wavemaker);
    const int nn = lay(b, piston("0 0.1", "0 0.1", "0.1\n1.5\n0.0\n0.0\n0.05\n0.75\n0.25\n1.0\n", 2), 40);
    // Two layers at centre + half stroke: 2x2 and one partner.
    EXPECT_EQ(nn, 45);
    EXPECT_FLOAT_EQ(gp.xp[41], 0.15f);
    EXPECT_FLOAT_EQ(gp.xp[42], 0.2f);
    EXPECT_FLOAT_EQ(gp.yp[42], 0.05f);
    const auto f = b.file("wavemaker");
    const double want[] = {1, 1, 41, 45, 0.1, 0.05, 0.0, 0.0, 0.1, 0.5, 2,
                           0.1, 1.5, 0.0, 0.0, 0.05, 0.75, 0.25, 1.0};
    ASSERT_EQ(f.size(), std::size(want));
    for (size_t k = 0; k < f.size(); ++k) EXPECT_NEAR(num(f[k]), want[k], 1e-7) << "line " << k + 1;
    EXPECT_EQ(f[10], "2");
    EXPECT_EQ(gobj.paddle_start, 41);
    EXPECT_EQ(gobj.paddle_end, 45);
}

// A piston-flap laid first has no amplitudes; its stroke is the last answer.
TEST(Wavemaker, FlapBlockKeepsZeroAmplitudes) {
    Builder b(2);
    lay(b, flap("0 0.1", "0 0.1", "0.3\n1\n0\n0\n0.2\n2\n0\n0\n", 2));
    const auto f = b.file("wavemaker");
    ASSERT_EQ(f.size(), 18u);
    EXPECT_EQ(num(f[0]), 2);
    EXPECT_NEAR(num(f[4]), 0.1, 1e-7);   // half stroke
    EXPECT_NEAR(num(f[5]), 0.5, 1e-7);   // SWL
    EXPECT_NEAR(num(f[6]), 0.5, 1e-7);   // flap length
    EXPECT_NEAR(num(f[7]), 0.2, 1e-7);   // stroke
    EXPECT_EQ(num(f[10]), 0.0);          // Amplitude(1)
    EXPECT_EQ(num(f[14]), 0.0);          // Amplitude(2)
    EXPECT_EQ(num(f[15]), 2.0);          // Period(2)
}

// Model 1 lays the flap's face: centre + half stroke at the still water
// level, centre at the pivot, linear in between.
TEST(Wavemaker, FlapFaceUnderRepulsiveForceModel) {
    Builder b(1);
    const int nn = lay(b, flap("0 0", "0 0.5", "0.2\n1\n0\n0\n", 1), 0, nullptr, d, 0.25f);
    ASSERT_EQ(nn, 3);
    EXPECT_FLOAT_EQ(gp.xp[1], 0.15f);
    EXPECT_FLOAT_EQ(gp.xp[2], 0.175f);
    EXPECT_FLOAT_EQ(gp.xp[3], 0.2f);
    EXPECT_FLOAT_EQ(gp.zp[3], 0.5f);
}

TEST(Wavemaker, PistonAndFlapAlikeUnderDynamicModel) {
    Builder a(2);
    const int na = lay(a, piston("0 0.2", "0 0.3", "0.1\n1\n0\n0\n", 1));
    const auto pa = particles(1, na);
    Builder b(2);
    const int nb = lay(b, flap("0 0.2", "0 0.3", "0.2\n1\n0\n0\n", 1));
    ASSERT_EQ(na, nb);
    EXPECT_EQ(na, 3 * 4 + 2 * 3);
    for (int i = 1; i <= nb; ++i) {
        EXPECT_EQ(gp.xp[i], pa[i - 1].x) << i;
        EXPECT_EQ(gp.yp[i], pa[i - 1].y) << i;
        EXPECT_EQ(gp.zp[i], pa[i - 1].z) << i;
    }
}

// Periodic in y the column at YYmax is the image of the first, and both
// ends are truncated toward zero; otherwise both are the nearest index.
// dy = 0.125: 0.075 and 0.95 give quotients 0.6 and 7.6, -0.2 gives -1.6.
TEST(Wavemaker, PeriodicIndexRule) {
    struct Case {
        int periodic;
        const char* y;
        const char* line;
        int columns;
    } cases[] = {
        {1, "0 1", "M_start, M_finish 0 7", 8},
        {0, "0 1", "M_start, M_finish 0 8", 9},
        {1, "0.075 0.95", "M_start, M_finish 0 6", 7},
        {0, "0.075 0.95", "M_start, M_finish 1 8", 8},
        {1, "-0.2 0.5", "M_start, M_finish -1 3", 5},
        {0, "-0.2 0.5", "M_start, M_finish -2 4", 7},
    };
    for (const Case& c : cases) {
        Builder b(1);
        gc.i_periodicOBs[2] = c.periodic;
        std::string out;
        const int nn = lay(b, piston(c.y, "0 0", "0.1\n1\n0\n0\n", 1), 0, &out, 0.125f, d);
        EXPECT_EQ(nn, c.columns) << c.periodic << " " << c.y;
        EXPECT_TRUE(fmtest::has_line(out, c.line)) << out;
        EXPECT_TRUE(fmtest::has_line(out, "L_start, L_finish 0 0"));
    }
}

// No components: the stroke stays as it was and the block ends at nfreq.
TEST(Wavemaker, NoComponents) {
    Builder b(2);
    gobj.stroke = 0.4f;
    lay(b, piston("0 0", "0 0", "", 0));
    const auto f = b.file("wavemaker");
    ASSERT_EQ(f.size(), 10u);
    EXPECT_NEAR(num(f[4]), 0.2, 1e-7);
    EXPECT_EQ(f[9], "0");
}

TEST(Wavemaker, AHundredComponentsFit) {
    Builder b(2);
    std::string comps;
    for (int i = 1; i <= 100; ++i) comps += std::to_string(0.001 * i) + "\n1\n0\n0\n";
    lay(b, piston("0 0", "0 0", comps, 100));
    EXPECT_EQ(gobj.nfreq, 100);
    EXPECT_NEAR(gobj.stroke, 0.2f, 1e-6);
    EXPECT_EQ(b.file("wavemaker").size(), 10u + 400u);
}

// Ends: the fixed message on the console with status 1, or a line on
// standard error naming the question.
TEST(Wavemaker, RefusedAnswers) {
    const std::string console = testing::TempDir() + "wavemaker_refused.txt";
    auto run_to_file = [&](const std::string& a) {
        int nn = 0;
        run_to_end(2, a, [&] { gen::WAVEMAKER(nn, d, d, d, 0.0f, 0.0f); }, console);
    };
    EXPECT_EXIT(run_to_file("3\n"), testing::ExitedWithCode(1), "");
    EXPECT_TRUE(fmtest::has_line(fmtest::slurp(console), "Incorrect Paddle Type"));

    EXPECT_EXIT(run_to_file(piston("0 0", "0 0", "0.1\n1\n0\n0\n", 101)), testing::ExitedWithCode(1),
                "Number of frequencies.*101.*at most 100");
    EXPECT_EQ(fmtest::slurp(console).find(" Amplitude   ?? "), std::string::npos);

    EXPECT_EXIT(run_to_file("2\n0.1\n0.5\n-0.5\n"), testing::ExitedWithCode(1),
                "pivot at the still water level");
}

}  // namespace
}  // namespace objtest
