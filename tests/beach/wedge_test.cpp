// The sliding wedge on the beach: its placement from the still water depth,
// the companions of the dynamic-boundary model, the files it writes, and
// outward normals on its four faces under the repulsive-force model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/fixedformat.h"
#include "harness.h"

namespace {

using namespace beachtest;
using fmtest::has_line;
using fmtest::lines_of;
using fmtest::ScratchDir;

// A flume 4 x 2 x 1 whose slope has the gradient 0.5, flat for 1 m, with
// still water 0.5 deep: the shoreline is at x = 1.25 + 0.5/0.5 = 2.25.
BeachAnswers wedge_case(const std::string& wedge_answers) {
    BeachAnswers a;
    a.dims = "4 2 1";
    a.spacing = "0.25 0.1 0.05";
    a.vlx1 = "1.0";
    a.beta = "26.5650511771";  // atan(0.5)
    a.wedge = "1";
    a.wedge_answers = wedge_answers;
    return a;
}

float printed(const std::string& out, const std::string& label) {
    std::istringstream s(out);
    std::string l;
    while (std::getline(s, l))
        if (l.rfind(label, 0) == 0) return std::stof(l.substr(label.size()));
    ADD_FAILURE() << "no line " << label;
    return NAN;
}

TEST(WedgePlacement, VerticalFaceStandsWhereTheSlopeStarts) {
    ScratchDir d("wedge-placement");
    set_case(2, 1, 0.5f);
    // top 0.1 below the still water level, 0.8 x 0.4 x 0.4
    const std::string out = run_beach(d.path(), wedge_case("-0.1\n2.65\n0.8 0.4 0.4"));

    EXPECT_NEAR(gobj.bslope, 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(gobj.x_beach_start, 1.25f);
    EXPECT_NEAR(printed(out, "shoreline_position"), 2.25f, 1e-5);
    EXPECT_NEAR(gobj.block_top, 0.4f, 1e-6);
    EXPECT_NEAR(gobj.block_xstart_point, 1.25f, 1e-5);
    EXPECT_NEAR(gobj.block_xfinish_point, 2.05f, 1e-5);
    EXPECT_NEAR(printed(out, "block_zstart_point"), 0.0f, 1e-5);
    // centred in y on the tank's middle: ny = 20, dy = 0.1, width 0.4
    EXPECT_NEAR(gobj.block_ystart_point, 0.8f, 1e-6);
    EXPECT_NEAR(gobj.block_yfinish_point, 1.2f, 1e-6);
    EXPECT_FLOAT_EQ(printed(out, "dxW"), 0.25f);  // the domain's lattice under model 2

    // Tsunami_Landslide.txt: the answer, then the gradient.
    const auto t = lines_of(d / "Tsunami_Landslide.txt");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], "1");
    EXPECT_NEAR(std::stof(t[1]), 0.5f, 1e-6);

    // Every wedge particle is a moving boundary particle (no paddle, no gate).
    const int n = gc.nb - gc.nbf;
    ASSERT_GT(n, 0);
    EXPECT_TRUE(has_line(out, "no. of Wedge particles: " + std::to_string(n))) << out;

    // Model 2: each face point is followed by its companion, half a step up
    // in x and z and half a step in y, outward on the low-y face.
    ASSERT_EQ(n % 2, 0);
    for (int i = gc.nbf + 1; i < gc.nb; i += 2) {
        const float ysign = gp.yp[i] == gobj.block_ystart_point ? -1.0f : 1.0f;
        EXPECT_NEAR(gp.xp[i + 1] - gp.xp[i], 0.125f, 1e-5) << i;
        EXPECT_NEAR(gp.yp[i + 1] - gp.yp[i], ysign * 0.05f, 1e-5) << i;
        EXPECT_NEAR(gp.zp[i + 1] - gp.zp[i], 0.025f, 1e-5) << i;
        EXPECT_EQ(gp.up[i], 0.0f);
    }
    // Both side faces and the top are there.
    EXPECT_FALSE(select(gc.nbf + 1, gc.nb, [](int i) {
                     return gp.yp[i] == gobj.block_ystart_point;
                 }).empty());
    EXPECT_FALSE(select(gc.nbf + 1, gc.nb, [](int i) {
                     return gp.yp[i] == gobj.block_yfinish_point;
                 }).empty());

