// Boundary normals of the repulsive-force model and the file NORMALS.init.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "common/fixedformat.h"
#include "common/run.h"
#include "fixture.h"

namespace gwtest {
namespace {

// Shared setup for the normals tests. The order is fixed: set_case, then laying particles and
// pointers, then gc.nb and set_domain, and calc last, since it works on the global stores filled
// before it.
class NormalsTest : public GenTest {
protected:
    // The five model-1 walls of the 1 x 1 x 1 box with spacing 0.1, each
    // 121 particles: front, back, left, right, bottom.
    void lay_box() {
        set_case(1);
        console([&] {
            BOUNDARIES_FRONT(nn, 0, 10, 10, 10, d, d, d, 0.0f, 0.0f);
            BOUNDARIES_BACK(nn, 0, 10, 10, 10, d, d, d, 0.0f, 0.0f);
            BOUNDARIES_LEFT(nn, 0, 10, 10, 10, d, d, d, 0.0f, 0.0f);
            BOUNDARIES_RIGHT(nn, 0, 10, 10, 10, d, d, d, 0.0f, 0.0f);
            BOUNDARIES_BOTTOM(nn, 0, 10, 10, 10, d, d, d, 0.0f, 0.0f);
        });
        // nn has run through all five builders to 5 x 121 = 605. The counts are set here by hand
        // because NORMALS_CALC_3D takes its number of boundary particles from gc.nb, not from an
        // argument.
        gc.nb = gc.nbf = nn;
        set_domain(1.0f, 1.0f, 1.0f);
    }
    // The lower corner is the origin. The spacing and dom_h, both 0.1, matter to the periodic
    // wrap: the period is extent plus one spacing, and the threshold is a multiple of dom_h.
    void set_domain(float lx, float ly, float lz) {
        gb.dom_dx = gb.dom_dy = gb.dom_dz = d;
        gb.dom_xmin = gb.dom_ymin = gb.dom_zmin = 0.0f;
        gb.dom_xmax = lx;
        gb.dom_ymax = ly;
        gb.dom_zmax = lz;
        gb.dom_h = 0.1f;
    }
    std::string calc() {
        return console([] { NORMALS_CALC_3D(); });
    }
    // GoogleTest builds a new fixture object for each test, so numbering restarts at particle 1.
    int nn = 0;
    const float d = 0.1f;
};

TEST_F(NormalsTest, EveryWallOfTheBoxGetsItsInwardNormal) {
    lay_box();
    std::string out = calc();
    EXPECT_EQ(split_lines(out), (std::vector<std::string>{"", "NORMALS calculated", ""}));
    // Same order as the calls in lay_box, so wall w owns particles 121 w + 1 to 121 (w + 1); the
    // bottom, w = 4, has 485 to 605.
    const P3 inward[5] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}};
    for (int w = 0; w < 5; ++w) {
        for (int i = w * 121 + 1; i <= (w + 1) * 121; ++i) {
            ASSERT_NEAR(gb.xn[i], inward[w].x, 1e-6) << "wall " << w << " particle " << i;
            ASSERT_NEAR(gb.yn[i], inward[w].y, 1e-6) << "wall " << w << " particle " << i;
            ASSERT_NEAR(gb.zn[i], inward[w].z, 1e-6) << "wall " << w << " particle " << i;
            // both tangents in the wall plane, unit length, one spacing to
            // each neighbour (mirrored at the edges)
            const float t1 = gb.xt1[i] * inward[w].x + gb.yt1[i] * inward[w].y + gb.zt1[i] * inward[w].z;
            ASSERT_NEAR(t1, 0.0f, 1e-6);
            ASSERT_NEAR(std::hypot(gb.xt1[i], gb.yt1[i], gb.zt1[i]), 1.0f, 1e-6);
            ASSERT_NEAR(std::hypot(gb.xt2[i], gb.yt2[i], gb.zt2[i]), 1.0f, 1e-6);
            for (float dist : {gb.dist1m[i], gb.dist1p[i], gb.dist2m[i], gb.dist2p[i]})
                ASSERT_NEAR(dist, 0.1f, 1e-6) << i;
            // Exact comparison: the stored base position is the particle's own coordinate, with no
            // arithmetic in between.
            ASSERT_EQ(gb.xb0[i], gp.xp[i]);
            ASSERT_EQ(gb.zb0[i], gp.zp[i]);
        }
    }
}

TEST_F(NormalsTest, EdgeParticleMirrorsItsOnlyNeighbour) {
    lay_box();
    calc();
    // back wall, first particle: column 3 (previous x column) is itself
    const int n = 122;
    // Particle 122 stands at x = 0, so the step towards -x leaves the wall and the column holds
    // the particle itself. This is asserted first because the mirrored distance below depends on
    // it.
    ASSERT_EQ(gb.iBP_Pointer_Info[n][3], n);
    EXPECT_EQ(gb.dist1m[n], gb.dist1p[n]);
    EXPECT_NEAR(gb.xt1[n], 1.0f, 1e-6);  // t1 = 2 (P(col 4) - P), along +x
    // front wall, first particle: column 4 is itself, t1 runs towards -x
    ASSERT_EQ(gb.iBP_Pointer_Info[1][4], 1);
    EXPECT_EQ(gb.dist1m[1], gb.dist1p[1]);
    // t1 runs from the column 3 neighbour to the column 4 one. On the front wall column 3 lies at
    // +x, hence -x here; with t2 along +z, t1 x t2 gives the inward +y.
    EXPECT_NEAR(gb.xt1[1], -1.0f, 1e-6);
}

