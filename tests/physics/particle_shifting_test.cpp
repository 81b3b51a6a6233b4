// SETTINGS particle_shifting = A on a real run: one step of water at rest,
// 0.2 m (ten spacings) deep in a tank with walls on the water's lattice,
// with one particle laid 0.3 spacings off its site along x, in the interior
// or two spacings below the surface, or none. In that step the shift dr = -A h c0 dt
// grad C, grad C = sum_j V (1 + 0.2 (W_ij / W(dx))^4) grad_i W_ij (Lind et
// al. 2012; V = m / rho0, dx^3 but for the water's hydrostatic density, 4e-4
// at the floor with c0 = 40 sqrt(g d)), moves a particle 2000 times further
// than its acceleration does, so that its displacement is the shift:
//   - in the interior, the lattice sum of the full lattice about the
//     displaced particle, which moves it back towards its site;
//   - near the free surface only the shift along the surface is kept: the
//     displaced particle moves back by the x entry of the lattice cut above
//     the top layer, and on the undisturbed lattice the particles of the
//     layers near the surface, whose full shift would lift them by D times
//     the cut lattice's concentration gradient, do not rise; those of the
//     two top layers (the surface) are not shifted at all, and those near
//     it within reach of a wall by no more than the masses' hydrostatic
//     excess over the walls' gives (1 % of the surface's gradient).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/answers.h"
#include "common/run.h"