    // The initial positions, three 18-character fields per particle.
    const auto p = lines_of(d / "Benchmark_4_initialPositions.dat");
    ASSERT_EQ(static_cast<int>(p.size()), n);
    for (int k = 0; k < n; ++k) {
        ASSERT_EQ(p[k].size(), 54u) << k;
        float x, y, z;
        ASSERT_TRUE(fm::parse_field(p[k].c_str(), 18, x));
        ASSERT_TRUE(fm::parse_field(p[k].c_str() + 18, 18, y));
        ASSERT_TRUE(fm::parse_field(p[k].c_str() + 36, 18, z));
        const int i = gc.nbf + 1 + k;
        EXPECT_EQ(x, gp.xp[i]);
        EXPECT_EQ(y, gp.yp[i]);
        EXPECT_EQ(z, gp.zp[i]);
    }
}

TEST(WedgePlacement, NoWaterInsideTheBlock) {
    ScratchDir d("wedge-water");
    set_case(1, 1, 0.5f);
    BeachAnswers a = wedge_case("-0.1\n2.65\n0.8 0.4 0.4\n0.05 0.05 0.05");
    a.spacing = "0.05 0.05 0.05";
    a.dims = "3 2 0.7";
    a.inclined = "1";
    a.inclined_block = "1.05 2.9\n0 2\n0 0.5";  // from the slope start
    run_beach(d.path(), a);
    ASSERT_GT(gc.np, gc.nb);
    int inside = 0;
    for (int i = gc.nb + 1; i <= gc.np; ++i) {
        const float x = gp.xp[i], y = gp.yp[i], z = gp.zp[i];
        if (x > gobj.block_xstart_point && x < gobj.block_xfinish_point &&
            y > gobj.block_ystart_point && y < gobj.block_yfinish_point && z < gobj.block_top)
            ++inside;
    }
    EXPECT_EQ(inside, 0);
}

// Under model 1 the normals computed from the wedge's neighbour pointers
// point out of the block on all four faces: -y and +y on the side faces,
// -x on the vertical face, +z on the top. With dxW = 0.04 the slope rises
// 0.4 of a level per column, so the thin end of the block (top 0.38, level
// kT = 8) has two one-point columns side by side.
TEST(WedgeNormals, PointOutOfTheBlockOnAllFourFaces) {
    ScratchDir d("wedge-normals");
    set_case(1, 1, 0.5f);
    const std::string out =
        run_beach(d.path(), wedge_case("-0.12\n2.65\n0.76 0.38 0.35\n0.04 0.05 0.05"));
    ASSERT_GT(gc.nb, gc.nbf) << out;
    EXPECT_FLOAT_EQ(printed(out, "dxW"), 0.04f);
    const float ys = gobj.block_ystart_point, yf = gobj.block_yfinish_point;

    // Pointers stay on the wedge.
    for (int i = gc.nbf + 1; i <= gc.nb; ++i)
        for (int c = 3; c <= 6; ++c) {
            EXPECT_GT(gen::gb.iBP_Pointer_Info[i][c], gc.nbf) << i << " col " << c;
            EXPECT_LE(gen::gb.iBP_Pointer_Info[i][c], gc.nb) << i << " col " << c;
        }

    run_captured(d.path(), "", [] {
        gen::gb.dom_dx = gc.dx;
        gen::gb.dom_dy = gc.dy;
        gen::gb.dom_dz = gc.dz;
        gen::gb.dom_xmax = gc.vlx;
        gen::gb.dom_ymax = gc.vly;
        gen::gb.dom_zmax = gc.vlz;
        gen::gb.dom_h = 0.1f;
        gen::NORMALS_CALC_3D();
    });

    float xv = 1e9f, ztop = -1e9f;
    for (int i = gc.nbf + 1; i <= gc.nb; ++i) {
        if (gp.yp[i] != ys && gp.yp[i] != yf) xv = std::min(xv, gp.xp[i]);
        ztop = std::max(ztop, gp.zp[i]);
    }
    struct Face {
        const char* name;
        float nx, ny, nz;
        int count = 0;
    } faces[4] = {{"low-y side", 0, -1, 0}, {"high-y side", 0, 1, 0},
                  {"vertical", -1, 0, 0}, {"top", 0, 0, 1}};
    auto near = [](int i, const Face& f) {
        return std::fabs(gen::gb.xn[i] - f.nx) < 1e-5f && std::fabs(gen::gb.yn[i] - f.ny) < 1e-5f &&
               std::fabs(gen::gb.zn[i] - f.nz) < 1e-5f;
    };
    for (int i = gc.nbf + 1; i <= gc.nb; ++i) {
        const float x = gp.xp[i], y = gp.yp[i], z = gp.zp[i];
        int f;
        if (y == ys)
            f = 0;
        else if (y == yf)
            f = 1;
        else if (x == xv && z < ztop)
            f = 2;
        else if (z == ztop && x > xv)
            f = 3;
        else {  // the shared edge of the vertical face and the top
            EXPECT_TRUE(near(i, faces[2]) || near(i, faces[3])) << i;
            continue;
        }
        ++faces[f].count;
        EXPECT_TRUE(near(i, faces[f])) << faces[f].name << " particle " << i << " at (" << x
                                        << ", " << y << ", " << z << ") has normal ("
                                        << gen::gb.xn[i] << ", " << gen::gb.yn[i] << ", "
                                        << gen::gb.zn[i] << ")";
    }
    for (const Face& f : faces) EXPECT_GT(f.count, 0) << f.name;
}