TEST_F(NormalsTest, ZeroPointersDefaultToNeighboursWithinTheBoundary) {
    set_case(1);
    for (int i = 1; i <= 3; ++i) POS_VELOC(i, 0.1f * i, 0.0f, 0.0f, 0, 0, 0);
    POS_VELOC(4, 1e6f, -1e6f, 1e6f, 0, 0, 0);  // a fluid particle, never a neighbour
    // Particle 4 lies beyond nb, so the default next neighbour of particle 3 stops at 3. Taking 4
    // instead would blow up dist1p.
    gc.nb = 3;
    set_domain(1.0f, 1.0f, 1.0f);
    calc();
    // Row 0 is empty because particles count from 1. Each row lists columns 3 to 6 as previous,
    // next, previous, next, clamped to 1..nb: particle 1 gets 1, 2 and particle 3 gets 2, 3.
    const int want[4][4] = {{}, {1, 2, 1, 2}, {1, 3, 1, 3}, {2, 3, 2, 3}};
    for (int i = 1; i <= 3; ++i) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(gb.iBP_Pointer_Info[i][c + 3], want[i][c]) << i;
        EXPECT_NEAR(gb.xt1[i], 1.0f, 1e-6) << i;
        EXPECT_NEAR(gb.dist1m[i], 0.1f, 1e-6) << i;
        // Parallel tangents have a zero cross product, and scaling that to unit length divides
        // zero by zero, giving NaN.
        EXPECT_NEAR(gb.dist1p[i], 0.1f, 1e-6) << i;
        // both pairs alike: the tangents coincide and the normal is undefined
        EXPECT_TRUE(std::isnan(gb.xn[i])) << i;
    }
}

// d is b - a per axis and want is d after wrapping. flags is indexed 1 to 3 for x, y and z; slot 0
// is not read.
struct PeriodicCase {
    const char* name;
    int flags[4];
    float d[3], a[3], b[3];
    float want[3];
};
void PrintTo(const PeriodicCase& c, std::ostream* os) { *os << c.name; }
// Domain 0..1 in every direction, spacing 0.1, h = 0.1: period 1.1, and
// only differences beyond 6h = 0.6 are wrapped.
const PeriodicCase kPeriodic[] = {
    {"no_flags", {0, 0, 0, 0}, {0.95f, -0.95f, 0.9f}, {0, 0.95f, 0}, {0.95f, 0, 0.9f},
     {0.95f, -0.95f, 0.9f}},
    {"y_ahead", {0, 0, 1, 0}, {0.95f, 0.95f, 0.0f}, {0, 0, 0}, {0.95f, 0.95f, 0}, {0.95f, -0.15f, 0.0f}},
    {"y_behind", {0, 0, 1, 0}, {0.0f, -0.95f, 0.0f}, {0, 0.95f, 0}, {0, 0, 0}, {0.0f, 0.15f, 0.0f}},
    {"y_near", {0, 0, 1, 0}, {0.0f, 0.5f, 0.0f}, {0, 0, 0}, {0, 0.5f, 0}, {0.0f, 0.5f, 0.0f}},
    {"x_and_z", {0, 1, 0, 1}, {1.0f, 1.0f, -1.0f}, {0, 0, 1.0f}, {1.0f, 1.0f, 0}, {-0.1f, 1.0f, 0.1f}},
};

// WithParamInterface is used instead of TestWithParam because NormalsTest already derives from
// ::testing::Test, and a second such base would be ambiguous.
class Periodicity : public NormalsTest, public ::testing::WithParamInterface<PeriodicCase> {};

