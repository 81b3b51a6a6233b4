// Water placement: lattice blocks, free particles, drops, hydrostatic
// density and pressure, and the boundary densities.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <tuple>

#include "common/rounding.h"
#include "common/run.h"
#include "fixture.h"

namespace gwtest {
namespace {

// Hydrostatic state at depth d from the inverted equation of state, in
// double: rho = rho0 (1 + rho0 g d / B)^(1/7), p = B((rho/rho0)^7 - 1) =
// rho0 g d.
double rho_at(double d) {
    const double B = gc.B;
    return 1000.0 * std::pow(1.0 + 1000.0 * 9.81 * d / B, 1.0 / 7.0);
}

struct Region {
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
};

class FluidTest : public GenTest {
protected:
    // Runs the fluid dialogue with `answers`, appending after `nn`.
    std::string fluid(const std::string& answers, float beta_deg = 0.0f) {
        Answers a(answers);
        return console([&] {
            FLUID_PARTICLES(nn, 10, 10, 10, d, d, d, gc.expont, gc.g, i_correct, r.xmin, r.xmax,
                            r.ymin, r.ymax, r.zmin, r.zmax, deg(beta_deg), 0.0f);
        });
    }
    // A block dialogue: one region, no pressure correction.
    static std::string block(const char* x, const char* y, const char* z) {
        return std::string("2\n0\n") + x + "\n" + y + "\n" + z + "\n0\n";
    }
    // Lattice indices of the particles first..nn.
    std::set<std::tuple<int, int, int>> cells(int first, float ox = 0, float oy = 0,
                                              float oz = 0) const {
        std::set<std::tuple<int, int, int>> s;
        for (int i = first; i <= nn; ++i)
            s.insert({fm::nint((gp.xp[i] - ox) / d), fm::nint((gp.yp[i] - oy) / d),
                      fm::nint((gp.zp[i] - oz) / d)});
        return s;
    }
    void expect_hydrostatic(int i, float zsurf, float vnorm) const {
        const double depth = zsurf - gp.zp[i];
        EXPECT_NEAR(gp.rhop[i], rho_at(depth), 2e-3) << "particle " << i;
        EXPECT_NEAR(gp.p[i], 1000.0 * 9.81 * depth, 0.2 + 1e-4 * std::fabs(gp.p[i]))
            << "particle " << i;
        EXPECT_NEAR(gp.pm[i], vnorm * gp.rhop[i] * 1e-3, 1e-6) << "particle " << i;
    }

