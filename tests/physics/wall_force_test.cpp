// The conservative wall forces: that of Monaghan & Kajtar (2009), central
// and repulsive, zero beyond the support, and free of work around any
// closed path, so that a water particle cannot gain energy from the wall;
// the Lennard-Jones force of Monaghan (1994) along a wall normal, zero from
// the gap the case files leave; and the refusal of each under the other
// boundary model.
#include <gtest/gtest.h>

#include <cmath>

#include "common/fault.h"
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

// D [(r0/y)^12 - (r0/y)^4] / y * P, with r0 the gap along the normal: one
// spacing off x and z walls, half a spacing off y walls.
TEST(LennardJonesWallForce, ValuesAndRange) {
    ExtensionConstants c{};
    c.lj = true;
    c.lj_D = 5.0f * 9.81f * 0.2f;
    c.lj_dx = 0.02f, c.lj_dy = 0.01f, c.lj_dz = 0.025f;
    const double D = c.lj_D;
    struct Case {
        float y, P, xn, yn, zn;
        double expected;
    } cases[] = {
        {0.0125f, 1.0f, 0.0f, 0.0f, 1.0f, D * (4096.0 - 16.0) / 0.0125},  // floor, y = r0/2
        {0.0125f, 0.25f, 0.0f, 0.0f, 1.0f, 0.25 * D * (4096.0 - 16.0) / 0.0125},
        {0.01f, 1.0f, 1.0f, 0.0f, 0.0f, D * (4096.0 - 16.0) / 0.01},  // x wall
        {0.005f, 1.0f, 0.0f, -1.0f, 0.0f, D * (4096.0 - 16.0) / 0.005},  // y wall, r0 = dy/2
        {0.0199f, 1.0f, 1.0f, 0.0f, 0.0f, D * (std::pow(0.02 / 0.0199, 12) - std::pow(0.02 / 0.0199, 4)) / 0.0199},
        {0.02f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0},   // at r0: nothing
        {0.012f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0},  // beyond half a spacing of a y wall
        {0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0},    // on the plane or behind it
        {-0.005f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0},
    };
    for (const Case& k : cases) {
        const double f = sol::lennard_jones_wall(k.y, k.P, k.xn, k.yn, k.zn, c);
        EXPECT_NEAR(f, k.expected, 2e-5 * std::fabs(k.expected)) << "y = " << k.y << " n = (" << k.xn
                                                                  << ", " << k.yn << ", " << k.zn << ")";
    }
    // a wall tilted by 30 degrees in x-z: r0 = |n_x| dx + |n_z| dz
    const float xn = 0.5f, zn = 0.8660254f;
    const float r0 = 0.5f * 0.02f + 0.8660254f * 0.025f;
    EXPECT_GT(sol::lennard_jones_wall(0.999f * r0, 1.0f, xn, 0.0f, zn, c), 0.0f);
    EXPECT_EQ(sol::lennard_jones_wall(1.001f * r0, 1.0f, xn, 0.0f, zn, c), 0.0f);
}

// Each wall force belongs to one boundary model; the other is refused at
// loading with the settings file, its line and the key. The velocity
// correction's key replaces the case's factor.
TEST(WallForceSettings, RefusedUnderTheOtherModel) {
    struct Case {
        const char* text;
        int kind;
        const char* message;  // empty: accepted
    } cases[] = {
        {"wall_force = kajtar\n", 1,
         "SETTINGS: line 1: key \"wall_force\": kajtar needs dynamic boundary particles (i_BC_kind = 2 "
         "in INDAT); this case has i_BC_kind = 1"},
        {"# a comment\n\nwall_force = lennard_jones\n", 2,
         "SETTINGS: line 3: key \"wall_force\": lennard_jones needs the repulsive-force model "
         "(i_BC_kind = 1 in INDAT); this case has i_BC_kind = 2"},
        {"wall_force = semi_analytical\n", 2,
         "SETTINGS: line 1: key \"wall_force\": semi_analytical needs the repulsive-force model "
         "(i_BC_kind = 1 in INDAT); this case has i_BC_kind = 2"},
        {"wall_force = kajtar\n", 2, ""},
        {"wall_force = lennard_jones\n", 1, ""},
        {"wall_force = semi_analytical\n", 1, ""},
        {"wall_force = model\n", 1, ""},
        {"", 2, ""},
    };
    fm::refusals_throw() = true;
    for (const Case& k : cases) {
        fm::case_settings().parse_text(k.text, "SETTINGS");
        std::string got;
        float eps = 0.5f;
        try {
            sol::apply_extension_settings(k.kind, eps);
        } catch (const fm::Refusal& r) {
            got = r.message;
        }
        EXPECT_EQ(got, k.message) << k.text;
        EXPECT_EQ(eps, 0.5f);
    }
    // the velocity correction replaces the case's factor only when given
    float eps = 0.5f;
    fm::case_settings().parse_text("velocity_correction = 0\n", "SETTINGS");
    sol::apply_extension_settings(1, eps);
    EXPECT_EQ(eps, 0.0f);
    fm::case_settings().reset();
    fm::refusals_throw() = false;
}

}  // namespace