TEST_P(Periodicity, NearestImage) {
    const PeriodicCase& c = GetParam();
    set_domain(1.0f, 1.0f, 1.0f);
    for (int k = 1; k <= 3; ++k) gc.i_periodicOBs[k] = c.flags[k];
    float dx = c.d[0], dy = c.d[1], dz = c.d[2];
    // The differences are changed in place. In y_ahead, dy = 0.95 exceeds 0.6 and becomes 0.95 -
    // 1.1 = -0.15, while dx = 0.95 stays because its flag is 0.
    PERIODICITYCHECK(dx, dy, dz, c.a[0], c.b[0], c.a[1], c.b[1], c.a[2], c.b[2]);
    EXPECT_NEAR(dx, c.want[0], 1e-6);
    EXPECT_NEAR(dy, c.want[1], 1e-6);
    EXPECT_NEAR(dz, c.want[2], 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Normals, Periodicity, ::testing::ValuesIn(kPeriodic),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NormalsTest, NeighbourAcrossThePeriodicBoundaryIsOneSpacingAway) {
    set_case(1);
    gc.i_periodicOBs[2] = 1;
    set_domain(1.0f, 1.0f, 1.0f);
    // a floor row along y with the first particle's y neighbour behind it
    // taken from the far side of the period
    POS_VELOC(1, 0.0f, 0.0f, 0.0f, 0, 0, 0);
    POS_VELOC(2, 0.1f, 0.0f, 0.0f, 0, 0, 0);
    POS_VELOC(3, 0.0f, 0.1f, 0.0f, 0, 0, 0);
    POS_VELOC(4, 0.0f, 1.0f, 0.0f, 0, 0, 0);
    // Columns 3 to 6 become 1, 2, 4, 3: no previous x neighbour, particle 2 next in x, particle 4
    // behind in y and particle 3 ahead.
    SET_POINTERS(1, 1, 2, 4, 3);
    gc.nb = 1;
    calc();
    // Particle 4 is 1.0 away in y, beyond 0.6, so it wraps to 1.0 - 1.1 = -0.1. Unwrapped, t2
    // would run from y = 1.0 to 0.1 and turn both yt2 and zn negative.
    EXPECT_NEAR(gb.dist2m[1], 0.1f, 1e-6);
    EXPECT_NEAR(gb.dist2p[1], 0.1f, 1e-6);
    EXPECT_NEAR(gb.yt2[1], 1.0f, 1e-6);
    EXPECT_NEAR(gb.zn[1], 1.0f, 1e-6);
}

TEST_F(NormalsTest, FileHasOneFixedLayoutLinePerBoundaryParticle) {
    lay_box();
    calc();
    fmtest::ScratchDir dir("walls-normals");
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // The writer takes no path and writes to the working directory. The old directory is restored
    // before the output is checked, so a failed check there cannot leave later tests in the
    // scratch directory.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    std::string out = console([] { NORMALS_FILEWRITE_3D(); });
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_EQ(split_lines(out), (std::vector<std::string>{"", "NORMALS.init file written", ""}));

    auto lines = fmtest::lines_of(dir / "NORMALS.init");
    ASSERT_EQ(static_cast<int>(lines.size()), gc.nb);
    for (int i = 1; i <= gc.nb; ++i) {
        const std::string& l = lines[i - 1];
        ASSERT_EQ(l.size(), 246u) << "line " << i;
        float v[12];
        for (int f = 0; f < 12; ++f) {
            // Nine reals of 16 characters plus a blank fill 0 to 152, six integers of 6 plus a
            // blank fill 153 to 194, and three more reals follow from 195: 153 + 42 + 51 = 246.
            const int at = f < 9 ? 17 * f : 195 + 17 * (f - 9);
            ASSERT_EQ(l[at + 16], ' ') << "line " << i << " field " << f;
            ASSERT_TRUE(fm::parse_field(l.data() + at, 16, v[f])) << "line " << i;
            ASSERT_EQ(l.substr(at + 12, 1), "E") << "line " << i;
        }
        const float want[12] = {gb.xn[i],  gb.yn[i],  gb.zn[i],  gb.xt1[i], gb.yt1[i], gb.zt1[i],
                                gb.xt2[i], gb.yt2[i], gb.zt2[i], gp.xp[i],  gp.yp[i],  gp.zp[i]};
        for (int f = 0; f < 12; ++f) ASSERT_NEAR(v[f], want[f], 1e-7) << "line " << i;
        for (int c = 1; c <= 6; ++c) {
            const std::string field = l.substr(153 + 7 * (c - 1), 6);
            ASSERT_EQ(l[153 + 7 * (c - 1) + 6], ' ');
            char want_int[8];
            std::snprintf(want_int, sizeof want_int, "%6d", gb.iBP_Pointer_Info[i][c]);
            ASSERT_EQ(field, want_int) << "line " << i;
        }
        ASSERT_EQ(gb.iBP_Pointer_Info[i][1], i);
        ASSERT_EQ(gb.iBP_Pointer_Info[i][2], 0);
    }
    // a bottom particle: zn = 1 in the third field, position in the last
    const std::string& b = lines[4 * 121 + 5];  // particle 490 at (0, 0.5, 0)
    // Particle 490 is the sixth of the bottom wall, so i = 0 and j = 5, giving y = 0.5. Offset 34
    // is the third real, 212 the y position.
    EXPECT_EQ(b.substr(34, 16), "  0.10000000E+01");
    EXPECT_EQ(b.substr(153, 14), "   490      0 ");
    EXPECT_EQ(b.substr(212, 16), "  0.50000000E+00");
    EXPECT_EQ(b.substr(0, 17), "  0.00000000E+00 ");
}

using NormalsDeathTest = NormalsTest;

TEST_F(NormalsDeathTest, MoreBoundaryParticlesThanTheTableHoldsEndsTheProgram) {
    set_case(1);
    gc.nb = nb_max + 1;
    // EXPECT_EXIT runs the call in a child process and matches its stderr. No particles are laid,
    // since the count alone must trigger the exit.
    EXPECT_EXIT(NORMALS_CALC_3D(), ::testing::ExitedWithCode(1), "nb_max");
}

}  // namespace
}  // namespace gwtest