namespace {
using namespace fmtest;

constexpr double pi = 3.14159265358979323846;

// The x and z entries of grad C for particle i at (ex, 0, 0) on the simple
// cubic lattice of spacing dx and volume dx^3 (site 0 left empty), the
// quadratic kernel (Johnson et al. 1996); sites above zc_max are absent.
struct Grad {
    double x, z;
};
Grad lattice_concentration_gradient(double dx, double h, double ex, int zc_max) {
    const int n = static_cast<int>(std::ceil(2.0 * h / dx)) + 1;
    const double aw = 15.0 / (16.0 * pi * std::pow(h, 3));
    const auto W = [&](double r) {
        const double q = r / h;
        return aw * (0.25 * q * q - q + 1.0);
    };
    Grad g{0.0, 0.0};
    for (int a = -n; a <= n; ++a)
        for (int b = -n; b <= n; ++b)
            for (int c = -n; c <= zc_max; ++c) {
                if (a == 0 && b == 0 && c == 0) continue;
                const double rx = ex - a * dx, ry = -b * dx, rz = -c * dx;
                const double r = std::sqrt(rx * rx + ry * ry + rz * rz);
                if (r >= 2.0 * h) continue;
                const double dWdr = aw / h * (0.5 * r / h - 1.0);
                const double t = W(r) / W(dx), f = dx * dx * dx * (1.0 + 0.2 * t * t * t * t) * dWdr / r;
                g.x += f * rx;
                g.z += f * rz;
            }
    return g;
}

TEST(PhysicsSettings, ParticleShiftingMovesDownTheConcentrationGradientAlongTheSurface) {
    struct Row {
        const char* where;
        bool surface;   // the displaced particle two spacings below the surface, else at mid-depth
        bool displace;  // else the lattice as laid
    };
    for (const Row& row : {Row{"interior", false, true}, Row{"two spacings below the surface", true, true},
                           Row{"the lattice as laid", true, false}}) {
        SCOPED_TRACE(row.where);
        ScratchDir dir("physics-particle-shifting");
        std::string a = example("dynamic_boundary");
        a = set_answer(a, "box length", "0.3 0.24 0.3");
        a = set_answer(a, "block X min", "0.02 0.28");
        a = set_answer(a, "block Y min", "0.02 0.22");
        a = set_answer(a, "block Z min", "0.02 0.2");
        a = set_answer(a, "tmax and the interval", "0.000005 0.000005");
        a = set_answer(a, "coefficient of the speed of sound", "40");
        ASSERT_EQ(run_in(dir.path(), FM_GEN_EXE, a, "--wall-layers 3 --cubic-walls").status, 0) << slurp(dir / ".stderr");
        const auto indat = lines_of(dir / "INDAT");
        const int nbf = std::stoi(indat.at(26)), np = std::stoi(indat.at(24));
        const double h = std::stod(indat.at(23)), dt = std::stod(indat.at(28)), dx = 0.02;
        const double c0 = std::sqrt(std::stod(indat.at(11)) * std::stod(indat.at(10)) / std::stod(indat.at(14)));
        auto ipart = lines_of(dir / "IPART");
        const auto field = [](const std::vector<std::string>& f, int n, int k) {
            return std::stod(f.at(static_cast<size_t>(n - 1)).substr(16 * k, 16));
        };
        // the particle nearest to the block's middle across, at mid-depth or in the top layer
        double ztop = 0.0;
        for (int i = nbf + 1; i <= np; ++i) ztop = std::max(ztop, field(ipart, i, 2));
        const double zt = row.surface ? ztop - 2 * dx : 0.1;
        int m = 0;
        double best = 1e9;
        for (int i = nbf + 1; i <= np; ++i) {
            const double d = std::hypot(field(ipart, i, 0) - 0.15, field(ipart, i, 1) - 0.12, field(ipart, i, 2) - zt);
            if (d < best) best = d, m = i;
        }
        ASSERT_LT(best, 0.6 * dx);
        const double eps = row.displace ? 0.3 * dx : 0.0, x0 = field(ipart, m, 0) + eps;
        char text[17];
        std::snprintf(text, sizeof text, "%16.8E", x0);
        ipart[static_cast<size_t>(m - 1)].replace(0, 16, text);
        std::string laid;
        for (const std::string& l : ipart) laid += l + "\n";
        spit(dir / "IPART", laid);
        const double A = 2.5;
        spit(dir / "SETTINGS", "particle_shifting = 2.5\n");
        const RunResult r = run_in(dir.path(), FM_DBC_SOLVER_EXE);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_NE(r.out.find("   particle_shifting = 2.5\n"), std::string::npos) << r.out;
        const auto part = lines_of(dir / "EPART");
        const double D = A * h * c0 * dt;

        if (row.displace) {
            const Grad g = lattice_concentration_gradient(dx, h, eps, row.surface ? 2 : 1000);
            ASSERT_GT(g.x, 0.0);  // towards the nearer neighbour: the shift moves the particle back
            // the shift, to the rounding of the positions' floats (near the
            // surface: and the tilt of the surface normal by the displaced
            // particle)
            const double moved = field(part, m, 0) - x0;
            EXPECT_NEAR(moved, -D * g.x, (row.surface ? 0.05 : 0.02) * D * g.x) << "D = " << D;
        } else {
            // away from the side walls: the surface is not shifted, and
            // the three layers below it do not rise, where the full shift
            // would lift the top one of them by D dC/dz
            const Grad up = lattice_concentration_gradient(dx, h, 0.0, 2);
            ASSERT_LT(up.z, 0.0);
            // where the surface meets a wall (a wall particle, the nearest
            // 0.3 m and 0.24 m apart, within 2h) the layers near it are not
            // shifted either
            double rise = 0.0, surface = 0.0, corner = 0.0;
            for (int i = nbf + 1; i <= np; ++i) {
                const double x = field(ipart, i, 0), y = field(ipart, i, 1), z = field(ipart, i, 2);
                if (z < ztop - 4.5 * dx) continue;
                const double dz = std::fabs(field(part, i, 2) - z),
                             d = std::hypot(std::hypot(field(part, i, 0) - x, field(part, i, 1) - y), dz);
                if (std::min(std::min(x, 0.3 - x), std::min(y, 0.24 - y)) < 2 * h) {
                    if (z < ztop - 1.5 * dx) corner = std::max(corner, d);
                } else if (x > 0.02 + 2 * h && x < 0.28 - 2 * h && y > 0.02 + 2 * h && y < 0.22 - 2 * h) {
                    if (z > ztop - 1.5 * dx) surface = std::max(surface, d);
                    else rise = std::max(rise, dz);
                }
            }
            EXPECT_LT(rise, 0.02 * -D * up.z) << "full shift " << -D * up.z << " m";
            EXPECT_LT(surface, 1e-6) << "m";
            EXPECT_LT(corner, 0.05 * -D * up.z) << "m";
        }
    }
}

}  // namespace
