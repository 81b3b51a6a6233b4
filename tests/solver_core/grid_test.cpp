// Container box, grid box and dimensions at case loading.
#include <string>

#include "core_fixture.h"

using namespace coretest;

namespace {

// A floor of boundary particles over [0, lx] x [0, ly] at z = 0 and one
// fluid particle at (fx, fy, fz); h = 0.05 (cell side 0.1).
std::string floor_case(float lx, float ly, float fx, float fy, float fz, bool yper = false) {
    // Resets the whole solver state and captures stdout itself, so it must come before the
    // settings below and before the second capture: gtest allows one stdout capture at a time.
    fresh_case(0.05f);
    cp.i_periodicOBs[2] = yper ? 1 : 0;
    cp.vly = ly + 0.02f;
    int n = 0;
    // Quarter steps put the outer floor particles exactly on 0 and on lx or ly, which the exact
    // box checks rely on. The floor takes numbers 1 to 25 and the fluid particle 26, so counts(25,
    // 25, 26) makes the whole floor fixed boundary.
    for (int a = 0; a <= 4; ++a)
        for (int b = 0; b <= 4; ++b) put(++n, lx * a / 4, ly * b / 4, 0.0f);
    put(++n, fx, fy, fz);
    counts(n - 1, n - 1, n);
    testing::internal::CaptureStdout();
    grid_setup_3D();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(GridSetup, BoxesDimensionsAndOffsets) {
    const std::string out = floor_case(1.0f, 0.5f, 0.5f, 0.25f, 0.6f);
    EXPECT_EQ(cp.xmin_container, 0.0f);
    EXPECT_EQ(cp.xmax_container, 1.0f);
    EXPECT_EQ(cp.ymax_container, 0.5f);
    EXPECT_EQ(cp.zmin_container, 0.0f);
    // Margin of a tenth of h, 0.005, around the particle extents. It is computed in float because
    // the limits are compared for exact equality.
    const float d = 0.1f * 0.05f;
    EXPECT_EQ(gr.xmin, -d);
    EXPECT_EQ(gr.xmax, 1.0f + d);
    EXPECT_EQ(gr.ymax, 0.5f + d);
    EXPECT_EQ(gr.zmax, 0.6f + d);  // the fluid widens the grid box
    EXPECT_EQ(gr.zmax0, gr.zmax);
    EXPECT_EQ(cp.xout, 2.0f * gr.xmax);
    // (1.01)/0.1 -> 10 + 1; (0.51)/0.1 -> 5 + 1; (0.61)/0.1 -> 6 + 1
    EXPECT_EQ(gr.ncx, 11);
    EXPECT_EQ(gr.ncy, 6);
    EXPECT_EQ(gr.ncz, 7);
    EXPECT_EQ(gr.nsheet, 66);
    EXPECT_EQ(gr.nct, 462);
    EXPECT_EQ(gr.nct0, 462);
    const int ncx = 11, ns = 66;
    // The offsets are 1-based, so slot 0 is a filler that the loop skips. With 11 columns and 66
    // cells per layer, slot 5 is 66 + 11 = 77, one row and one layer up, and slot 11 is 11 - 66 =
    // -55, one row up and one layer down.
    const int want[20] = {0,          ncx - 1,      ncx + 1,      ns - 1,          ns + 1,
                          ns + ncx,   ns + ncx - 1, ns + ncx + 1, ns - ncx,        ns - ncx - 1,
                          ns - ncx + 1, ncx - ns,   ncx - ns - 1, ncx - ns + 1,    ncx - 2 * ns,
                          ncx - 2 * ns - 1, ncx - 2 * ns + 1, ncx, ncx - 1,        ncx + 1};
    for (int e = 1; e <= 19; ++e) EXPECT_EQ(gr.ncell_offsets[e], want[e]) << "offset " << e;
    EXPECT_EQ(out.rfind("\nxmin_container, xmax_container = 0.0 1.0\n"
                        "ymin_container, ymax_container = 0.0 0.5\nzmin_container = 0.0\n\n",
                        0),
              0u)
        << out;
    EXPECT_NE(out.find("\nncx/y/z    = 11 6 7\nnct= 462 nsheet= 66\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Corrected ncy"), std::string::npos);
}

TEST(GridSetup, PeriodicInYCorrectsTheRowsAndDropsTheMargin) {
    // Fluid at z = 0.3 gives trunc(0.31/0.1) + 1 = 4 layers, enough to pass the periodic size
    // check that the last test triggers.
    const std::string out = floor_case(1.0f, 0.5f, 0.5f, 0.25f, 0.3f, true);
    EXPECT_EQ(cp.ymax_container, 0.52f);  // vly
    EXPECT_EQ(gr.ymax, 0.5f);             // boundary maximum, no margin
    // min(trunc(0.505/0.1) + 1, trunc((0.52 + 0.005)/0.1)) = min(6, 5)
    EXPECT_EQ(gr.ncy, 5);
    EXPECT_NE(out.find("Corrected ncy for Y-Periodicity\n"), std::string::npos) << out;
}

// The paddle limit, 0.3 - 1.5 * 0.4 = -0.3, replaces the one from the particles, which start at x
// = 0.
TEST(GridSetup, FlapPaddleSetsTheLowerXLimit) {
    fresh_case(0.05f);
    mo.iopt_wavemaker = 1;
    mo.i_paddleType = 2;
    mo.X_PaddleCentre = 0.3f;
    mo.stroke = 0.4f;
    put(1, 0, 0, 0);
    put(2, 1, 1, 1);
    put(3, 0.5f, 0.5f, 0.5f);
    counts(2, 2, 3);
    testing::internal::CaptureStdout();
    grid_setup_3D();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gr.xmin, 0.3f - 1.5f * 0.4f);
}

using GridDeath = testing::Test;

// EXPECT_EXIT runs its statement in a child process, so the set-up stands inside the macro and
// leaves this process's state alone. The second case has about 10/2e-6 = 5 million cells along x,
// also too many in total, yet the message for the single axis must come first.
TEST(GridDeath, RefusesAGridOverTheCellCapacity) {
    // 10 x 10 x 10 m at cell side 0.02: 500^3 cells
    EXPECT_EXIT(fresh_case(0.01f); put(1, 0, 0, 0); put(2, 10, 10, 10); counts(2, 2, 2);
                grid_setup_3D(),
                testing::ExitedWithCode(1), "cell grid needs .* cells, more than the capacity of 300000");
    // one axis alone beyond the capacity
    EXPECT_EXIT(fresh_case(1e-6f); put(1, 0, 0, 0); put(2, 10, 0, 0); counts(2, 2, 2);
                grid_setup_3D(),
                testing::ExitedWithCode(1), "cell grid is too large along x");
}

// The second case has enough rows but only trunc(0.06/0.1) + 1 = 1 layer, so the periodic check
// must look at z as well as y.
TEST(GridDeath, RefusesAPeriodicGridWithTooFewCells) {
    // ly = 0.15: at most two rows in y
    EXPECT_EXIT(floor_case(1.0f, 0.15f, 0.5f, 0.05f, 0.3f, true), testing::ExitedWithCode(1),
                "periodic in y needs at least 3 rows");
    // one cell in z: floor and fluid within one layer
    EXPECT_EXIT(floor_case(1.0f, 0.5f, 0.5f, 0.25f, 0.05f, true), testing::ExitedWithCode(1),
                "ncx, ncy, ncz = 11, 5, 1");
}
