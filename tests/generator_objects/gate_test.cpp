// Gate: two staggered layers, their order, the index rounding and the
// gate-file blocks.
#include <gtest/gtest.h>

#include "harness.h"

namespace objtest {
namespace {

constexpr float d = 0.1f;

// x, y extents, z extents, velocity, start time.
std::string gate_answers(const std::string& y, const std::string& z) {
    return "0.5\n" + y + "\n" + z + "\n0.0, 0.0, 1.5\n0.25\n";
}

TEST(Gate, TwentyThreeParticlesInLayerOrder) {
    Builder b(2);
    int nn = 10;
    const std::string out =
        b.run(gate_answers("0 0.4", "0 0.2"), [&] { gen::GATE(nn, d, d, d, 0.0f, 0.0f); });
    // 5 columns of 3 first-layer particles; 4 columns of 2 shifted partners.
    EXPECT_EQ(nn, 33);
    EXPECT_EQ(gobj.gate_start, 11);
    EXPECT_EQ(gobj.gate_end, 33);
    EXPECT_TRUE(fmtest::has_line(out, "4 0 2 0"));
    EXPECT_TRUE(fmtest::has_line(out, "Begining of gate at 11"));
    EXPECT_TRUE(fmtest::has_line(out, "End of gate at 33"));
    // Column j = 0: (k=0), partner, (k=1), partner, (k=2) without partner.
    expect_at(11, 0.5f, 0.0f, 0.0f);
    expect_at(12, 0.55f, 0.05f, 0.05f);
    expect_at(13, 0.5f, 0.0f, 0.1f);
    expect_at(14, 0.55f, 0.05f, 0.15f);
    expect_at(15, 0.5f, 0.0f, 0.2f);
    expect_at(16, 0.5f, 0.1f, 0.0f);
    // The last column j = 4 has no partners.
    expect_at(31, 0.5f, 0.4f, 0.0f);
    expect_at(32, 0.5f, 0.4f, 0.1f);
    expect_at(33, 0.5f, 0.4f, 0.2f);
    int second = 0;
    for (int i = 11; i <= 33; ++i) {
        EXPECT_EQ(gp.up[i], 0.0f);
        EXPECT_EQ(gp.wp[i], 0.0f);
        if (gp.xp[i] > 0.52f) ++second;
    }
    EXPECT_EQ(second, 8);
    // Its block: first, last, velocity, start time.
    const auto f = b.file("gate");
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0], "11");
    EXPECT_EQ(f[1], "33");
    std::istringstream v(f[2]);
    float vx, vy, vz;
    v >> vx >> vy >> vz;
    EXPECT_EQ(vx, 0.0f);
    EXPECT_EQ(vy, 0.0f);
    EXPECT_EQ(vz, 1.5f);
    EXPECT_EQ(num(f[3]), 0.25);
}

// Index bounds round the quotient to the nearest integer, halves away from
// zero; the line shows M_finish, M_start, L_finish, L_start.
TEST(Gate, IndexRounding) {
    struct Case {
        const char* y;
        const char* z;
        const char* line;
    } cases[] = {
        {"0 1.245", "0 0.5", "2 0 1 0"},     // 2.49 -> 2
        {"0 1.25", "0 0.5", "3 0 1 0"},      // 2.5 -> 3
        {"-0.25 0.5", "-0.25 0.5", "1 -1 1 -1"},  // -0.5 -> -1
        {"0.7 0.2", "0 0.5", "0 1 1 0"},     // end below start
    };
    for (const Case& c : cases) {
        Builder b(2);
        int nn = 0;
        const std::string out = b.run(gate_answers(c.y, c.z),
                                      [&] { gen::GATE(nn, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f); });
        EXPECT_TRUE(fmtest::has_line(out, c.line)) << c.y << " / " << c.z << "\n" << out;
    }
}

TEST(Gate, EmptyRangeRecordsEndBelowStart) {
    Builder b(2);
    int nn = 7;
    b.run(gate_answers("0.7 0.2", "0 0.5"), [&] { gen::GATE(nn, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f); });
    EXPECT_EQ(nn, 7);
    const auto f = b.file("gate");
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0], "8");
    EXPECT_EQ(f[1], "7");
}

TEST(Gate, ThreeGatesAppendThreeBlocks) {
    Builder b(2);
    std::fputs("1\n", gobj.f_gate);  // the domain builder's first answer
    int nn = 0;
    for (int g = 0; g < 3; ++g)
        b.run(gate_answers("0 0.1", "0 0.1"), [&] { gen::GATE(nn, d, d, d, 0.0f, 0.0f); });
    // Each gate: 2x2 first layer and one partner.
    EXPECT_EQ(nn, 15);
    const auto f = b.file("gate");
    ASSERT_EQ(f.size(), 13u);
    EXPECT_EQ(f[0], "1");
    EXPECT_EQ(f[1], "1");
    EXPECT_EQ(f[2], "5");
    EXPECT_EQ(f[5], "6");
    EXPECT_EQ(f[10], "15");
}

// A gate has no neighbour records: under the repulsive-force model it says so.
TEST(Gate, WarnsOnlyUnderRepulsiveForceModel) {
    for (int bc : {1, 2}) {
        Builder b(bc);
        int nn = 0;
        const std::string out =
            b.run(gate_answers("0 0.1", "0 0.1"), [&] { gen::GATE(nn, d, d, d, 0.0f, 0.0f); });
        EXPECT_EQ(out.find("has no wall normals") != std::string::npos, bc == 1) << out;
        EXPECT_EQ(nn, 5);
    }
}

}  // namespace
}  // namespace objtest
