// Cell of a particle and the two cell lists.
#include <random>
#include <vector>

#include "core_fixture.h"

using namespace coretest;

namespace {

// The insertion rule written out literally: the particle goes to the end of
// its cell's run and everything after it moves up one slot.
struct RefList {
    std::vector<int> ibeg, iend, nc, ilist;
    explicit RefList(int nct) : ibeg(nct + 1, 1), iend(nct + 1, 0), nc(nct + 1, 0), ilist(1) {}
    void insert(int i, int ic) {
        const int nct = static_cast<int>(nc.size()) - 1;
        const int len = iend[nct];
        ++nc[ic];
        ++iend[ic];
        ilist.resize(len + 2);
        for (int s = len; s >= iend[ic]; --s) ilist[s + 1] = ilist[s];
        for (int c = ic + 1; c <= nct; ++c) {
            ++ibeg[c];
            ++iend[c];
        }
        ilist[iend[ic]] = i;
    }
    void divide(int first, int last) {
        for (int i = first; i <= last; ++i)
            if (pa.iflag[i]) insert(i, cell_of_3D(pa.xp[i], pa.yp[i], pa.zp[i]));
    }
};

void expect_list_equals(const RefList& ref, int k) {
    for (int c = 1; c <= gr.nct; ++c) {
        ASSERT_EQ(gr.nc[k][c], ref.nc[c]) << "cell " << c;
        ASSERT_EQ(gr.ibeg[k][c], ref.ibeg[c]) << "cell " << c;
        ASSERT_EQ(gr.iend[k][c], ref.iend[c]) << "cell " << c;
    }
    for (int s = 1; s <= ref.iend[gr.nct]; ++s) ASSERT_EQ(gr.ilist[k][s], ref.ilist[s]) << "slot " << s;
}

std::vector<int> slots(int k, int n) {
    return std::vector<int>(gr.ilist[k] + 1, gr.ilist[k] + 1 + n);
}
std::vector<int> ibegs(int k, int n) { return std::vector<int>(gr.ibeg[k] + 1, gr.ibeg[k] + 1 + n); }
std::vector<int> iends(int k, int n) { return std::vector<int>(gr.iend[k] + 1, gr.iend[k] + 1 + n); }

// h = 0.05: cells of side 0.1 in a row of four from x = 0.
void row_of_four() {
    fresh_case(0.05f);
    make_grid(0.0f, 0.0f, 0.0f, 4, 1, 1);
}

}  // namespace

TEST(CellOfParticle, FacesBelongToTheCellAboveAndOutsidersAreClamped) {
    fresh_case(0.05f);
    make_grid(0.0f, 0.0f, 0.0f, 3, 3, 3);
    EXPECT_EQ(cell_of_3D(0.1f, 0.05f, 0.05f), 2);
    EXPECT_EQ(cell_of_3D(0.0999f, 0.05f, 0.05f), 1);
    EXPECT_EQ(cell_of_3D(0.05f, 0.1f, 0.05f), 4);  // on a y face: next row
    EXPECT_EQ(cell_of_3D(0.05f, 0.05f, 0.2f), 19);  // on a z face: layer 3
    EXPECT_EQ(cell_of_3D(0.25f, 0.25f, 0.25f), 27);
    // outside the box: the nearest cell along each axis
    EXPECT_EQ(cell_of_3D(-0.5f, 0.05f, 0.05f), 1);
    EXPECT_EQ(cell_of_3D(0.05f, 0.05f, 0.45f), 19);
    EXPECT_EQ(cell_of_3D(0.35f, 0.35f, -0.2f), 9);
}

TEST(CellLists, InsertionExamples) {
    row_of_four();
    put(3, 0.05f, 0.05f, 0.05f);
    put(5, 0.15f, 0.05f, 0.05f);
    put(9, 0.17f, 0.05f, 0.05f);
    ini_divide_3D(2);
    divide_3D(3, 9, 2);  // 4, 6, 7, 8 inactive
    EXPECT_EQ(slots(2, 3), (std::vector<int>{3, 5, 9}));
    EXPECT_EQ(ibegs(2, 4), (std::vector<int>{1, 2, 4, 4}));
    EXPECT_EQ(iends(2, 4), (std::vector<int>{1, 3, 3, 3}));

    // one by one, a later particle in an earlier cell: 3 shifts up
    row_of_four();
    put(3, 0.15f, 0.05f, 0.05f);
    put(5, 0.05f, 0.05f, 0.05f);
    ini_divide_3D(1);
    divide_3D(3, 3, 1);
    divide_3D(5, 5, 1);
    EXPECT_EQ(slots(1, 2), (std::vector<int>{5, 3}));
    EXPECT_EQ(ibegs(1, 4), (std::vector<int>{1, 2, 3, 3}));
    EXPECT_EQ(iends(1, 4), (std::vector<int>{1, 2, 2, 2}));
    EXPECT_EQ(gr.nc[1][1], 1);
    EXPECT_EQ(gr.nc[1][3], 0);

    // an empty range changes nothing
    divide_3D(6, 5, 1);
    EXPECT_EQ(slots(1, 2), (std::vector<int>{5, 3}));
}

TEST(CellLists, InactiveParticlesAreInNoList) {
    row_of_four();
    for (int n = 1; n <= 4; ++n) put(n, 0.05f + 0.1f * (n - 1), 0.05f, 0.05f);
    pa.iflag[2] = 0;
    ini_divide_3D(2);
    divide_3D(1, 4, 2);
    EXPECT_EQ(gr.nc[2][2], 0);
    EXPECT_EQ(gr.iend[2][4], 3);
    EXPECT_EQ(slots(2, 3), (std::vector<int>{1, 3, 4}));
}

