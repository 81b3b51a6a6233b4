// Object builders laid directly from their answers, without a dialogue.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

using namespace objtest;

TEST(Laying, GateFromItsAnswers) {
    // Spacing 0.1, y and z from 0 to 0.2: a 3 x 3 layer at x = 0.5 and the
    // 2 x 2 staggered points (j + 0.5, k + 0.5) that stay within the extents.
    fresh_state(2);
    gen::GateAnswers a{};
    a.XGate = 0.5f;
    a.YYmax = 0.2f;
    a.ZZmax = 0.2f;
    a.Vx = 1.0f;
    a.tgate = 0.25f;
    a.M_start = 0, a.M_finish = 2, a.L_start = 0, a.L_finish = 2;
    int nn = 7;
    gen::lay_gate(nn, a, 0.1f, 0.1f, 0.1f);
    EXPECT_EQ(gobj.gate_start, 8);
    EXPECT_EQ(nn, 7 + 9 + 4);
    EXPECT_EQ(gobj.gate_end, nn);
    int second = 0;
    for (int i = 8; i <= nn; ++i) {
        const Pos p = pos(i);
        if (p.x == 0.55f) ++second;
        else EXPECT_EQ(p.x, 0.5f) << i;
        EXPECT_LE(p.y, 0.2f + 1e-7f);
        EXPECT_LE(p.z, 0.2f + 1e-7f);
    }
    EXPECT_EQ(second, 4);
    EXPECT_EQ(gobj.Vx, 1.0f);
    EXPECT_EQ(gobj.tgate, 0.25f);
}

TEST(Laying, PistonRowsRecordTheirNeighboursInsideThePaddle) {
    // Model 1, a 3-wide, 2-high piston: rows along y, upward; every pointer
    // names a particle of the paddle and the edges stand in for themselves.
    fresh_state(1);
    gobj.i_paddleType = 1;
    gobj.X_PaddleCentre = 0.3f;
    gen::WavemakerAnswers a{};
    a.M_start = 0, a.M_finish = 2, a.L_start = 0, a.L_finish = 1;
    int nn = 0;
    gen::lay_wavemaker(nn, a, 0.1f, 0.1f, 0.1f);
    ASSERT_EQ(nn, 6);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(pos(i).x, 0.3f);
        for (int c = 3; c <= 6; ++c) {
            EXPECT_GE(gb.iBP_Pointer_Info[i][c], 1) << i << " " << c;
            EXPECT_LE(gb.iBP_Pointer_Info[i][c], 6) << i << " " << c;
        }
    }
    // Particle 2 (middle of the bottom row): y neighbours 1 and 3, above it 5.
    EXPECT_EQ(gb.iBP_Pointer_Info[2][5], 1);
    EXPECT_EQ(gb.iBP_Pointer_Info[2][6], 3);
    EXPECT_EQ(gb.iBP_Pointer_Info[2][3], 5);
    EXPECT_EQ(gb.iBP_Pointer_Info[2][4], 2);
}

}  // namespace
