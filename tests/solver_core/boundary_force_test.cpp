// Repulsive force of a boundary particle on a fluid particle.
#include <cmath>

#include "core_fixture.h"

using namespace coretest;

namespace {

const float h = 0.03f, d = 0.02f, h_swl = 0.3f, c0 = 30.0f;

// b = 1 on a wall at x = 0 with normal +x, tangents y and z; a = 2.
void wall_case(float zb) {
    fresh_case(h);
    cp.h_SWL = h_swl;
    cp.cs0 = c0;
    cp.cbc1 = 1.0f / 1.5f;  // coef = 15
    cp.cbc2 = cp.cbc1 * cp.cbc1;
    cp.vnorm_mass = 1.0f;
    counts(1, 1, 2);
    put(1, 0.0f, 0.5f, zb);
    bg.xn[1] = 1.0f;
    bg.yt1[1] = 1.0f;
    bg.zt2[1] = 1.0f;
    bg.dist1m[1] = bg.dist1p[1] = bg.dist2m[1] = bg.dist2p[1] = d;
    pa.cs[2] = c0;
}

struct Force {
    float x, y, z;
};
Force force(float dx, float dy, float dz, float du = 0, float dv = 0, float dw = 0) {
    put(2, dx, 0.5f + dy, pa.zp[1] + dz);
    Force f;
    MonaghanBC_3D(2, 1, dx, dy, dz, 0.0f, du, dv, dw, f.x, f.y, f.z);
    return f;
}

double energy_scale() { return 0.01 * c0 * c0 * (1.0 / 2.25) / h; }  // Eh at rest

}  // namespace

TEST(BoundaryForce, WorkedExampleAtOneSmoothingLength) {
    wall_case(h_swl);
    const Force f = force(h, 0, 0);
    const double R = 0.5 * (0.02 * energy_scale()) / std::sqrt(0.5);
    EXPECT_NEAR(f.x, R, 1e-5 * R);
    EXPECT_EQ(f.y, 0.0f);
    EXPECT_EQ(f.z, 0.0f);
}

TEST(BoundaryForce, NoForceOutsideTheGapOrThePatch) {
    wall_case(h_swl);
    struct Case {
        const char* what;
        float dx, dy, dz;
    };
    const Case cases[] = {
        {"gap of 2h", 2 * h, 0, 0},
        {"beyond 2h", 2.5f * h, 0, 0},
        {"on the plane", 0, 0.001f, 0},
        {"behind the plane", -0.5f * h, 0, 0},
        {"offset of one neighbour distance along t1", h, d, 0},
        {"offset of one neighbour distance against t2", h, 0, -d},
        {"beyond the patch", h, 0, 1.5f * d},
    };
    for (const Case& c : cases) {
        const Force f = force(c.dx, c.dy, c.dz);
        EXPECT_EQ(f.x, 0.0f) << c.what;
        EXPECT_EQ(f.y, 0.0f) << c.what;
        EXPECT_EQ(f.z, 0.0f) << c.what;
    }
    // just inside the patch the fade is small but not zero
    EXPECT_GT(force(h, 0.99f * d, 0).x, 0.0f);
}

TEST(BoundaryForce, EdgeFadeApproachAndDepthFactors) {
    // half way to the neighbour along t1: fade (cos(pi/2) + 1)/2 = 1/2
    wall_case(h_swl);
    const float at_centre = force(h, 0, 0).x;
    EXPECT_NEAR(force(h, 0.5f * d, 0).x, 0.5f * at_centre, 1e-5f * at_centre);

    // approaching at cs0/40 or faster: V = 1, Z + V = 1.02
    const double base = 0.5 * energy_scale() / std::sqrt(0.5);
    for (float un : {-c0 / 40, -c0 / 10}) {
        EXPECT_NEAR(force(h, 0, 0, un, 0, 0).x, 1.02 * base, 1e-5 * base) << un;
    }
    // slower approach: V = 40 |un| / cs0
    EXPECT_NEAR(force(h, 0, 0, -c0 / 80, 0, 0).x, 0.52 * base, 1e-5 * base);
    // moving away: V = 0 and the energy scale falls by un c cbc1
    {
        const float un = 0.5f;
        const double eh = (0.01 * c0 * c0 / 2.25 - un * c0 / 1.5) / h;
        const double R = 0.5 * (0.02 * eh) / std::sqrt(0.5);
        EXPECT_NEAR(force(h, 0, 0, un, 0, 0).x, R, 1e-4 * std::fabs(R));
    }
    // a boundary particle at the bottom of the tank: Z = 1
    wall_case(0.0f);
    EXPECT_NEAR(force(h, 0, 0).x, base, 1e-5 * base);
    // fluid above the still-water depth, boundary particle at mid depth:
    // Z = 0.02 plus the speed term of b
    wall_case(0.5f * h_swl);
    put(1, 0.0f, 0.5f, 0.5f * h_swl);
    pa.wp[1] = 1.0f;
    const double vterm = 1.0 / (2 * 9.81 * h_swl);
    put(2, h, 0.5f, h_swl + 0.01f);
    Force f;
    MonaghanBC_3D(2, 1, h, 0, 0, 0, 0, 0, 0, f.x, f.y, f.z);
    EXPECT_NEAR(f.x, (0.02 + vterm) * base, 1e-5 * base);
    // below it: Z = zf + 0.02 + vterm with zf = 0.5
    put(2, h, 0.5f, 0.5f * h_swl);
    MonaghanBC_3D(2, 1, h, 0, 0, 0, 0, 0, 0, f.x, f.y, f.z);
    EXPECT_NEAR(f.x, (0.52 + vterm) * base, 1e-5 * base);
}
