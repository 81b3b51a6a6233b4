// SETTINGS kernel_gradient = corrected on a real run. Water at rest, 0.2 m
// (ten spacings) deep in a tank with walls on the water's lattice, laid
// with its hydrostatic density: on the lattice the quadratic kernel's
// gradient reproduces a linear pressure field's only to the factor
//   S = sum_j V (z_i - z_j)^2 / r_ij (-dW/dr)(r_ij),
// the zz entry of the moment matrix (summed here over the lattice, V =
// dx^3), so that the plain pressure term carries the weight of the
// interior water only to S and it starts to sink at (1 - S) g; the
// corrected gradient is exact for a linear field and the interior stays
// at rest. The speed of sound is twice the usual (coefficient 20) so that
// the compression's own share, of order 2 g d / c0^2 = 0.002 g at d = 0.15
// m, stays below the tolerance of 0.004 g; the run lasts 0.5 ms, in which
// sound crosses under two spacings: the water between 2.5 and 5.5
// spacings above the floor sees neither the floor's nor the surface's
// adjustment.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/run.h"

namespace {
using namespace fmtest;

// S on the simple cubic lattice of spacing dx for the quadratic kernel
// (Johnson et al. 1996), dW/dr = 15/(16 pi h^4) (q/2 - 1), support 2h.
double lattice_moment_zz(double dx, double h) {
    const double pi = 3.14159265358979323846;
    const int n = static_cast<int>(std::ceil(2.0 * h / dx));
    double s = 0.0;
    for (int a = -n; a <= n; ++a)
        for (int b = -n; b <= n; ++b)
            for (int c = -n; c <= n; ++c) {
                const double r = dx * std::sqrt(static_cast<double>(a * a + b * b + c * c));
                if (r == 0.0 || r >= 2.0 * h) continue;
                const double dWdr = 15.0 / (16.0 * pi * std::pow(h, 4)) * (0.5 * r / h - 1.0);
                s += dx * dx * dx * (c * dx) * (c * dx) / r * -dWdr;
            }
    return s;
}

TEST(PhysicsSettings, CorrectedKernelGradientCarriesTheWeightOfWaterAtRest) {
    struct Row {
        const char* settings;
        bool corrected;
    };
    for (const Row& row : {Row{"wall_density = mirrored\n", false},
                           Row{"wall_density = mirrored\nkernel_gradient = corrected\n", true}}) {
        SCOPED_TRACE(row.settings);
        ScratchDir dir("physics-kernel-gradient");
        std::string a = slurp(fs::path(FM_SOURCE_DIR) / "examples/dynamic_boundary.answers");
        const auto swap = [&](const std::string& from, const std::string& to) {
            const size_t k = a.find(from);
            ASSERT_NE(k, std::string::npos) << from;
            a.replace(k, from.size(), to);
        };
        swap("1.0 0.5 0.6        box", "0.3 0.24 0.3       box");
        swap("0.02 0.4           block X", "0.02 0.28          block X");
        swap("0.02 0.48          block Y", "0.02 0.22          block Y");
        swap("0.02 0.3           block Z", "0.02 0.2           block Z");
        swap("0.15 0.03          tmax", "0.0005 0.00025     tmax");
        swap("10                 coefficient", "20                 coefficient");
        ASSERT_EQ(run_in(dir.path(), FM_GEN_EXE, a, "--wall-layers 3 --cubic-walls").status, 0) << slurp(dir / ".stderr");
        spit(dir / "SETTINGS", row.settings);
        const RunResult r = run_in(dir.path(), FM_DBC_SOLVER_EXE);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto indat = lines_of(dir / "INDAT");
        const int nbf = std::stoi(indat.at(26)), np = std::stoi(indat.at(24));
        const double g = 9.81, h = std::stod(indat.at(23)), dx = 0.02;
        double t = 0.0;  // the run's end: the last "time, dt" line of the console
        for (size_t k = r.out.find("time, dt"); k != std::string::npos; k = r.out.find("time, dt", k + 1))
            t = std::stod(r.out.substr(k + 8, 20));
        ASSERT_GT(t, 0.00045);
        // the middle of the depth, laid more than 2h from the side walls
        const auto ipart = lines_of(dir / "IPART");
        const auto part = lines_of(dir / "EPART");
        const auto field = [](const std::vector<std::string>& f, int n, int k) {
            return std::stod(f.at(static_cast<size_t>(n - 1)).substr(16 * k, 16));
        };
        double w = 0.0;
        int n = 0;
        for (int i = nbf + 1; i <= np; ++i) {
            const double x = field(ipart, i, 0), y = field(ipart, i, 1), z = field(ipart, i, 2);
            if (x > 0.02 + 2 * h && x < 0.28 - 2 * h && y > 0.02 + 2 * h && y < 0.22 - 2 * h && z > 2.5 * dx &&
                z < 5.5 * dx)
                w += field(part, i, 5), ++n;
        }
        ASSERT_GE(n, 50);
        const double accel = w / n / (g * t), S = lattice_moment_zz(dx, h);
        ASSERT_NEAR(S, 0.982, 0.002);  // h = 1.593 dx
        EXPECT_NEAR(accel, row.corrected ? 0.0 : S - 1.0, 0.004) << "interior acceleration / g";
    }
}

}  // namespace
