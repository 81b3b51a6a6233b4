// Obstacles: solid with companions, hollow faces, lean, beach floor, the
// obstacle-file block and the refused answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "harness.h"

namespace objtest {
namespace {

constexpr float d = 0.1f;

// kind, density, cube, lean in degrees.
std::string answers(int kind, int density, const std::string& x, const std::string& y,
                    const std::string& z, const std::string& slope) {
    return std::to_string(kind) + "\n" + std::to_string(density) + "\n" + x + "\n" + y + "\n" +
           z + "\n" + slope + "\n";
}

int lay(Builder& b, const std::string& a, int nn = 0, float beta = 0.0f,
        std::string* out = nullptr) {
    const std::string o = b.run(a, [&] { gen::OBSTACLE(nn, d, d, d, beta, 0.0f, 1); });
    if (out) *out = o;
    return nn;
}

TEST(Obstacle, SolidUnitCubeEightCornersFourCompanions) {
    Builder b(2);
    std::string out;
    const int nn = lay(b, answers(1, 1, "0 0.1", "0 0.1", "0 0.1", "90"), 3, 0.0f, &out);
    EXPECT_EQ(nn, 15);
    EXPECT_TRUE(fmtest::has_line(out, "Npnts x/y/z 2 2 2"));
    EXPECT_TRUE(fmtest::has_line(out, "Beginning of obstacle at 4"));
    EXPECT_TRUE(fmtest::has_line(out, "End of obstacle at 15"));
    // i = 0, j = 1: each corner followed by its companion (lower in x and z).
    expect_at(4, 0.0f, 0.0f, 0.0f);
    expect_at(5, -0.05f, 0.05f, -0.05f);
    expect_at(6, 0.0f, 0.0f, 0.1f);
    expect_at(7, -0.05f, 0.05f, 0.05f);
    // j = 2: the companions would stand at y' = 0.15 > 1.01 Ymax.
    expect_at(8, 0.0f, 0.1f, 0.0f);
    expect_at(9, 0.0f, 0.1f, 0.1f);
    // i = 1.
    expect_at(10, 0.1f, 0.0f, 0.0f);
    expect_at(11, 0.05f, 0.05f, -0.05f);
    expect_at(15, 0.1f, 0.1f, 0.1f);
    // The block: answer, XMin, Xmax, YMin, Ymax, last zbase, Zmax, lean (rad).
    const auto f = b.file("obstacle");
    ASSERT_EQ(f.size(), 8u);
    EXPECT_EQ(f[0], "1");
    const double want[] = {0.0, 0.1, 0.0, 0.1, 0.0, 0.1};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(num(f[k + 1]), want[k], 1e-7) << k;
    EXPECT_NEAR(num(f[7]), 1.5707964, 1e-6);
}

// Hollow blocks keep the faces: the top, both faces across y and across x;
// there is no bottom face and no companion.
TEST(Obstacle, HollowBlocks) {
    struct Case {
        const char* cube;
        int count;
    } cases[] = {
        {"0 0.1", 8},   // 2x2x2: every point on a face
        {"0 0.2", 25},  // 3x3x3 less the inner point of the two lower layers
        {"0 0.3", 4 * 4 * 4 - 2 * 2 * 3},
    };
    for (const Case& c : cases) {
        Builder b(2);
        EXPECT_EQ(lay(b, answers(2, 1, c.cube, c.cube, c.cube, "90")), c.count) << c.cube;
    }
    Builder b(2);
    lay(b, answers(2, 1, "0 0.2", "0 0.2", "0 0.2", "90"));
    for (int i = 1; i <= 25; ++i)
        EXPECT_FALSE(std::fabs(gp.xp[i] - 0.1f) < 1e-6f && std::fabs(gp.yp[i] - 0.1f) < 1e-6f &&
                     gp.zp[i] < 0.15f)
            << i;
}

// A lean of 45 degrees with dx = dz shifts each layer by one step in x.
TEST(Obstacle, LeanShiftsLayers) {
    Builder b(2);
    const int nn = lay(b, answers(2, 1, "0 0", "0 0", "0 0.2", "45"));
    ASSERT_EQ(nn, 3);
    expect_at(1, 0.0f, 0.0f, 0.0f);
    expect_at(2, 0.1f, 0.0f, 0.1f);
    expect_at(3, 0.2f, 0.0f, 0.2f);
}

// Leaning back (135 degrees, cot = -1) the block shifts toward -x and the
// companions are bounded by xlimit = 1.01 (nint(Zmax/ddz) ddx cot + Xmax)
// = 1.01 (-0.1 + 0.3) = 0.202: of the row j = 1 companions, x' = (i - 0.5)
// 0.1 - k 0.1, only (i = 3, k = 0) at x' = 0.25 is left out. 4 x 2 x 2
// points and 7 companions.
TEST(Obstacle, LeaningBackBoundsCompanionsByXlimit) {
    Builder b(2);
    const int nn = lay(b, answers(1, 1, "0 0.3", "0 0.1", "0 0.1", "135"));
    ASSERT_EQ(nn, 16 + 7);
    // Column i = 3, row j = 1: level 0 without companion, level 1 with one.
    expect_at(19, 0.3f, 0.0f, 0.0f);
    expect_at(20, 0.2f, 0.0f, 0.1f);
    expect_at(21, 0.15f, 0.05f, 0.05f);
    // Column i = 0, row j = 1, level 1: shifted back by one step.
    expect_at(3, -0.1f, 0.0f, 0.1f);
    expect_at(4, -0.15f, 0.05f, 0.05f);
}

// A negative density reverses the fine steps: ddx = -0.05, so imin = 0 is
// above imax = nint(0.1/-0.05) = -2 and no column is laid; the block is
// still written, with zbase = ZMin.
TEST(Obstacle, NegativeDensityLaysNoColumn) {
    Builder b(2);
    std::string out;
    EXPECT_EQ(lay(b, answers(1, -2, "0 0.1", "0 0.1", "0.02 0.1", "90"), 7, 0.0f, &out), 7);
    // npx = nint(0.1/-0.05) + 1 = -1, npz = nint(0.08/-0.05) + 1 = -1
    EXPECT_TRUE(fmtest::has_line(out, "Npnts x/y/z -1 -1 -1")) << out;
    EXPECT_TRUE(fmtest::has_line(out, "End of obstacle at 7"));
    const auto f = b.file("obstacle");
    ASSERT_EQ(f.size(), 8u);
    EXPECT_NEAR(num(f[5]), 0.02, 1e-7);
}

// A finer lattice: density 2 halves the steps.
TEST(Obstacle, DensityRefinesLattice) {
    Builder b(2);
    std::string out;
    const int nn = lay(b, answers(2, 2, "0 0.1", "0 0.1", "0 0.1", "90"), 0, 0.0f, &out);
    EXPECT_TRUE(fmtest::has_line(out, "Npnts x/y/z 3 3 3"));
    EXPECT_EQ(nn, 25);
    float zmax = 0.0f;
    for (int i = 1; i <= nn; ++i) zmax = std::max(zmax, gp.zp[i]);
    EXPECT_NEAR(zmax, 0.1f, 1e-6);
}

// On the beach the columns beyond the start of the slope stand on it.
TEST(Obstacle, ColumnsOnTheSlopeStartAtTheFloor) {
    Builder b(2);
    gobj.vlx1 = 0.2f;
    const float beta = 45.0f * 3.1415927f / 180.0f;
    const int nn = lay(b, answers(2, 1, "0.4 0.4", "0 0", "0 0.5", "90"), 0, beta);
    // Column i = 4, two steps beyond ibeach = 2: floor at 0.2, levels 2..5.
    ASSERT_EQ(nn, 4);
    expect_at(1, 0.4f, 0.0f, 0.2f);
    expect_at(4, 0.4f, 0.0f, 0.5f);
    const auto f = b.file("obstacle");
    ASSERT_EQ(f.size(), 8u);
    EXPECT_NEAR(num(f[5]), 0.2, 1e-6);  // zbase of the last column
}

TEST(Obstacle, TwoObstaclesAppendTwoBlocks) {
    Builder b(2);
    std::fputs("1\n", gobj.f_obstacle);
    int nn = lay(b, answers(2, 1, "0 0.1", "0 0.1", "0 0.1", "90"));
    nn = lay(b, answers(1, 1, "0.5 0.5", "0 0", "0.2 0.2", "90"), nn);
    EXPECT_EQ(nn, 9);
    const auto f = b.file("obstacle");
    ASSERT_EQ(f.size(), 17u);
    EXPECT_NEAR(num(f[9 + 1]), 0.5, 1e-7);
    EXPECT_NEAR(num(f[9 + 5]), 0.2, 1e-7);
}

TEST(Obstacle, WarnsUnderRepulsiveForceModel) {
    Builder b(1);
    std::string out;
    lay(b, answers(2, 1, "0 0.1", "0 0.1", "0 0.1", "90"), 0, 0.0f, &out);
    EXPECT_NE(out.find("has no wall normals"), std::string::npos);
}

// An unknown kind is only noticed at the first point.
TEST(Obstacle, UnknownKind) {
    {
        Builder b(2);
        EXPECT_EQ(lay(b, answers(3, 1, "0.2 0.1", "0 0.1", "0 0.1", "90"), 5), 5);
    }
    const std::string console = testing::TempDir() + "obstacle_kind_console.txt";
    int nn = 0;
    EXPECT_EXIT(run_to_end(2, answers(3, 1, "0 0.1", "0 0.1", "0 0.1", "90"),
                           [&] { gen::OBSTACLE(nn, d, d, d, 0.0f, 0.0f, 1); }, console),
                testing::ExitedWithCode(1), "");
    const std::string out = fmtest::slurp(console);
    EXPECT_TRUE(fmtest::has_line(out, " Not a valid option")) << out;
    EXPECT_FALSE(fmtest::has_line(out, "End of obstacle at 0"));
}

TEST(Obstacle, RefusedAnswers) {
    struct Case {
        std::string answers;
        const char* message;
    } cases[] = {
        {answers(1, 0, "0 0.1", "0 0.1", "0 0.1", "90"), "Density of points.*nonzero integer"},
        {answers(1, 1, "0 0.1", "0 0.1", "0 0.1", "0"), "slope in X direction.*flat"},
        {"1\nx\n", "Density of points.*expected an integer"},
    };
    for (const Case& c : cases) {
        int nn = 0;
        EXPECT_EXIT(run_to_end(2, c.answers, [&] { gen::OBSTACLE(nn, d, d, d, 0.0f, 0.0f, 1); }),
                    testing::ExitedWithCode(1), c.message);
    }
}

}  // namespace
}  // namespace objtest