    int nn = 0;
    int i_correct = -1;
    Region r;
    const float d = 0.1f;
};

TEST_F(FluidTest, HydrostaticDensityAndPressureFromDepth) {
    set_case(2);
    POS_VELOC(1, 0.0f, 0.0f, 0.1f, 0, 0, 0);
    PRESSURE(1, 0.5f, d, d, d, gc.expont, gc.g);
    // depth 0.4: rho0 g d / B = 7 * 0.4 / coef^2 = 0.028; 1000 * 1.028^(1/7)
    EXPECT_NEAR(gp.rhop[1], 1003.9528f, 2e-3);
    EXPECT_NEAR(gp.p[1], 3924.0f, 0.5f);  // rho0 g d
    EXPECT_NEAR(gp.pm[1], 1.0039528f, 1e-6);
    // at the surface: reference density, no pressure
    PRESSURE(1, 0.1f, d, d, d, gc.expont, gc.g);
    EXPECT_EQ(gp.rhop[1], 1000.0f);
    EXPECT_EQ(gp.p[1], 0.0f);
}

TEST_F(FluidTest, SimpleCubicBlockFillsTheLatticePoints) {
    set_case(2);
    nn = 40;  // after the boundary particles
    std::string out = fluid(block("0.1 0.5", "0.1 0.5", "0.1 0.5"));
    EXPECT_EQ(i_correct, 0);
    ASSERT_EQ(nn, 40 + 125);
    auto c = cells(41);
    EXPECT_EQ(c.size(), 125u);
    for (auto [i, j, k] : c) {
        EXPECT_TRUE(i >= 1 && i <= 5 && j >= 1 && j <= 5 && k >= 1 && k <= 5);
    }
    for (int i = 41; i <= nn; ++i) expect_hydrostatic(i, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(r.xmin, 0.1f);
    EXPECT_FLOAT_EQ(r.xmax, 0.5f);
    EXPECT_FLOAT_EQ(r.zmin, 0.1f);
    EXPECT_FLOAT_EQ(r.zmax, 0.5f);
    EXPECT_TRUE(fmtest::has_line(out, "Last Particle 165"));
    EXPECT_TRUE(fmtest::has_line(out, " Npnts x/y/z 5 5 5"));
    EXPECT_TRUE(fmtest::has_line(out, "Recalculated max and min X 0.5 0.1"));
}

TEST_F(FluidTest, BodyCentredBlockAddsTheCentreAfterEachCubicPoint) {
    set_case(2, 1.0f, 10.0f, 2);
    fluid(block("0.1 0.5", "0.1 0.5", "0.1 0.5"));
    // 125 corners and the 4 x 4 x 4 centres within 1.01 of the maxima
    ASSERT_EQ(nn, 125 + 64);
    EXPECT_NEAR(gp.xp[1], 0.1f, 1e-6);
    EXPECT_NEAR(gp.zp[1], 0.1f, 1e-6);
    EXPECT_NEAR(gp.xp[2], 0.15f, 1e-6);
    EXPECT_NEAR(gp.yp[2], 0.15f, 1e-6);
    EXPECT_NEAR(gp.zp[2], 0.15f, 1e-6);
    for (int i = 1; i <= nn; ++i) {
        ASSERT_LE(gp.zp[i], 0.5f + 1e-6);
        expect_hydrostatic(i, 0.5f, 0.5f);
    }
}

TEST_F(FluidTest, BlockAboveStillWaterLevelIsCutThere) {
    set_case(2, 0.32f);
    fluid(block("0.1 0.5", "0.1 0.5", "0.1 0.5"));
    EXPECT_FLOAT_EQ(r.zmax, 0.32f);
    ASSERT_EQ(nn, 5 * 5 * 3);  // levels 0.1, 0.2, 0.3
    for (int i = 1; i <= nn; ++i) expect_hydrostatic(i, 0.32f, 1.0f);
}

struct LowerCase {
    const char* name;
    int model, periodic_y;
    int count;
    float ymin, ymax, zmin;  // recalculated
    float zlow, ylow;        // lowest fluid level and first row
};
void PrintTo(const LowerCase& c, std::ostream* os) { *os << c.name; }
// Model 1 lowers YYmin and ZZmin and fills every column from the floor,
// refusing levels at or below 0.25 dz: a block typed Z 0.3..0.5 starts at
// 0.1; model 2 starts at the typed 0.3.
const LowerCase kLower[] = {
    {"model2", 2, 0, 5 * 5 * 3, 0.1f, 0.5f, 0.3f, 0.3f, 0.1f},
    {"model1", 1, 0, 5 * 5 * 5, 0.05f, 0.45f, 0.25f, 0.1f, 0.05f},
    {"model1_periodic", 1, 1, 5 * 5 * 5, 0.0f, 0.45f, 0.25f, 0.1f, 0.0f},
};

class FluidLowering : public FluidTest, public ::testing::WithParamInterface<LowerCase> {};

TEST_P(FluidLowering, BoundsAndLowestLevel) {
    const LowerCase& c = GetParam();
    set_case(c.model);
    gc.i_periodicOBs[2] = c.periodic_y;
    fluid(block("0.1 0.5", "0.1 0.5", "0.3 0.5"));
    EXPECT_EQ(nn, c.count);
    EXPECT_NEAR(r.ymin, c.ymin, 1e-6);
    EXPECT_NEAR(r.ymax, c.ymax, 1e-6);
    EXPECT_NEAR(r.zmin, c.zmin, 1e-6);
    float zlo = 1e9f, ylo = 1e9f, zhi = -1e9f;
    for (int i = 1; i <= nn; ++i) {
        zlo = std::min(zlo, gp.zp[i]);
        zhi = std::max(zhi, gp.zp[i]);
        ylo = std::min(ylo, gp.yp[i]);
    }
    EXPECT_NEAR(zlo, c.zlow, 1e-6);
    EXPECT_NEAR(zhi, 0.5f, 1e-6);
    EXPECT_NEAR(ylo, c.ylow, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Block, FluidLowering, ::testing::ValuesIn(kLower),
                         [](const auto& info) { return std::string(info.param.name); });

struct LowerXCase {
    const char* name;
    int lattice;
    const char* x;  // typed XMin, Xmax
    float xmin;     // recalculated, also the x of the first column
};
void PrintTo(const LowerXCase& c, std::ostream* os) { *os << c.name; }
// The lower x bound moves to the lattice, s = nint(XMin/dx) dx = 0.1 in
// every row, only when XMin + 0.99 q <= s <= XMin + q with
// q = 0.5 vnorm_mass dx (0.05 simple cubic, 0.025 body-centred).
const LowerXCase kLowerX[] = {
    {"sc_upper_end_included", 1, "0.05 0.3", 0.1f},  // window 0.0995..0.1
    {"sc_too_far", 1, "0.075 0.3", 0.075f},          // window 0.1245..0.125
    {"bcc_inside", 2, "0.0751 0.3", 0.1f},           // window 0.09985..0.1001
    {"bcc_too_near", 2, "0.05 0.3", 0.05f},          // window 0.07475..0.075
    {"bcc_short", 2, "0.07 0.3", 0.07f},             // window 0.09475..0.095
};

class FluidLowerX : public FluidTest, public ::testing::WithParamInterface<LowerXCase> {};

TEST_P(FluidLowerX, SnapsOnlyWithinTheWindow) {
    const LowerXCase& c = GetParam();
    set_case(2, 1.0f, 10.0f, c.lattice);
    fluid(block(c.x, "0.1 0.2", "0.1 0.2"));
    EXPECT_FLOAT_EQ(r.xmin, c.xmin);
    EXPECT_FLOAT_EQ(r.xmax, 0.3f);
    ASSERT_GT(nn, 0);
    EXPECT_FLOAT_EQ(gp.xp[1], c.xmin);
}

INSTANTIATE_TEST_SUITE_P(Block, FluidLowerX, ::testing::ValuesIn(kLowerX),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FluidTest, Model1FloorTestFollowsTheSlope) {
    set_case(1);
    // Block over a 20 deg slope: nothing at or below 1.01 zb + 0.25 dz.
    fluid(block("0.1 0.5", "0.1 0.5", "0.0 0.5"), 20.0f);
    ASSERT_GT(nn, 0);
    const float tanb = std::tan(deg(20.0f));
    for (int i = 1; i <= nn; ++i) {
        const float zb = (gp.xp[i] - 0.1f) * tanb;
        ASSERT_GT(gp.zp[i], 1.01f * zb + 0.025f - 1e-6f) << i;
        ASSERT_LT(gp.zp[i], 0.505f) << i;
    }
}

TEST_F(FluidTest, Model1ReferenceFloorIsKeptBetweenBlocks) {
    set_case(1);
    // A floor falling in y: the first column lowers the reference to its
    // last floor height, 5 dy tan(-10 deg).
    const float tant = std::tan(deg(-10.0f));
    {
        Answers a("0.1 0.5\n0.1 0.5\n0.1 0.5\n");
        console([&] {
            FILL_PART(nn, r.xmin, r.xmax, r.ymin, r.ymax, r.zmin, r.zmax, gc.g, d, d, d,
                      gc.expont, 0.0f, deg(-10.0f));
        });
    }
    EXPECT_NEAR(gobj.zref, 5 * 0.1f * tant, 1e-6);
    // A block reaching below every floor height leaves it as it was, and
    // its columns start there.
    const int first = nn + 1;
    {
        Answers a("0.1 0.5\n0.1 0.5\n-0.5 0.5\n");
        console([&] {
            FILL_PART(nn, r.xmin, r.xmax, r.ymin, r.ymax, r.zmin, r.zmax, gc.g, d, d, d,
                      gc.expont, 0.0f, deg(-10.0f));
        });
    }
    EXPECT_NEAR(gobj.zref, 5 * 0.1f * tant, 1e-6);
    ASSERT_GT(nn, first);
    // levels lie a whole number of spacings above the reference
    for (int i = first; i <= nn; ++i) {
        const double q = (gp.zp[i] - gobj.zref) / 0.1;
        ASSERT_NEAR(q, std::round(q), 1e-4) << i;
    }
}

TEST_F(FluidTest, PaddleKeepsWaterInFrontOfIt) {
    set_case(2);
    gobj.iopt_wavemaker = 1;
    gobj.i_paddleType = 1;
    gobj.X_PaddleCentre = 0.22f;  // refuses x <= 0.27
    fluid(block("0.1 0.5", "0.1 0.5", "0.1 0.5"));
    EXPECT_EQ(nn, 3 * 5 * 5);
    for (int i = 1; i <= nn; ++i) ASSERT_GT(gp.xp[i], 0.27f);
}

TEST_F(FluidTest, PistonFlapLineLeansWithDepth) {
    set_case(2);
    gobj.iopt_wavemaker = 1;
    gobj.i_paddleType = 2;
    gobj.X_PaddleCentre = 0.0f;
    gobj.paddle_SWL = 0.5f;
    gobj.flap_length = 0.5f;
    gobj.stroke = 0.4f;
    // xpad = (z + 0.5) 0.2: refuses x = 0.1 at z = 0.1, 0.2 and x = 0.1,
    // 0.2 at z = 0.3, 0.4, 0.5: 8 of 25 per row of y
    fluid(block("0.1 0.5", "0.1 0.5", "0.1 0.5"));
    EXPECT_EQ(nn, 17 * 5);
}

TEST_F(FluidTest, WedgeBlockIsLeftDry) {
    set_case(2);
    gobj.i_wedge = 1;
    gobj.block_top = 0.2f;
    gobj.block_xstart_point = 0.2f;
    gobj.block_xfinish_point = 0.3f;
    gobj.block_ystart_point = 0.2f;
    gobj.block_yfinish_point = 0.3f;
    fluid(block("0.1 0.5", "0.1 0.5", "0.1 0.5"));
    EXPECT_EQ(nn, 125 - 8);  // x, y in {0.2, 0.3}, z in {0.1, 0.2}
}

TEST_F(FluidTest, FreeParticlesTakeAnyPositionAtReferenceDensity) {
    set_case(2, 1.0f, 10.0f, 2);
    nn = 3;
    std::string out = fluid("1\n2\n5 -3 7\n0.5 0 -1\n0.2,0.2,0.2\n0 0 0\n");
    EXPECT_EQ(i_correct, 0);
    ASSERT_EQ(nn, 5);
    EXPECT_EQ(gp.xp[4], 5.0f);
    EXPECT_EQ(gp.yp[4], -3.0f);
    EXPECT_EQ(gp.zp[4], 7.0f);
    EXPECT_EQ(gp.up[4], 0.5f);
    EXPECT_EQ(gp.wp[4], -1.0f);
    for (int i = 4; i <= 5; ++i) {
        EXPECT_EQ(gp.rhop[i], 1000.0f);
        EXPECT_EQ(gp.p[i], 0.0f);
        EXPECT_NEAR(gp.pm[i], 0.5f * 1000.0f * 1e-3f, 1e-7);
    }
    EXPECT_TRUE(fmtest::has_line(out, "5.0 -3.0 7.0"));
}

struct DropCase {
    const char* name;
    int lattice;
    float radius;
    int count;
};
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }
// Cell centres (i + 0.5) 0.1 around (0.5, 0.5, 0.5): the nearest eight lie
// 0.05 sqrt(3) = 0.087 away, the next ones 0.166.
const DropCase kDrops[] = {
    {"below_half_spacing", 1, 0.04f, 0},
    {"eight_cells", 1, 0.1f, 8},
    {"eight_cells_bcc", 2, 0.1f, 16},
};

class Drops : public FluidTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(Drops, CellCentresInsideTheSphere) {
    const DropCase& c = GetParam();
    set_case(2, 1.0f, 10.0f, c.lattice);
    char answers[128];
    std::snprintf(answers, sizeof answers, "3\n0.5 0.5 0.5\n%g\n1 2 3\n", c.radius);
    std::string out = fluid(answers);
    EXPECT_EQ(nn, c.count);
    EXPECT_EQ(i_correct, 0);
    for (int i = 1; i <= nn; ++i) {
        EXPECT_EQ(gp.up[i], 1.0f);
        EXPECT_EQ(gp.wp[i], 3.0f);
        expect_hydrostatic(i, c.radius > 0.05f ? 0.6f : 0.5f, gc.vnorm_mass);
    }
    if (c.count > 0) {
        EXPECT_TRUE(fmtest::has_line(out, "Recalculated max and min Z 0.6 0.4"));
        EXPECT_NEAR(gp.xp[1], 0.45f, 1e-6);
        if (c.lattice == 2) {
            EXPECT_NEAR(gp.xp[2], 0.5f, 1e-6);  // the corner (ix+1) dx
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drop, Drops, ::testing::ValuesIn(kDrops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FluidTest, UnknownInitialConditionEndsTheProgram) {
    set_case(2);
    fmtest::ScratchDir dir("walls-icond");
    const std::string path = (dir / "console").string();
    EXPECT_EXIT(
        {
            Answers a("4\n");
            std::freopen(path.c_str(), "w", stdout);
            FLUID_PARTICLES(nn, 10, 10, 10, d, d, d, gc.expont, gc.g, i_correct, r.xmin, r.xmax,
                            r.ymin, r.ymax, r.zmin, r.zmax, 0.0f, 0.0f);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_TRUE(fmtest::has_line(fmtest::slurp(dir / "console"), "4 is not a valid I. Condition"));
}

// ------------------------------------------------- boundary densities

TEST_F(FluidTest, UniformBoundaryMassDependsOnTheModel) {
    for (int model : {1, 2}) {
        set_case(model);
        gc.nb = 3;
        gp.rhop[4] = 7.0f;  // a fluid particle stays as it is
        P_BOUNDARIES(d, d, d);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(gp.rhop[i], 1000.0f);
            EXPECT_EQ(gp.p[i], 0.0f);
            EXPECT_NEAR(gp.pm[i], model == 1 ? 1.0f : 0.5f, 1e-6) << "model " << model;
        }
        EXPECT_EQ(gp.rhop[4], 7.0f);
    }
}

TEST_F(FluidTest, CorrectedBoundariesSeeOnlyTheLastBlock) {
    for (int model : {1, 2}) {
        SCOPED_TRACE(model);
        reset_generator_state();
        set_case(model);
        // four boundary particles: beside the first block, inside the last
        // one at depth 0.4, outside both, just above the last one
        const P3 b[4] = {{0.2f, 0.3f, 0.2f}, {0.7f, 0.3f, 0.1f}, {0.95f, 0.3f, 0.1f},
                         {0.7f, 0.3f, 0.55f}};
        for (int i = 0; i < 4; ++i) POS_VELOC(i + 1, b[i].x, b[i].y, b[i].z, 0, 0, 0);
        gc.nb = nn = 4;
        fluid("2\n1\n0.1 0.3\n0.1 0.5\n0.1 0.5\n1\n0.6 0.8\n0.1 0.5\n0.1 0.5\n0\n");
        EXPECT_EQ(i_correct, 1);
        EXPECT_FLOAT_EQ(r.xmin, 0.6f);
        CORRECT_P_BOUNDARIES(gc.expont, gc.g, r.xmin, r.xmax, r.ymin, r.ymax, r.zmin, r.zmax, d,
                             d, d);
        const float half = model == 1 ? 1.0f : 0.5f;
        for (int i : {1, 3, 4}) {
            EXPECT_EQ(gp.rhop[i], 1000.0f) << i;
            EXPECT_EQ(gp.p[i], 0.0f) << i;
            EXPECT_NEAR(gp.pm[i], half, 1e-6) << i;
        }
        EXPECT_NEAR(gp.rhop[2], 1003.9528f, 2e-3);
        EXPECT_NEAR(gp.p[2], 3924.0f, 0.5f);
        EXPECT_NEAR(gp.pm[2], half * 1.0039528f, 1e-6);
    }
}

TEST_F(FluidTest, CorrectedBoundariesOnTheRegionFacesCount) {
    // Region x 0..0.5, y 0..0.4, z -0.05..0.3, bounds included.
    const struct {
        P3 at;
        double depth;  // below 0.3, or -1 outside the region
    } rows[] = {
        {{0.0f, 0.2f, 0.1f}, 0.2},    {{0.5f, 0.2f, 0.1f}, 0.2},   {{0.2f, 0.0f, 0.1f}, 0.2},
        {{0.2f, 0.4f, 0.1f}, 0.2},    {{0.2f, 0.2f, -0.05f}, 0.35}, {{-0.05f, 0.2f, 0.1f}, -1},
        {{0.2f, 0.45f, 0.1f}, -1},    {{0.2f, 0.2f, -0.1f}, -1},
    };
    for (int model : {1, 2}) {
        SCOPED_TRACE(model);
        set_case(model);
        const int n = static_cast<int>(sizeof rows / sizeof rows[0]);
        for (int i = 0; i < n; ++i) POS_VELOC(i + 1, rows[i].at.x, rows[i].at.y, rows[i].at.z, 0, 0, 0);
        gc.nb = n;
        CORRECT_P_BOUNDARIES(gc.expont, gc.g, 0.0f, 0.5f, 0.0f, 0.4f, -0.05f, 0.3f, d, d, d);
        const double half = model == 1 ? 1.0 : 0.5;
        for (int i = 1; i <= n; ++i) {
            const double depth = rows[i - 1].depth;
            const double rho = depth < 0 ? 1000.0 : rho_at(depth);
            EXPECT_NEAR(gp.rhop[i], rho, 2e-3) << i;
            EXPECT_NEAR(gp.p[i], depth < 0 ? 0.0 : 1000.0 * 9.81 * depth, 0.3) << i;
            EXPECT_NEAR(gp.pm[i], half * rho * 1e-3, 1e-6) << i;
        }
    }
}

}  // namespace
}  // namespace gwtest
