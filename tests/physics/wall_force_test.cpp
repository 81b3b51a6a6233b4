// The conservative wall force (Monaghan & Kajtar 2009): central and
// repulsive, zero beyond the support, and free of work around any closed
// path, so that a water particle cannot gain energy from the wall.
#include <gtest/gtest.h>

#include <cmath>

#include "solver/extensions.h"

namespace {

using sol::ExtensionConstants;

constexpr float h = 0.02f;

ExtensionConstants constants() {
    ExtensionConstants c{};
    c.kajtar = true;
    c.kaj_K = 0.25f * 9.81f * 0.2f;
    c.one_over_h = 1.0f / h;
    return c;
}

sol::WallForce at(double x, double z, float ma = 8e-3f, float mb = 4e-3f) {
    return sol::kajtar_wall_force(float(x), 0.0f, float(z), float(x * x + z * z), ma, mb,
                                  constants());
}

TEST(KajtarWallForce, CentralRepulsiveAndZeroBeyondTheSupport) {
    const sol::WallForce f = at(0.6 * h, 0.8 * h);  // r = h, q = 1
    EXPECT_GT(f.fx, 0.0f);
    EXPECT_NEAR(f.fz / f.fx, 0.8 / 0.6, 1e-5);
    EXPECT_FLOAT_EQ(f.fy, 0.0f);
    // K w(1) / r * 2 m_b / (m_a + m_b), w(1) = 3 (1/2)^4
    const double mag = 0.25 * 9.81 * 0.2 * 3.0 / 16.0 / h * (2.0 * 4e-3 / 12e-3);
    EXPECT_NEAR(std::hypot(f.fx, f.fz), mag, 1e-5 * mag);
    const sol::WallForce g = at(2.0 * h, 0.0);
    EXPECT_EQ(g.fx, 0.0f);
}

// Work of the force along a closed path that passes near the wall particle
// and far from it (midpoint rule on many short segments): it vanishes up to
// the quadrature error, while the work of its outward leg alone does not.
TEST(KajtarWallForce, NoWorkAroundAClosedPath) {
    const double pts[][2] = {{0.3 * h, -0.5 * h}, {1.8 * h, -0.5 * h}, {1.8 * h, 1.2 * h},
                             {0.3 * h, 1.2 * h}, {0.3 * h, -0.5 * h}};
    double work = 0.0, outward = 0.0;
    for (int s = 0; s < 4; ++s) {
        const int n = 20000;
        for (int k = 0; k < n; ++k) {
            const double t = (k + 0.5) / n;
            const double x = pts[s][0] + t * (pts[s + 1][0] - pts[s][0]);
            const double z = pts[s][1] + t * (pts[s + 1][1] - pts[s][1]);
            const sol::WallForce f = at(x, z);
            const double w = (f.fx * (pts[s + 1][0] - pts[s][0]) + f.fz * (pts[s + 1][1] - pts[s][1])) / n;
            work += w;
            if (s == 0) outward += w;
        }
    }
    EXPECT_GT(outward, 0.0);
    EXPECT_LT(std::fabs(work), 1e-4 * outward);
}

}  // namespace