// Model 1 on a lattice of its own, dxW = 0.2, dyW = 0.1, dzW = 0.1, in a
// flume 1 wide (ny = 10): block top 0.38, vertical face at x = 1.35, block
// 1.35..1.85 in x and 0.35..0.65 in y, so iS = 7, iE = 9, jS = 4, jE = 7,
// kS = 1, kT = 4, and the slope gives kbot = 1, 2, 3 in columns 7, 8, 9
// (from trunc((0.2 i - 1.25) 0.5 / 0.1) + 1). The side faces hold 4 + 3 + 2
// points, the vertical face 4 x 4, the top 4 x 4 (columns 7 to 10): 50 in
// all, numbered r = 1..50 after the fixed boundary.
TEST(WedgePointers, NumberingOfTheFourFaces) {
    ScratchDir d("wedge-pointers");
    set_case(1, 1, 0.5f);
    BeachAnswers a = wedge_case("-0.12\n2.65\n0.5 0.33 0.3\n0.2 0.1 0.1");
    a.dims = "4 1 1";
    const std::string out = run_beach(d.path(), a);
    ASSERT_EQ(gc.nb - gc.nbf, 50) << out;
    EXPECT_TRUE(has_line(out, "no. of Wedge particles: 50"));

    // The report: labels in order, each with its value; N1 = 1.0/0.25.
    const struct {
        const char* label;
        float value;
    } report[] = {{"N1 ", 4.0f},
                  {"N1*dx ", 1.0f},
                  {"x_beach_start ", 1.25f},
                  {"bslope ", 0.5f},
                  {"h_SWL  ", 0.5f},
                  {"shoreline_position", 2.25f},
                  {"block_top", 0.38f},
                  {"block_xstart_point ", 1.35f},
                  {"block_xfinish_point", 1.85f},
                  {"block_ystart_point", 0.35f},
                  {"block_yfinish_point", 0.65f},
                  {"block_zstart_point", 0.05f},
                  {"dxW", 0.2f},
                  {"dyW", 0.1f},
                  {"dzW", 0.1f}};
    const auto l = lines_of(d / "console.txt");
    const auto head = std::find(l.begin(), l.end(), "-- Generating Sliding Wedge --");
    ASSERT_NE(head, l.end());
    ASSERT_GT(head - l.begin(), 0);
    EXPECT_EQ(*(head - 1), "");
    ASSERT_GT(l.end() - head, 16);
    for (int k = 0; k < 15; ++k) {
        const std::string& line = *(head + 1 + k);
        const std::string label = report[k].label;
        ASSERT_EQ(line.compare(0, label.size(), label), 0) << line;
        EXPECT_NEAR(std::stof(line.substr(label.size())), report[k].value, 2e-6) << line;
    }
    EXPECT_EQ(*(head + 16), "");

    // The first wedge particle, (7 dxW, block_ystart_point, dzW), in the
    // three 18-character fields of single-precision values.
    const auto p = lines_of(d / "Benchmark_4_initialPositions.dat");
    ASSERT_EQ(p.size(), 50u);
    EXPECT_EQ(p[0], "  0.1399999976E+01  0.3499999940E+00  0.1000000015E+00");
    struct Row {
        int r;
        float x, y, z;
        int c3, c4, c5, c6;  // relative to nbf
    } rows[] = {
        // low-y side, column 7 (h = 3, s = 1): ahead in x is column 8
        {1, 1.4f, 0.35f, 0.1f, 1, 5, 1, 2},
        {2, 1.4f, 0.35f, 0.2f, 2, 5, 1, 3},
        {4, 1.4f, 0.35f, 0.4f, 4, 7, 3, 4},
        // column 8 (h = 2, s = 1)
        {5, 1.6f, 0.35f, 0.2f, 2, 8, 5, 6},
        {6, 1.6f, 0.35f, 0.3f, 3, 8, 5, 7},
        // column 9 = iE (h = 1)
        {8, 1.8f, 0.35f, 0.3f, 6, 8, 8, 9},
        {9, 1.8f, 0.35f, 0.4f, 7, 9, 8, 9},
        // high-y side: the x pointers exchanged
        {10, 1.4f, 0.65f, 0.1f, 14, 10, 10, 11},
        {15, 1.6f, 0.65f, 0.3f, 17, 12, 14, 16},
        {18, 1.8f, 0.65f, 0.4f, 18, 16, 17, 18},
        // vertical face at x = 1.4, rows j = 4..7 of levels 1..4 (h = 3)
        {19, 1.4f, 0.4f, 0.1f, 23, 19, 19, 20},
        {22, 1.4f, 0.4f, 0.4f, 26, 22, 21, 22},
        {27, 1.4f, 0.6f, 0.1f, 31, 23, 27, 28},
        {34, 1.4f, 0.7f, 0.4f, 34, 30, 33, 34},
        // top at z = 0.4, columns 7..10 of rows 4..7 (w = 3)
        {35, 1.4f, 0.4f, 0.4f, 35, 39, 35, 36},
        {40, 1.6f, 0.5f, 0.4f, 36, 44, 39, 41},
        {50, 2.0f, 0.7f, 0.4f, 46, 50, 49, 50},
    };
    for (const Row& w : rows) {
        const int i = gc.nbf + w.r;
        EXPECT_NEAR(gp.xp[i], w.x, 1e-5) << w.r;
        EXPECT_NEAR(gp.yp[i], w.y, 1e-5) << w.r;
        EXPECT_NEAR(gp.zp[i], w.z, 1e-5) << w.r;
        const int* c = gen::gb.iBP_Pointer_Info[i];
        EXPECT_EQ(c[3] - gc.nbf, w.c3) << w.r;
        EXPECT_EQ(c[4] - gc.nbf, w.c4) << w.r;
        EXPECT_EQ(c[5] - gc.nbf, w.c5) << w.r;
        EXPECT_EQ(c[6] - gc.nbf, w.c6) << w.r;
    }
}

