// The semi-analytical wall (SETTINGS wall_force = semi_analytical): the
// share gamma of a water particle's kernel inside the water and its gradient,
// summed over the patches of a floor and of a wall meeting it at a right
// angle as the generator lays them, against their exact values for the
// quadratic kernel W = C (q^2/4 - q + 1), C = 15 / (16 pi h^3), q = r/h < 2.
// Flat wall at the distance d (s = d/h):
//   |grad gamma| = int_plane W dS = 2 pi C h^2 (1/3 - s^4/16 + s^3/3 - s^2/2)
//   1 - gamma = int_d^2h |grad gamma|(z) dz = 15/8 (4/15 - s/3 + s^5/80 - s^4/12 + s^3/6)
// Corner of two walls at the distances d1, d2: the kernel beyond either,
// (1 - gamma(d1)) + (1 - gamma(d2)) less the part beyond both,
// int_{X > d1, Z > d2} l(sqrt(X^2 + Z^2)) dX dZ with l(s) = int W(sqrt(s^2 +
// y^2)) dy; and d gamma / dx = int_{z > -d2} l(sqrt(d1^2 + z^2)) dz over the
// part of the wall that bounds the water.
#include <cmath>
#include <vector>

#include "core_fixture.h"
#include "solver/semi_analytical_wall.h"

using namespace coretest;

namespace {

const double dx = 0.02, h = 0.92 * std::sqrt(3.0) * dx, pi = 3.14159265358979323846;
const double C = 15.0 / (16.0 * pi * h * h * h);

double W(double r) {
    const double q = r / h;
    return q < 2.0 ? C * (0.25 * q * q - q + 1.0) : 0.0;
}
double flat_grad(double d) {
    const double s = d / h;
    return s >= 2.0 ? 0.0 : 2.0 * pi * C * h * h * (1.0 / 3.0 - std::pow(s, 4) / 16 + std::pow(s, 3) / 3 - s * s / 2);
}
double flat_deficit(double d) {
    const double s = d / h;
    return s >= 2.0 ? 0.0
                    : 15.0 / 8.0 * (4.0 / 15.0 - s / 3 + std::pow(s, 5) / 80 - std::pow(s, 4) / 12 + std::pow(s, 3) / 6);
}
double line(double s) {  // int W(sqrt(s^2 + y^2)) dy over the line
    if (s >= 2.0 * h) return 0.0;
    const double ym = std::sqrt(4.0 * h * h - s * s);
    const int n = 200;
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        const double y = (k + 0.5) * ym / n;
        sum += W(std::sqrt(s * s + y * y));
    }
    return 2.0 * sum * ym / n;
}
double corner_deficit(double d1, double d2) {
    const int n = 300;
    const double a = (2.0 * h - d1) / n, b = (2.0 * h - d2) / n;
    double both = 0.0;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) both += line(std::hypot(d1 + (i + 0.5) * a, d2 + (k + 0.5) * b)) * a * b;
    return flat_deficit(d1) + flat_deficit(d2) - both;
}
double corner_grad(double d1, double d2) {  // along the normal of the wall at d1
    const int n = 2000;
    const double lo = -d2, st = (2.0 * h - lo) / n;
    double sum = 0.0;
    for (int k = 0; k < n; ++k) sum += line(std::hypot(d1, lo + (k + 0.5) * st)) * st;
    return sum;
}

