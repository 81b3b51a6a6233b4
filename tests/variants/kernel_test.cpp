// The kernel unit linked into this program (FM_KERNEL = its i_kernel), with
// the tables case loading computes: normalisation over the support, the
// gradient against a numerical derivative, the tensile reference value and
// the Shepard sums.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "solver/kernel_tables.h"
#include "solver/state.h"
#include "solver/units.h"

namespace {
using namespace sol;

constexpr double pi = 3.14159265358979;

class KernelFixture : public ::testing::TestWithParam<float> {
protected:
    float h;
    KernelValue last{};  // the last evaluation
    void SetUp() override {
        reset_solver_state();
        h = GetParam();
        cp.h = h;
        cp.i_kernel = FM_KERNEL;
        cp.nstart = 1 << 30;  // no Shepard sums unless a test asks
        std::FILE* saved = stdout;
        stdout = std::fopen("/dev/null", "w");  // the tables report on the console
        kernel_tables_3D();
        std::fclose(stdout);
        stdout = saved;
    }
    // kernel value at distance r along direction (ex, ey, ez)
    float W(double r, double ex = 1, double ey = 0, double ez = 0) {
        float dx = float(r * ex), dy = float(r * ey), dz = float(r * ez);
        last = kernel_3D(dx, dy, dz, dx * dx + dy * dy + dz * dz, 1);
        return last.W;
    }
};

// Integral of W over the ball of radius 2h (Simpson in r).
TEST_P(KernelFixture, IntegratesToOne) {
    const int n = 4000;
    const double R = 2.0 * h * (1 - 1e-7), d = R / n;
    double s = 0;
    for (int m = 1; m <= n; ++m) {
        double r = m * d, w = (m == n) ? 1 : (m % 2 ? 4 : 2);
        s += w * 4 * pi * r * r * W(r);
    }
    EXPECT_NEAR(s * d / 3, 1.0, 0.01);
}

// Lattice sum of W*dV over a cubic lattice of spacing h/8 around a particle.
TEST_P(KernelFixture, LatticeSumIsOne) {
    const double a = h / 8.0;
    double s = 0;
    for (int i = -16; i <= 16; ++i)
        for (int j = -16; j <= 16; ++j)
            for (int k = -16; k <= 16; ++k) {
                double r2 = a * a * (i * i + j * j + k * k);
                if (r2 <= 1e-18 || r2 >= kn.fourh2[1]) continue;
                s += kernel_3D(float(i * a), float(j * a), float(k * a), float(r2), 1).W;
            }
    s += kernel_zero_3D(1);  // the particle's own contribution
    EXPECT_NEAR(s * a * a * a, 1.0, 0.01);
}

// grad_i W = dW/dr along r = x_i - x_j: against a centred difference of W.
TEST_P(KernelFixture, GradientIsDerivativeAlongThePairVector) {
    const double dirs[][3] = {{1, 0, 0}, {0, -1, 0}, {0.48, -0.6, 0.64}, {-0.36, 0.48, -0.8}};
    for (double q : {0.1, 0.5, 0.9, 0.99, 1.01, 1.3, 1.7, 1.95}) {
        for (const auto& e : dirs) {
            double r = q * h, dr = 1e-4 * h;
            double dWdr = (double(W(r + dr, e[0], e[1], e[2])) - W(r - dr, e[0], e[1], e[2])) /
                          (2 * dr);
            W(r, e[0], e[1], e[2]);
            double scale = std::fabs(dWdr) + 1e-3 / (h * h * h * h);
            EXPECT_NEAR(last.frx, dWdr * e[0], 2e-3 * scale) << "q=" << q;
            EXPECT_NEAR(last.fry, dWdr * e[1], 2e-3 * scale) << "q=" << q;
            EXPECT_NEAR(last.frz, dWdr * e[2], 2e-3 * scale) << "q=" << q;
            EXPECT_LT(last.frx * e[0] + last.fry * e[1] + last.frz * e[2], 0.0) << "W falls with r";
        }
    }
}

// W -> value at zero distance near q = 0, smooth decay towards the support.
TEST_P(KernelFixture, ZeroDistanceValueAndSupport) {
    EXPECT_NEAR(W(1e-5 * h), kernel_zero_3D(1), 1e-4 * kernel_zero_3D(1));
    EXPECT_LT(W(1.999 * h), (FM_KERNEL == 1 ? 0.02 : 1e-6) * kernel_zero_3D(1));
}

// Wdx is the reciprocal of W at the reference spacing of the kernel.
TEST_P(KernelFixture, TensileReferenceValue) {
    const double q_ref = FM_KERNEL == 1 ? std::sqrt(0.5) : FM_KERNEL == 3 ? 2.0 / 3.0 : 0.5;
    EXPECT_NEAR(W(q_ref * h) * kn.Wdx[1], 1.0, 1e-5);
    EXPECT_EQ(kernel_tensile, FM_KERNEL == 3);
}

INSTANTIATE_TEST_SUITE_P(SmoothingLengths, KernelFixture, ::testing::Values(0.01f, 0.0346f, 0.3f));

// Shepard sums: only active particles (nstart..np) gain and count; a pair in
// one cell is met from both sides, so each side adds only its own.
struct ShepardCase {
    int i, j, nstart, icell, jcell;
    bool to_i, to_j;
};
void PrintTo(const ShepardCase& c, std::ostream* os) {
    *os << "i=" << c.i << " j=" << c.j << " nstart=" << c.nstart << " cells " << c.icell << "," << c.jcell;
}
class ShepardSums : public ::testing::TestWithParam<ShepardCase> {};
TEST_P(ShepardSums, FollowActivityAndCells) {
    reset_solver_state();
    const ShepardCase c = GetParam();
    cp.h = 0.02f;
    cp.i_kernel = FM_KERNEL;
    std::FILE* saved = stdout;
    stdout = std::fopen("/dev/null", "w");
    kernel_tables_3D();
    std::fclose(stdout);
    stdout = saved;
    cp.nstart = c.nstart;
    sw.pVol[c.i] = 2e-6f, sw.pVol[c.j] = 3e-6f;
    pa.pm[c.i] = 2e-3f, pa.pm[c.j] = 3e-3f;
    const float Wv = kernel_3D(0.01f, 0.004f, 0.0f, 0.01f * 0.01f + 0.004f * 0.004f, 1).W;
    add_shepard_sums_3D(c.i, c.j, Wv, c.icell != c.jcell);
    EXPECT_FLOAT_EQ(sw.sum_wab[c.i], c.to_i ? Wv * 3e-6f : 0.0f);
    EXPECT_FLOAT_EQ(sw.rhop_sum[c.i], c.to_i ? Wv * 3e-3f : 0.0f);
    EXPECT_FLOAT_EQ(sw.sum_wab[c.j], c.to_j ? Wv * 2e-6f : 0.0f);
    EXPECT_FLOAT_EQ(sw.rhop_sum[c.j], c.to_j ? Wv * 2e-3f : 0.0f);
}
INSTANTIATE_TEST_SUITE_P(Cases, ShepardSums,
                         ::testing::Values(ShepardCase{5, 9, 1, 3, 4, true, true},
                                           ShepardCase{5, 9, 1, 3, 3, true, false},
                                           ShepardCase{5, 9, 6, 3, 4, false, false},
                                           ShepardCase{9, 5, 6, 3, 4, false, false},
                                           ShepardCase{7, 9, 6, 3, 4, true, true}));

}  // namespace