// A falling beach (tan(beta) = -0.5) still places the block: the shoreline
// is at 0.5/(-0.5) + 1.25 = 0.25 and the vertical face at
// 0.25 - (0.4 + 0.1)/(-0.5) = 1.25, on the bed; nothing is refused.
TEST(WedgePlacement, FallingBeachIsLaidAsAsked) {
    ScratchDir d("wedge-falling");
    set_case(2, 1, 0.5f);
    BeachAnswers a = wedge_case("-0.1\n2.65\n0.8 0.4 0.4");
    a.beta = "-26.5650511771";
    const std::string out = run_beach(d.path(), a);
    EXPECT_NEAR(gobj.bslope, -0.5f, 1e-6);
    EXPECT_NEAR(printed(out, "shoreline_position"), 0.25f, 1e-5);
    EXPECT_NEAR(gobj.block_xstart_point, 1.25f, 1e-5);
    EXPECT_NEAR(gobj.block_top, 0.4f, 1e-6);
    EXPECT_GT(gc.nb, gc.nbf);
    EXPECT_TRUE(has_line(out, "no. of Wedge particles: " + std::to_string(gc.nb - gc.nbf)));
    EXPECT_TRUE(has_line(out, "No of Particles " + std::to_string(gc.np)));
}

}  // namespace