// Floor z = 0 (normal +z) for 0 <= x <= 12 dx and a wall x = 0 (normal +x)
// for 0 <= z <= 8 dx, both for |y| <= 6 dx, one spacing apart, as the
// generator lays a box's corner: each wall's row at the corner ends with
// no neighbour beyond it (its distance 0 there). The water's surface is
// half a spacing in front of both.
struct Walls {
    int nb = 0;
};
Walls lay() {
    fresh_case(static_cast<float>(h));
    dr.grz = 0.0f;
    cp.dx = cp.dy = cp.dz = static_cast<float>(dx);
    cp.i_BC_kind = 1;
    const float d = static_cast<float>(dx);
    int n = 0;
    for (int i = 0; i <= 12; ++i)
        for (int j = -6; j <= 6; ++j) {
            ++n;
            put(n, i * d, j * d, 0.0f);
            bg.zn[n] = 1.0f, bg.xt1[n] = 1.0f, bg.yt2[n] = 1.0f;
            bg.dist1m[n] = i == 0 ? 0.0f : d, bg.dist1p[n] = i == 12 ? 0.0f : d;
            bg.dist2m[n] = bg.dist2p[n] = d;
        }
    for (int k = 0; k <= 8; ++k)
        for (int j = -6; j <= 6; ++j) {
            ++n;
            put(n, 0.0f, j * d, k * d);
            bg.xn[n] = 1.0f, bg.zt1[n] = 1.0f, bg.yt2[n] = 1.0f;
            bg.dist1m[n] = k == 0 ? 0.0f : d, bg.dist1p[n] = k == 8 ? 0.0f : d;
            bg.dist2m[n] = bg.dist2p[n] = d;
        }
    counts(n, n, n + 1);
    wall_force_setting.parse("semi_analytical");
    prepare_semi_analytical_walls();
    wall_force_setting.reset();
    return {n};
}

struct Gamma {
    double deficit, gx, gz;
};
// The sums of every wall particle's pair with a water particle at (x, 0, z)
// at rest: (p_a + p_s) / rho_a = 1 makes the pair's force its share of grad gamma.
Gamma gamma_at(const Walls& w, double x, double z) {
    Gamma g{0.0, 0.0, 0.0};
    for (int b = 1; b <= w.nb; ++b) {
        const float qx = static_cast<float>(x) - pa.xp[b], qy = -pa.yp[b], qz = static_cast<float>(z) - pa.zp[b];
        const float y = qx * bg.xn[b] + qy * bg.yn[b] + qz * bg.zn[b];
        const float t1 = qx * bg.xt1[b] + qy * bg.yt1[b] + qz * bg.zt1[b];
        const float t2 = qx * bg.xt2[b] + qy * bg.yt2[b] + qz * bg.zt2[b];
        const SemiWallPair p = semi_analytical_pair(y, t1, t2, bg.dist1m[b], bg.dist1p[b], bg.dist2m[b],
                                                    bg.dist2p[b], swt.outside[static_cast<size_t>(b)], bg.xn[b],
                                                    bg.yn[b], bg.zn[b], 0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 1.0f, swt);
        g.deficit += p.deficit, g.gx += p.ax, g.gz += p.az;
    }
    return g;
}

TEST(SemiAnalyticalWall, GammaAndItsGradientAlongTheFloorAndInItsCorner) {
    const Walls w = lay();
    // (x, z) of the water particle: the lattice's sites one spacing and more
    // off both walls; the surfaces at x = z = dx/2
    const struct {
        double x, z;
    } sites[] = {{6, 1}, {6, 2}, {6, 3}, {1, 1}, {1, 2}, {2, 2}, {2, 4}};
    for (const auto& s : sites) {
        SCOPED_TRACE("x = " + std::to_string(s.x) + " dx, z = " + std::to_string(s.z) + " dx");
        const double d1 = (s.x - 0.5) * dx, d2 = (s.z - 0.5) * dx;
        const bool corner = d1 < 2.0 * h;
        const double deficit = corner ? corner_deficit(d1, d2) : flat_deficit(d2);
        const double gz = corner ? corner_grad(d2, d1) : flat_grad(d2);
        const double gx = corner ? corner_grad(d1, d2) : 0.0;
        const Gamma g = gamma_at(w, s.x * dx, s.z * dx);
        // four points per patch: 1.1 % low at half a spacing, where the
        // integrand of 1 - gamma is as narrow as the points are apart
        EXPECT_NEAR(g.deficit, deficit, 0.015 * deficit + 1e-4);
        EXPECT_NEAR(g.gz, gz, 0.005 * flat_grad(0.5 * dx));
        EXPECT_NEAR(g.gx, gx, 0.005 * flat_grad(0.5 * dx));
    }
}

}  // namespace
