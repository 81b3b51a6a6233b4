// Interior walls: plain, slotted and holed, on flat and sloping floors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "harness.h"

namespace objtest {
namespace {

constexpr float d = 0.1f;

bool has_point(int first, int last, float x, float y, float z) {
    for (int i = first; i <= last; ++i)
        if (std::fabs(gp.xp[i] - x) < 1e-6f && std::fabs(gp.yp[i] - y) < 1e-6f &&
            std::fabs(gp.zp[i] - z) < 1e-6f)
            return true;
    return false;
}

int count_at_x(int first, int last, float x) {
    int n = 0;
    for (int i = first; i <= last; ++i)
        if (std::fabs(gp.xp[i] - x) < 1e-6f) ++n;
    return n;
}

// x, height, y extents (the common questions).
const std::string plain = "0.5\n0.3\n0 0.2\n";

TEST(Wall, PlainWallTwelvePlusSix) {
    Builder b(2);
    int nn = 4;
    const std::string out = b.run(plain, [&] { gen::WALL(nn, d, d, d, 0.0f, 0.0f); });
    EXPECT_EQ(nn, 22);
    EXPECT_EQ(count_at_x(5, 22, 0.5f), 12);   // 3 columns x 4 rows
    EXPECT_EQ(count_at_x(5, 22, 0.55f), 6);   // 2 x 3, bounded by YYmax and Zwall
    EXPECT_TRUE(has_point(5, 22, 0.55f, 0.15f, 0.25f));
    EXPECT_FALSE(has_point(5, 22, 0.55f, 0.25f, 0.05f));
    // Column by column, each first-layer point followed by its partner.
    EXPECT_TRUE(has_point(5, 5, 0.5f, 0.0f, 0.0f));
    EXPECT_TRUE(has_point(6, 6, 0.55f, 0.05f, 0.05f));
    EXPECT_TRUE(has_point(22, 22, 0.5f, 0.2f, 0.3f));
    const auto l = lines(out);
    // Only the y extents are echoed; then M_finish, M_start, ktop, last kbot.
    EXPECT_EQ(std::count(l.begin(), l.end(), "0.0 0.2"), 1);
    EXPECT_EQ(std::count(l.begin(), l.end(), "0.5"), 0);
    EXPECT_TRUE(fmtest::has_line(out, "2 0 3 0"));
    EXPECT_TRUE(fmtest::has_line(out, "Begining of wall at 5"));
    EXPECT_TRUE(fmtest::has_line(out, "End of wall at 22"));
    EXPECT_EQ(out.find("has no wall normals"), std::string::npos);
}

// A floor rising at 45 degrees in x: at XWall = 4 dx (dz = dx) the wall
// starts at level 4; the next plain wall reports that level.
TEST(Wall, SlopingFloorStartsAtFloorLevel) {
    Builder b(2);
    const float beta = 45.0f * 3.1415927f / 180.0f;
    int nn = 0;
    b.run("0.4\n0.6\n0 0.1\n", [&] { gen::WALL(nn, d, d, d, beta, 0.0f); });
    // 2 columns x levels 4..6, and one column of 2 partners (z' 0.45, 0.55).
    EXPECT_EQ(nn, 8);
    float zlow = 1.0f;
    for (int i = 1; i <= nn; ++i) zlow = std::min(zlow, gp.zp[i]);
    EXPECT_NEAR(zlow, 0.4f, 1e-6);
    const std::string out = b.run(plain, [&] { gen::WALL(nn, d, d, d, 0.0f, 0.0f); });
    EXPECT_TRUE(fmtest::has_line(out, "2 0 3 4")) << out;
}

// A floor rising at 45 degrees in y: column j starts at level j.
TEST(Wall, FloorInclinedInY) {
    Builder b(2);
    const float theta = 45.0f * 3.1415927f / 180.0f;
    int nn = 0;
    b.run(plain, [&] { gen::WALL(nn, d, d, d, 0.0f, theta); });
    // Levels 0..3, 1..3, 2..3; partners 3 + 2 (the third column is beyond YYmax).
    EXPECT_EQ(count_at_x(1, nn, 0.5f), 4 + 3 + 2);
    EXPECT_EQ(count_at_x(1, nn, 0.55f), 3 + 2);
    EXPECT_FALSE(has_point(1, nn, 0.5f, 0.2f, 0.1f));
    EXPECT_TRUE(has_point(1, nn, 0.5f, 0.2f, 0.2f));
    const std::string out = b.run(plain, [&] { gen::WALL(nn, d, d, d, 0.0f, 0.0f); });
    EXPECT_TRUE(fmtest::has_line(out, "2 0 3 2")) << out;
}

// The rectangle of a slot is closed: points on its edges are left out.
TEST(Wall, SlotRemovesClosedRectangle) {
    Builder b(2);
    int nn = 0;
    const std::string out = b.run(plain + "0 0.1\n0 0.1\n",
                                  [&] { gen::WALL_SLOT(nn, d, d, d, 0.0f, 0.0f); });
    EXPECT_TRUE(fmtest::has_line(out, "wall slot beginning at 0"));
    EXPECT_EQ(nn, 13);  // 12 - 4 and 6 - 1
    for (float y : {0.0f, 0.1f})
        for (float z : {0.0f, 0.1f}) EXPECT_FALSE(has_point(1, nn, 0.5f, y, z)) << y << " " << z;
    EXPECT_FALSE(has_point(1, nn, 0.55f, 0.05f, 0.05f));
    EXPECT_TRUE(has_point(1, nn, 0.5f, 0.2f, 0.0f));
    EXPECT_TRUE(has_point(1, nn, 0.55f, 0.15f, 0.05f));
    // Every answer echoed.
    EXPECT_TRUE(fmtest::has_line(out, "0.5"));
    EXPECT_TRUE(fmtest::has_line(out, "0.3"));
    EXPECT_TRUE(fmtest::has_line(out, "0.0 0.1"));
}

TEST(Wall, SlotCoveringTheWallLaysNothing) {
    Builder b(1);
    int nn = 9;
    const std::string out = b.run(plain + "-1 1\n-1 1\n",
                                  [&] { gen::WALL_SLOT(nn, d, d, d, 0.0f, 0.0f); });
    EXPECT_EQ(nn, 9);
    EXPECT_EQ(out.find("has no wall normals"), std::string::npos);
}

TEST(Wall, HoleOfRadiusZeroKeepsEveryPointAndUnboundedSecondLayer) {
    Builder b(2);
    int nn = 0;
    const std::string out =
        b.run(plain + "0.1 0.1\n0\n", [&] { gen::WALL_HOLE(nn, d, d, d, 0.0f, 0.0f); });
    EXPECT_TRUE(fmtest::has_line(out, "wall hole begining at 0"));
    EXPECT_EQ(count_at_x(1, nn, 0.5f), 12);
    EXPECT_EQ(count_at_x(1, nn, 0.55f), 12);  // 3 x 4: one column and one row more
    EXPECT_TRUE(has_point(1, nn, 0.55f, 0.25f, 0.35f));
    EXPECT_EQ(nn, 24);
}

// The hole is the open disc: points on the circle stay.
TEST(Wall, HoleRemovesOpenDisc) {
    Builder b(2);
    int nn = 0;
    b.run(plain + "0.1 0.1\n0.1\n", [&] { gen::WALL_HOLE(nn, d, d, d, 0.0f, 0.0f); });
    EXPECT_FALSE(has_point(1, nn, 0.5f, 0.1f, 0.1f));
    EXPECT_TRUE(has_point(1, nn, 0.5f, 0.0f, 0.1f));
    EXPECT_TRUE(has_point(1, nn, 0.5f, 0.1f, 0.2f));
    for (float y : {0.05f, 0.15f})
        for (float z : {0.05f, 0.15f}) EXPECT_FALSE(has_point(1, nn, 0.55f, y, z));
    EXPECT_EQ(nn, 11 + 8);
}

TEST(Wall, EveryKindWarnsUnderRepulsiveForceModel) {
    Builder b(1);
    int nn = 0;
    std::string out = b.run(plain, [&] { gen::WALL(nn, d, d, d, 0.0f, 0.0f); });
    out += b.run(plain + "0 0.1\n0 0.1\n", [&] { gen::WALL_SLOT(nn, d, d, d, 0.0f, 0.0f); });
    out += b.run(plain + "0.1 0.1\n0\n", [&] { gen::WALL_HOLE(nn, d, d, d, 0.0f, 0.0f); });
    int warnings = 0;
    for (const auto& l : lines(out))
        if (l.find("has no wall normals") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 3);
    EXPECT_EQ(nn, 18 + 13 + 24);
}

TEST(Wall, ZeroSpacingIsRefused) {
    int nn = 0;
    EXPECT_EXIT(run_to_end(2, plain, [&] { gen::WALL(nn, d, 0.0f, d, 0.0f, 0.0f); }),
        testing::ExitedWithCode(1), "interior wall: lattice index");
}

}  // namespace
}  // namespace objtest
