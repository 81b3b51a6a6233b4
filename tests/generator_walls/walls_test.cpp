// Fixed wall layers of a tank: counts, positions, floor levels, neighbour
// columns, messages and the capacity guards of the particle store.
#include <gtest/gtest.h>

#include "fixture.h"

namespace gwtest {
namespace {

enum Wall { Front, Back, Left, Right, Bottom };
const char* wall_name(Wall w) {
    static const char* n[] = {"front", "back", "left", "right", "bottom"};
    return n[w];
}

void lay_wall(Wall w, int& nn, int i_start, int nx, int ny, int nz, float d, float beta,
              float theta) {
    switch (w) {
        case Front: BOUNDARIES_FRONT(nn, i_start, nx, ny, nz, d, d, d, beta, theta); break;
        case Back: BOUNDARIES_BACK(nn, i_start, nx, ny, nz, d, d, d, beta, theta); break;
        case Left: BOUNDARIES_LEFT(nn, i_start, nx, ny, nz, d, d, d, beta, theta); break;
        case Right: BOUNDARIES_RIGHT(nn, i_start, nx, ny, nz, d, d, d, beta, theta); break;
        case Bottom: BOUNDARIES_BOTTOM(nn, i_start, nx, ny, nz, d, d, d, beta, theta); break;
    }
}

class WallsTest : public GenTest {
protected:
    // Lays one wall of the 1 x 1 x 1 box with spacing 0.1 after particle
    // `nn`; returns the number of particles laid.
    int lay(Wall w, float beta_deg = 0.0f, float theta_deg = 0.0f, int i_start = 0) {
        int before = nn;
        console([&] { lay_wall(w, nn, i_start, 10, 10, 10, d, deg(beta_deg), deg(theta_deg)); });
        return nn - before;
    }
    int nn = 0;
    const float d = 0.1f;
};

// ---------------------------------------------------------------- counts

struct CountCase {
    const char* name;
    int model;
    Wall wall;
    float beta, theta;  // degrees
    int periodic_y;
    int count;
    P3 first;         // position of the wall's first particle
    int i_start = 0;  // first x column of the part (the beach's inclined part)
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

// Counts derived from the lattice: 11 x 11 points per flat plane, layer B
// one column fewer along the wall; on beta = 10 deg the column bottoms are
// nint(i * 0.1 * tan(10 deg) / 0.1) = 0,0,0,1,1,1,1,1,1,2,2 for i = 0..10.
const CountCase kCounts[] = {
    {"m2_front", 2, Front, 0, 0, 0, 121 + 110, {0, 0, 0}},
    {"m2_back", 2, Back, 0, 0, 0, 121 + 110, {0, 1.0f, 0}},
    {"m2_left", 2, Left, 0, 0, 0, 121 + 110, {0, 0, 0}},
    {"m2_right", 2, Right, 0, 0, 0, 121 + 110, {1.0f, 0, 0}},
    {"m2_bottom", 2, Bottom, 0, 0, 0, 121 + 100, {0, 0, 0}},
    {"m1_front", 1, Front, 0, 0, 0, 121, {0, 0, 0}},
    {"m1_back", 1, Back, 0, 0, 0, 121, {0, 1.0f, 0}},
    {"m1_left", 1, Left, 0, 0, 0, 121, {0, 0, 0}},
    {"m1_right", 1, Right, 0, 0, 0, 121, {1.0f, 0, 0}},
    {"m1_bottom", 1, Bottom, 0, 0, 0, 121, {0, 0, 0}},
    // slope in x: model 1 front starts at i = 1 with its own bottoms
    // 0,0,0,1,1,1,1,1,1,2 (i = 1..10); the back starts at i = 0.
    {"m1_front_slope", 1, Front, 10, 0, 0, 3 * 11 + 6 * 10 + 9, {0.1f, 0, 0}},
    {"m1_back_slope", 1, Back, 10, 0, 0, 3 * 11 + 6 * 10 + 2 * 9, {0, 1.0f, 0}},
    {"m2_front_slope", 2, Front, 10, 0, 0, (3 * 11 + 6 * 10 + 2 * 9) + (3 * 11 + 6 * 10 + 9),
     {0, 0, 0}},
    // slope in y: model 2's back columns start at nint(1.0 tan(10 deg)/0.1)
    // = 2, model 1's at the x slope alone.
    {"m2_back_theta", 2, Back, 0, 10, 0, 11 * 9 + 10 * 9, {0, 1.0f, 0.2f}},
    {"m1_back_theta", 1, Back, 0, 10, 0, 121, {0, 1.0f, 0}},
    // y-periodic: right and bottom drop the row j = ny, model 2's left keeps it
    {"m2_right_periodic", 2, Right, 0, 0, 1, 110 + 99, {1.0f, 0, 0}},
    {"m2_bottom_periodic", 2, Bottom, 0, 0, 1, 110 + 90, {0, 0, 0}},
    {"m2_left_periodic", 2, Left, 0, 0, 1, 121 + 110, {0, 0, 0}},
    {"m1_left_periodic", 1, Left, 0, 0, 1, 110, {0, 0, 0}},
    {"m1_right_periodic", 1, Right, 0, 0, 1, 110, {1.0f, 0, 0}},
    {"m1_bottom_periodic", 1, Bottom, 0, 0, 1, 110, {0, 0, 0}},
    // a part starting at column 4 (as the beach's slope): floor heights
    // from that column, nint((i - 4) 0.1 tan(10 deg) / 0.1) = 0,0,0,1,1,1,1
    {"m2_front_part", 2, Front, 10, 0, 0, (3 * 11 + 4 * 10) + (3 * 11 + 3 * 10), {0.4f, 0, 0}, 4},
    {"m1_front_part", 1, Front, 10, 0, 0, 3 * 11 + 3 * 10, {0.5f, 0, 0}, 4},
    {"m2_right_part", 2, Right, 10, 0, 0, 11 * 10 + 10 * 10, {1.0f, 0, 0.1f}, 4},
    {"m1_right_part", 1, Right, 10, 0, 0, 11 * 10, {1.0f, 0, 0.1f}, 4},
    // an unknown model lays nothing
    {"m3_front", 3, Front, 0, 0, 0, 0, {0, 0, 0}},
    {"m3_bottom", 3, Bottom, 0, 0, 0, 0, {0, 0, 0}},
};

class WallCounts : public WallsTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(WallCounts, CountAndFirstParticle) {
    const CountCase& c = GetParam();
    set_case(c.model);
    gc.i_periodicOBs[2] = c.periodic_y;
    nn = 7;  // builders append after the particles already laid
    EXPECT_EQ(lay(c.wall, c.beta, c.theta, c.i_start), c.count);
    if (c.count > 0) {
        EXPECT_NEAR(gp.xp[8], c.first.x, 1e-6);
        EXPECT_NEAR(gp.yp[8], c.first.y, 1e-6);
        EXPECT_NEAR(gp.zp[8], c.first.z, 1e-6);
    }
    for (int i = 8; i <= nn; ++i) {
        ASSERT_EQ(gp.up[i], 0.0f);
        ASSERT_EQ(gp.vp[i], 0.0f);
        ASSERT_EQ(gp.wp[i], 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Box, WallCounts, ::testing::ValuesIn(kCounts),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------- model 2 layers

TEST_F(WallsTest, Model2LayerBIsHalfASpacingOutsideAndShifted) {
    set_case(2);
    lay(Front);
    // layer A: i = 0..10, k = 0..10; layer B from particle 122
    EXPECT_NEAR(gp.xp[121], 1.0f, 1e-6);
    EXPECT_NEAR(gp.zp[121], 1.0f, 1e-6);
    P3 b = at(122);
    EXPECT_NEAR(b.x, 0.05f, 1e-6);
    EXPECT_NEAR(b.y, -0.05f, 1e-6);
    EXPECT_NEAR(b.z, -0.05f, 1e-6);
    P3 last = at(231);
    EXPECT_NEAR(last.x, 0.95f, 1e-6);
    EXPECT_NEAR(last.z, 0.95f, 1e-6);

    int first_bottom = nn + 1;
    lay(Bottom);
    for (int i = first_bottom; i < first_bottom + 121; ++i) ASSERT_EQ(gp.zp[i], 0.0f) << i;
    for (int i = first_bottom + 121; i <= nn; ++i) {
        ASSERT_NEAR(gp.zp[i], -0.05f, 1e-7) << i;
        ASSERT_LT(gp.xp[i], 1.0f);
        ASSERT_LT(gp.yp[i], 1.0f);
    }
}

TEST_F(WallsTest, Model2BottomFollowsTheExactSlopeHeight) {
    set_case(2);
    lay(Bottom, 10.0f);
    const float tanb = std::tan(deg(10.0f));
    // layer A: x rows i, 11 points each; row 3 starts at particle 34
    EXPECT_NEAR(gp.xp[34], 0.3f, 1e-6);
    EXPECT_NEAR(gp.zp[34], 0.3f * tanb, 1e-6);
    // layer B takes the height of its corner, half a spacing lower
    EXPECT_NEAR(gp.xp[122 + 3 * 10], 0.35f, 1e-6);
    EXPECT_NEAR(gp.zp[122 + 3 * 10], 0.3f * tanb - 0.05f, 1e-6);
}

TEST_F(WallsTest, WallsMeetInCoincidentEdgeParticles) {
    set_case(2);
    lay(Front);
    int first_bottom = nn + 1;
    lay(Bottom);
    for (int i = 0; i <= 10; ++i) {
        // front row k = 0 is particle 11 i + 1; bottom row j = 0 is 11 i
        P3 f = at(11 * i + 1), b = at(first_bottom + 11 * i);
        EXPECT_EQ(f.x, b.x);
        EXPECT_EQ(f.y, 0.0f);
        EXPECT_EQ(b.y, 0.0f);
        EXPECT_EQ(f.z, 0.0f);
        EXPECT_EQ(b.z, 0.0f);
    }
}

// ------------------------------------------------ model 1 neighbours

int col(int n, int c) { return gb.iBP_Pointer_Info[n][c]; }

TEST_F(WallsTest, Model1FrontFirstParticleStandsInForItsMissingNeighbours) {
    set_case(1);
    lay(Front);
    EXPECT_EQ(col(1, 3), 12);  // next x column, same level
    EXPECT_EQ(col(1, 4), 1);   // no previous column
    EXPECT_EQ(col(1, 5), 1);   // nothing below
    EXPECT_EQ(col(1, 6), 2);
    // top of the first column, k = nz
    EXPECT_EQ(col(11, 5), 10);
    EXPECT_EQ(col(11, 6), 11);
    // an interior particle: column i = 3, level k = 4
    const int n = 3 * 11 + 4 + 1;
    EXPECT_EQ(col(n, 3), n + 11);
    EXPECT_EQ(col(n, 4), n - 11);
    EXPECT_EQ(col(n, 5), n - 1);
    EXPECT_EQ(col(n, 6), n + 1);
    // last column: no next column
    EXPECT_EQ(col(121, 3), 121);
    EXPECT_EQ(col(121, 4), 110);
}

// For every particle of a flat model-1 wall each neighbour column holds
// the particle one lattice step away in its direction, or the particle
// itself when that step leaves the wall.
struct StepCase {
    Wall wall;
    P3 step[7];  // per column 3..6, in units of the spacing
    P3 lo, hi;   // extent of the wall
};
const StepCase kSteps[] = {
    {Front, {{}, {}, {}, {1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 0, 1}}, {0, 0, 0}, {1, 0, 1}},
    {Back, {{}, {}, {}, {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}}, {0, 1, 0}, {1, 1, 1}},
    {Left, {{}, {}, {}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, 1, 0}}, {0, 0, 0}, {0, 1, 1}},
    {Right, {{}, {}, {}, {0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}}, {1, 0, 0}, {1, 1, 1}},
    {Bottom, {{}, {}, {}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}}, {0, 0, 0}, {1, 1, 0}},
};

TEST_F(WallsTest, Model1NeighbourColumnsFollowTheLatticeOnEveryWall) {
    set_case(1);
    for (const StepCase& s : kSteps) {
        SCOPED_TRACE(wall_name(s.wall));
        const int first = nn + 1;
        lay(s.wall);
        for (int n = first; n <= nn; ++n) {
            P3 p = at(n);
            for (int c = 3; c <= 6; ++c) {
                P3 t = {p.x + s.step[c].x * d, p.y + s.step[c].y * d, p.z + s.step[c].z * d};
                const float e = 1e-5f;
                bool inside = t.x >= s.lo.x - e && t.x <= s.hi.x + e && t.y >= s.lo.y - e &&
                              t.y <= s.hi.y + e && t.z >= s.lo.z - e && t.z <= s.hi.z + e;
                int q = col(n, c);
                if (!inside) {
                    ASSERT_EQ(q, n) << "particle " << n << " column " << c;
                } else {
                    ASSERT_GE(q, first);
                    ASSERT_LE(q, nn);
                    P3 r = at(q);
                    ASSERT_NEAR(r.x, t.x, 1e-5) << "particle " << n << " column " << c;
                    ASSERT_NEAR(r.y, t.y, 1e-5) << "particle " << n << " column " << c;
                    ASSERT_NEAR(r.z, t.z, 1e-5) << "particle " << n << " column " << c;
                }
            }
        }
    }
}

TEST_F(WallsTest, Model1FrontOnASlopeFollowsTheRaisedColumns) {
    set_case(1);
    lay(Front, 10.0f);
    // bottoms of columns i = 1..10 (first column i1 = 1)
    const int kb[11] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2};
    int n = 1;
    for (int i = 1; i <= 10; ++i) {
        ASSERT_NEAR(gp.xp[n], 0.1f * i, 1e-5);
        ASSERT_NEAR(gp.zp[n], 0.1f * kb[i], 1e-5) << "column " << i;
        for (int k = kb[i]; k <= 10; ++k, ++n) {
            P3 p = at(n);
            if (i < 10) {
                // next column: same level, or its bottom when this is lower
                P3 r = at(col(n, 3));
                ASSERT_NEAR(r.x, p.x + 0.1f, 1e-5) << n;
                ASSERT_NEAR(r.z, 0.1f * std::max(k, kb[i + 1]), 1e-5) << n;
            } else {
                ASSERT_EQ(col(n, 3), n);
            }
            if (i > 1) {
                P3 r = at(col(n, 4));
                ASSERT_NEAR(r.x, p.x - 0.1f, 1e-5) << n;
                ASSERT_NEAR(r.z, p.z, 1e-5) << n;
            } else {
                ASSERT_EQ(col(n, 4), n);
            }
        }
    }
    EXPECT_EQ(n - 1, nn);
}

// Walls one column or one level wide, where the edge rules meet: the first
// column of a side wall keeps n + m + 1 as its next column, a first row
// of the floor keeps n + r, and a one-level column points above to n + 1.
struct EdgeRuleCase {
    const char* name;
    Wall wall;
    int nx, ny, nz;
    int n;
    int cols[4];  // columns 3..6 of particle n
};
void PrintTo(const EdgeRuleCase& c, std::ostream* os) { *os << c.name; }
const EdgeRuleCase kEdgeRules[] = {
    {"left_single_column", Left, 10, 0, 2, 1, {2, 1, 1, 4}},
    {"left_single_column_top", Left, 10, 0, 2, 3, {3, 2, 3, 6}},
    {"right_single_column", Right, 10, 0, 2, 2, {1, 3, 2, 5}},
    {"bottom_single_row", Bottom, 0, 2, 10, 1, {1, 4, 1, 2}},
    {"bottom_single_row_end", Bottom, 0, 2, 10, 3, {3, 6, 2, 3}},
    {"front_one_level", Front, 2, 10, 0, 1, {2, 1, 1, 2}},
    {"front_one_level_last", Front, 2, 10, 0, 3, {3, 2, 3, 4}},
    {"back_single_column", Back, 0, 10, 2, 2, {2, 2, 1, 3}},
};

class EdgeRules : public WallsTest, public ::testing::WithParamInterface<EdgeRuleCase> {};

TEST_P(EdgeRules, NeighbourColumns) {
    const EdgeRuleCase& c = GetParam();
    set_case(1);
    console([&] { lay_wall(c.wall, nn, 0, c.nx, c.ny, c.nz, d, 0.0f, 0.0f); });
    ASSERT_GE(nn, c.n);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(col(c.n, k + 3), c.cols[k]) << "column " << k + 3;
}

INSTANTIATE_TEST_SUITE_P(Box, EdgeRules, ::testing::ValuesIn(kEdgeRules),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WallsTest, Model1LeftWallStandsAtXZeroWhateverTheFirstColumn) {
    set_case(1);
    lay(Left, 0.0f, 0.0f, 4);
    for (int n = 1; n <= nn; ++n) ASSERT_EQ(gp.xp[n], 0.0f);
}

TEST_F(WallsTest, Model1BeachBottomSplitsAtTheFlatLength) {
    set_case(1);
    gc.i_geometry = 2;
    gobj.vlx1 = 0.4f;
    std::string out = console([&] { BOUNDARIES_BOTTOM(nn, 0, 10, 10, 10, d, d, d, 0.0f, 0.0f); });
    auto lines = split_lines(out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Bottom boundary starts at         1");
    EXPECT_EQ(lines[1], "N_start, N_finish 0 4");
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(nn, 5 * 11);
    // the last flat row has no next row
    EXPECT_EQ(col(nn, 4), nn);

    const int first = nn + 1;
    out = console([&] { BOUNDARIES_BOTTOM(nn, 4, 10, 10, 10, d, d, d, deg(10.0f), 0.0f); });
    lines = split_lines(out);
    EXPECT_EQ(lines[0], "Inclined Plane boundary starts at 56");
    EXPECT_EQ(lines[1], "N_start, N_finish 5 10");
    EXPECT_EQ(nn - first + 1, 6 * 11);
    // heights measured from the first inclined row
    EXPECT_NEAR(gp.xp[first], 0.5f, 1e-6);
    EXPECT_EQ(gp.zp[first], 0.0f);
    EXPECT_NEAR(gp.zp[first + 11], 0.1f * std::tan(deg(10.0f)), 1e-6);
    EXPECT_EQ(col(first, 3), first);       // first row: no previous row
    EXPECT_EQ(col(first, 4), first + 11);  // next x row
}

TEST_F(WallsTest, MessagesNameTheFirstParticleOfEachWall) {
    set_case(1);
    std::string out = console([&] {
        for (Wall w : {Front, Back, Left, Right, Bottom}) lay_wall(w, nn, 0, 10, 10, 10, d, 0, 0);
    });
    auto lines = split_lines(out);
    std::vector<std::string> want = {"Front lateral wall (y = y1) starts at 1",
                                     "Back  lateral wall (y = y2) starts at 122",
                                     "Left  wall (x = x1) starts at 243",
                                     "Right wall (x = x2) starts at 364",
                                     "Bottom boundary starts at         485",
                                     "N_start, N_finish 0 10",
                                     ""};
    EXPECT_EQ(lines, want);
    EXPECT_EQ(nn, 5 * 121);
}

// ------------------------------------------------------- capacities

using StoreDeathTest = WallsTest;

TEST_F(StoreDeathTest, ParticleAboveNparEndsTheProgram) {
    set_case(2);
    POS_VELOC(npar, 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(gp.xp[npar], 1.0f);
    EXPECT_EQ(gp.wp[npar], 6.0f);
    EXPECT_EXIT(POS_VELOC(npar + 1, 0, 0, 0, 0, 0, 0), ::testing::ExitedWithCode(1),
                "npar.*300000");
}

TEST_F(StoreDeathTest, BoundaryParticleAboveNbMaxEndsAModel1Case) {
    set_case(1);
    gc.laying_boundary = true;
    POS_VELOC(nb_max, 1, 1, 1, 0, 0, 0);
    EXPECT_EXIT(POS_VELOC(nb_max + 1, 0, 0, 0, 0, 0, 0), ::testing::ExitedWithCode(1),
                "nb_max.*20000");
    EXPECT_EXIT(SET_POINTERS(nb_max + 1, 1, 1, 1, 1), ::testing::ExitedWithCode(1), "nb_max");
    // fluid particles and model-2 boundaries are not limited by the table
    gc.laying_boundary = false;
    POS_VELOC(nb_max + 1, 2, 2, 2, 0, 0, 0);
    EXPECT_EQ(gp.xp[nb_max + 1], 2.0f);
    set_case(2);
    gc.laying_boundary = true;
    POS_VELOC(nb_max + 2, 3, 3, 3, 0, 0, 0);
    EXPECT_EQ(gp.xp[nb_max + 2], 3.0f);
}

TEST_F(StoreDeathTest, Model1WallsBeyondTheTableEndTheProgram) {
    set_case(1);
    gc.laying_boundary = true;
    // 101 x 101 per wall: the second wall passes 20000
    EXPECT_EXIT(
        {
            int n = 0;
            for (Wall w : {Front, Back}) lay_wall(w, n, 0, 100, 100, 100, 0.01f, 0, 0);
        },
        ::testing::ExitedWithCode(1), "nb_max");
}

}  // namespace
}  // namespace gwtest
