// Boundary normals, tangents and neighbour distances from positions.
#include <cmath>

#include "core_fixture.h"

using namespace coretest;

namespace {

// A 5 x 5 patch of boundary particles p(a, b) = o + a*s1*u + b*s2*w, numbered
// 1..25, with neighbours along u (c3, c4) and along w (c5, c6); missing
// neighbours at the patch edges are the particle itself.
struct Vec {
    float x, y, z;
};
// Each call starts from a reset state, so nothing carries over between patches. u and w are meant
// as unit vectors, so that s1 and s2 are the spacings the distances are compared with.
void patch(Vec o, Vec u, Vec w, float s1, float s2) {
    reset_solver_state();
    // a runs fastest: the centre (2, 2) is 1 + 2 + 10 = 13, with 12 and 14 along u and 8 and 18
    // along w.
    auto num = [](int a, int b) { return 1 + a + 5 * b; };
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b) {
            const int n = num(a, b);
            put(n, o.x + a * s1 * u.x + b * s2 * w.x, o.y + a * s1 * u.y + b * s2 * w.y,
                o.z + a * s1 * u.z + b * s2 * w.z);
            int* c = bg.iBP_Pointer_Info[n];
            // A particle naming itself as neighbour is how an edge is marked; a zero offset would
            // otherwise give no direction and no distance.
            c[3] = a > 0 ? num(a - 1, b) : n;
            c[4] = a < 4 ? num(a + 1, b) : n;
            c[5] = b > 0 ? num(a, b - 1) : n;
            c[6] = b < 4 ? num(a, b + 1) : n;
        }
    counts(25, 25, 25);
    // Both ends of the range are included, and it must come after the loop because a particle's
    // result depends on neighbours placed later than itself.
    updateNormals_3D(1, 25);
}

void expect_vec(float x, float y, float z, double ex, double ey, double ez, const char* what) {
    EXPECT_NEAR(x, ex, 1e-6) << what;
    EXPECT_NEAR(y, ey, 1e-6) << what;
    EXPECT_NEAR(z, ez, 1e-6) << what;
}

}  // namespace

TEST(NormalUpdate, FlatBottom) {
    patch({0.1f, 0.2f, 0.0f}, {1, 0, 0}, {0, 1, 0}, 0.02f, 0.03f);
    const int n = 13;  // centre
    expect_vec(bg.xn[n], bg.yn[n], bg.zn[n], 0, 0, 1, "normal");
    expect_vec(bg.xt1[n], bg.yt1[n], bg.zt1[n], 1, 0, 0, "t1");
    expect_vec(bg.xt2[n], bg.yt2[n], bg.zt2[n], 0, 1, 0, "t2");
    EXPECT_NEAR(bg.dist1m[n], 0.02f, 1e-7f);
    EXPECT_NEAR(bg.dist1p[n], 0.02f, 1e-7f);
    EXPECT_NEAR(bg.dist2m[n], 0.03f, 1e-7f);
    EXPECT_NEAR(bg.dist2p[n], 0.03f, 1e-7f);
}

TEST(NormalUpdate, EdgeParticlesMirrorTheirMissingNeighbour) {
    patch({0.0f, 0.0f, 0.0f}, {1, 0, 0}, {0, 1, 0}, 0.02f, 0.03f);
    // The four corners miss a neighbour in both directions; 3 = (2, 0) misses only the one along
    // -w and 11 = (0, 2) only the one along -u.
    for (int n : {1, 5, 21, 25, 3, 11}) {
        expect_vec(bg.xn[n], bg.yn[n], bg.zn[n], 0, 0, 1, "normal");
        EXPECT_FLOAT_EQ(bg.dist1m[n], bg.dist1p[n]) << n;
        EXPECT_FLOAT_EQ(bg.dist2m[n], bg.dist2p[n]) << n;
        EXPECT_NEAR(bg.dist1p[n], 0.02f, 1e-7f) << n;
    }
}

TEST(NormalUpdate, TiltedFlapAndRigidTranslation) {
    for (double deg : {0.0, 20.0, -35.0}) {
        const double t = deg * 3.14159265358979 / 180;
        const Vec u = {float(std::sin(t)), 0, float(std::cos(t))};  // up the flap
        patch({0.5f, 0.1f, 0.05f}, u, {0, 1, 0}, 0.02f, 0.02f);
        for (int n : {7, 13, 19, 1, 25}) {
            // n = t1 x t2 = u x y
            expect_vec(bg.xn[n], bg.yn[n], bg.zn[n], -std::cos(t), 0, std::sin(t), "normal");
            expect_vec(bg.xt1[n], bg.yt1[n], bg.zt1[n], std::sin(t), 0, std::cos(t), "t1");
        }
        // Kept from before the shift, since the second update overwrites them in place.
        const float xn = bg.xn[13], zn = bg.zn[13], d1 = bg.dist1m[13];
        for (int n = 1; n <= 25; ++n) {
            // The shifts are exact binary fractions, but the shifted positions still round in
            // float, hence the tolerance in place of equality below.
            pa.xp[n] += 0.125f;
            pa.zp[n] -= 0.0625f;
        }
        updateNormals_3D(1, 25);
        EXPECT_NEAR(bg.xn[13], xn, 1e-6f);
        EXPECT_NEAR(bg.zn[13], zn, 1e-6f);
        EXPECT_NEAR(bg.dist1m[13], d1, 1e-6f);
    }
}

TEST(NormalUpdate, NeighbourNumbersThatNameNoParticleCountAsMissing) {
    patch({0.0f, 0.0f, 0.0f}, {1, 0, 0}, {0, 1, 0}, 0.02f, 0.02f);
    // Replaces 12 (towards -u) by zero and 18 (towards +w) by a number far above the 25 particles;
    // 14 and 8 stay valid, and the missing distances must come out as theirs, 0.02.
    bg.iBP_Pointer_Info[13][3] = 0;
    bg.iBP_Pointer_Info[13][6] = 999999;
    // Only the centre is recomputed, from its altered neighbour numbers.
    updateNormals_3D(13, 13);
    expect_vec(bg.xn[13], bg.yn[13], bg.zn[13], 0, 0, 1, "normal");
    EXPECT_NEAR(bg.dist1m[13], 0.02f, 1e-7f);
    EXPECT_NEAR(bg.dist2p[13], 0.02f, 1e-7f);
}