TEST(CellLists, RecoverThenReinsertPutsMovingAfterFixed) {
    row_of_four();
    for (int n = 1; n <= 13; ++n) put(n, 0.35f, 0.05f, 0.05f);  // cell 4
    put(10, 0.15f, 0.05f, 0.05f);
    put(12, 0.12f, 0.05f, 0.05f);
    put(11, 0.18f, 0.05f, 0.05f);
    pa.iflag[11] = 0;  // not there when the fixed list is built
    counts(12, 13, 13);
    ini_divide_3D(1);
    divide_3D(1, cp.nbf, 1);
    keep_list_3D();
    pa.iflag[11] = 1;
    for (int pass = 0; pass < 2; ++pass) {
        recover_list_3D();
        divide_3D(11, 11, 1);
        divide_3D(13, 13, 1);
        ASSERT_EQ(gr.nc[1][2], 3);
        EXPECT_EQ(slots(1, 3), (std::vector<int>{10, 12, 11})) << "pass " << pass;
        EXPECT_EQ(gr.iend[1][4], 13);
        EXPECT_EQ(gr.ilist[1][13], 13);
    }
}

TEST(CellLists, KeepWithoutFixedParticlesCopiesNoSlot) {
    row_of_four();
    counts(0, 0, 0);
    gr.ilist_s[1] = 77;
    ini_divide_3D(1);
    keep_list_3D();
    EXPECT_EQ(gr.ilist_s[1], 77);
    recover_list_3D();
    EXPECT_EQ(gr.iend[1][4], 0);
}

TEST(CellLists, EqualToTheInsertionRuleOnRandomClouds) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> ux(-0.05f, 0.55f), uy(-0.05f, 0.45f), uz(-0.05f, 0.35f);
    for (int trial = 0; trial < 20; ++trial) {
        fresh_case(0.05f);
        make_grid(0.0f, 0.0f, 0.0f, 5, 4, 3);
        const int n = 400;
        for (int i = 1; i <= n; ++i) {
            put(i, ux(rng), uy(rng), uz(rng));
            if (rng() % 7 == 0) pa.iflag[i] = 0;
            if (rng() % 13 == 0) pa.xp[i] = 0.1f * (rng() % 5);  // on a face
        }
        RefList ref(gr.nct);
        ini_divide_3D(2);
        // several appends to one list, in increasing particle ranges
        int first = 1;
        while (first <= n) {
            const int last = std::min(n, first + static_cast<int>(rng() % 120));
            divide_3D(first, last, 2);
            ref.divide(first, last);
            first = last + 1;
        }
        expect_list_equals(ref, 2);
        // and a list restored and extended as in a step with moving objects
        counts(150, 250, n);
        RefList ref1(gr.nct);
        ini_divide_3D(1);
        divide_3D(1, cp.nbf, 1);
        ref1.divide(1, cp.nbf);
        keep_list_3D();
        divide_3D(cp.nbfp1, cp.nb, 1);
        recover_list_3D();
        divide_3D(cp.nbfp1, cp.nb, 1);
        ref1.divide(cp.nbfp1, cp.nb);
        expect_list_equals(ref1, 1);
    }
}

TEST(CellLists, BoundaryListStaysValidWhenTheGridGrowsUpward) {
    fresh_case(0.05f);
    make_grid(0.0f, 0.0f, 0.0f, 2, 2, 2);
    for (int n = 1; n <= 8; ++n) put(n, 0.05f + 0.1f * (n % 2), 0.05f + 0.1f * ((n / 2) % 2), 0.05f);
    put(9, 0.05f, 0.05f, 0.15f);  // moving, layer 2
    counts(8, 10, 10);
    put(10, 0.15f, 0.15f, 0.35f);  // moving, above the initial grid
    ini_divide_3D(1);
    divide_3D(1, cp.nbf, 1);
    keep_list_3D();
    recover_list_3D();
    divide_3D(cp.nbfp1, cp.nb, 1);
    EXPECT_EQ(gr.nc[1][8], 1);  // 10 clamped into the top layer

    // the grid grows by two layers: the limits check zeroes the new counts
    gr.ncz = 4;
    gr.nct = 16;
    for (int ic = 9; ic <= 16; ++ic) {
        gr.nc[1][ic] = 0;
        gr.ibeg[1][ic] = 999;  // whatever was there
        gr.iend[1][ic] = -5;
    }
    recover_list_3D();
    for (int ic = 9; ic <= 16; ++ic) {
        EXPECT_EQ(gr.nc[1][ic], 0);
        EXPECT_EQ(gr.ibeg[1][ic], 9);
        EXPECT_EQ(gr.iend[1][ic], 8);
    }
    divide_3D(cp.nbfp1, cp.nb, 1);
    EXPECT_EQ(gr.iend[1][16], 10);
    EXPECT_EQ(gr.nc[1][5], 1);
    EXPECT_EQ(gr.ilist[1][gr.ibeg[1][5]], 9);
    EXPECT_EQ(gr.nc[1][16], 1);  // column 2, row 2, layer 4
    EXPECT_EQ(gr.ilist[1][10], 10);
    for (int ic = 1; ic < 16; ++ic) EXPECT_EQ(gr.ibeg[1][ic + 1], gr.iend[1][ic] + 1);
}
