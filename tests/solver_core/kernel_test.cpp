// Kernel tables of the four kernels and the quadratic kernel unit.
#include <cmath>
#include <string>

#include "core_fixture.h"

using namespace coretest;

namespace {

const double PI = 3.14159265358979;

// The tolerance is relative, so a wanted value of 0 would leave none; zero constants are checked
// with EXPECT_EQ instead. fabs keeps the tolerance positive for the negative gradient constants.
void expect_rel(double got, double want, const char* what) {
    EXPECT_NEAR(got, want, 2e-6 * std::fabs(want)) << what;
}

}  // namespace

TEST(KernelTables, ConstantsOfEveryKernelForH01) {
    const double h = 0.1, h3 = h * h * h, h4 = h3 * h;
    // Choice 4 is left out because it is invalid and has its own test. Each pass starts from a
    // reset state, so constants belonging to another kernel must read exactly 0.
    for (int kern : {1, 2, 3, 5}) {
        SCOPED_TRACE("i_kernel " + std::to_string(kern));
        fresh_case(0.1f, kern);
        for (int k = 1; k <= 3; ++k) {
            expect_rel(kn.h[k], h, "h");
            expect_rel(kn.h2[k], h * h, "h2");
            expect_rel(kn.fourh2[k], 4 * h * h, "fourh2");
            switch (kern) {
            case 1: {
                // normalised over the truncated support q < 2
                const double inside = std::erf(2.0) - 4 / std::sqrt(PI) * std::exp(-4.0);
                // The integral of exp(-q^2) over q < 2 is pi^1.5 times inside, about 0.954, so a1
                // is some 5% larger than for the untruncated Gaussian. The factor -2/h in aa comes
                // from differentiating exp(-q^2).
                expect_rel(kn.a1[k], 1 / (std::pow(PI, 1.5) * inside * h3), "a1");
                expect_rel(kn.aa[k], -2 / (std::pow(PI, 1.5) * inside * h4), "aa");
                expect_rel(kn.Wdx[k], 1 / (kn.a1[k] * std::exp(-0.5)), "Wdx");
                EXPECT_EQ(kn.b1[k], 0.0f);
                break;
            }
            case 2:
                // With W = b1 (1 - q/2)^2 the integral over q < 2 is b1 h^3 16 pi/15, which gives
                // this constant, about 298.4 here. The 10 in the next line is 1/h and holds for h
                // = 0.1 only.
                expect_rel(kn.b1[k], 15 / (16 * PI * h3), "b1");
                expect_rel(kn.e1[k], 10 * kn.b1[k], "e1 = b1/h");
                EXPECT_EQ(kn.a1[k], 0.0f);
                EXPECT_EQ(kn.Wdx[k], 0.0f);
                break;
            case 3:
                expect_rel(kn.a1[k], 1 / (PI * h3), "a1");
                expect_rel(kn.a24[k], 0.25 / (PI * h3), "a24");
                // c1 and d1 are the derivative terms -3q and 9/4 q^2 of the inner branch, and c2
                // is the -3/4 of the outer branch (2 - q)^3 / 4, each times a1/h.
                expect_rel(kn.c1[k], -3 / (PI * h4), "c1");
                expect_rel(kn.d1[k], 2.25 / (PI * h4), "d1");
                expect_rel(kn.c2[k], -0.75 / (PI * h4), "c2");
                // Wdx is the reciprocal of a kernel value: 5/9 is 1 - 1.5 q^2 + 0.75 q^3 at q =
                // 2/3.
                expect_rel(kn.Wdx[k], 1 / (kn.a1[k] * 5.0 / 9.0), "Wdx");
                break;
            case 5:
                // 21/(16 pi h^3), the quartic Wendland kernel's 3D normalisation
                expect_rel(kn.aw[k], 21 / (16 * PI * h3), "aw");
                // Differentiating (1 - q/2)^4 (2q + 1) gives -5q (1 - q/2)^3, hence the -5. Wdx
                // below uses the same shape at q = 0.5, where it is 0.75^4 * 2 = 0.633.
                expect_rel(kn.bw[k], -5 * 21 / (16 * PI * h4), "bw");
                expect_rel(kn.Wdx[k], 1 / (kn.aw[k] * std::pow(0.75, 4) * 2), "Wdx");
                EXPECT_EQ(kn.b1[k], 0.0f);
                break;
            }
        }
    }
}

// Each kernel's shape factor is 1 at q = 0, so W(0) is the bare normalisation constant, and the
// comparison can be exact.
TEST(KernelTables, ZeroDistanceValueFollowsTheKernelChoice) {
    fresh_case(0.1f, 1);
    EXPECT_EQ(kernel_zero_3D(1), kn.a1[1]);
    fresh_case(0.1f, 2);
    EXPECT_EQ(kernel_zero_3D(1), kn.b1[1]);
    fresh_case(0.1f, 3);
    EXPECT_EQ(kernel_zero_3D(1), kn.a1[1]);
    fresh_case(0.1f, 5);
    EXPECT_EQ(kernel_zero_3D(1), kn.aw[1]);
}

TEST(KernelTables, ConsoleBlockOfTheQuadraticKernel) {
    // State is set by hand here because fresh_case would swallow the console block under test.
    reset_solver_state();
    cp.h = 0.1f;
    cp.i_kernel = 2;
    testing::internal::CaptureStdout();
    kernel_tables_3D();
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 can match only at the start, so this is a prefix check; the value
    // after the label is left to the next test.
    EXPECT_EQ(out.rfind("\n -- Kernel Information --\nKernel Choice = 2\n\nQuadratic Kernel 1 ", 0),
              0u)
        << out;
    EXPECT_NE(out.find("\nb1(i),e1(i) "), std::string::npos);
    EXPECT_NE(out.find("\nQuadratic Kernel 3 "), std::string::npos);
}

// The lines of each kernel's block for set k, in order: label line, then
// the constant lines (values as the free-format writer prints them).
TEST(KernelTables, ConsoleLinesOfEveryKernel) {
    using fm::fmt_real;
    // The expected text is compared digit for digit, so h^4 is built in float with a fixed
    // grouping; another order of multiplication could round differently and change a printed
    // digit.
    const float h = 0.1f, h4 = ((h * h) * h) * h;
    const std::string a2 = fmt_real(1.0f / (3.1415927f * h4));  // reported for kernels 2, 3
    for (int kern : {1, 2, 3, 5}) {
        SCOPED_TRACE("i_kernel " + std::to_string(kern));
        reset_solver_state();
        cp.h = h;
        cp.i_kernel = kern;
        testing::internal::CaptureStdout();
        kernel_tables_3D();
        const std::string out = testing::internal::GetCapturedStdout();
        std::string want = "\n -- Kernel Information --\nKernel Choice = " + std::to_string(kern) +
                           "\n\n";
        for (int k = 1; k <= 3; ++k) {
            const std::string ks = std::to_string(k);
            switch (kern) {
            case 1:
                want += "Gaussian kernel " + ks + "\n" + fmt_real(kn.a1[k]) + " " +
                        fmt_real(kn.aa[k]) + "\n" + fmt_real(kn.Wdx[k]) + "\n";
                break;
            case 2:
                want += "Quadratic Kernel " + ks + " " + a2 +
                        "\nb1(i),e1(i) " + fmt_real(kn.b1[k]) + " " + fmt_real(kn.e1[k]) + "\n";
                break;
            case 3:
                // The order is that of the printout, not of the table: a1 stands between c1 and
                // d1, and c2 is not printed.
                want += "cubic spline " + ks + " " + a2 + " " +
                        fmt_real(kn.a24[k]) + "\n" + fmt_real(kn.c1[k]) + " " +
                        fmt_real(kn.a1[k]) + " " + fmt_real(kn.d1[k]) + "\n" +
                        fmt_real(kn.Wdx[k]) + "\n";
                break;
            case 5:
                want += "Wendland kernel " + ks + "\n" + fmt_real(kn.aw[k]) + " " +
                        fmt_real(kn.bw[k]) + "\n" + fmt_real(kn.Wdx[k]) + "\n";
                break;
            }
        }
        // Comparing the whole text also catches extra, missing or reordered lines, which a search
        // for single labels would let through.
        EXPECT_EQ(out, want);
    }
}

TEST(KernelTables, InvalidChoiceIsReportedThreeTimesAndLeavesTablesZero) {
    reset_solver_state();
    cp.h = 0.1f;
    cp.i_kernel = 4;
    testing::internal::CaptureStdout();
    kernel_tables_3D();
    const std::string out = testing::internal::GetCapturedStdout();
    size_t n = 0;
    // One message is expected for each of the three constant sets. The search resumes one
    // character after the last hit, so no message is counted twice.
    for (size_t p = out.find("i_kernel= 4 is not a valid option !!!\n"); p != std::string::npos;
         p = out.find("i_kernel= 4 is not a valid option !!!\n", p + 1))
        ++n;
    EXPECT_EQ(n, 3u) << out;
    EXPECT_EQ(kn.b1[1], 0.0f);
    EXPECT_EQ(kn.a1[1], 0.0f);
    EXPECT_EQ(kernel_zero_3D(1), 0.0f);
}

// Evaluates the quadratic kernel for the pair vector d (no Shepard sums).
struct KernelOut {
    float W, fx, fy, fz;
};
static KernelOut quad(float dx, float dy, float dz) {
    // The kernel takes the squared distance as a separate argument, so it must match the
    // components. The tables have to be filled by fresh_case first; constant set 1 is used.
    const KernelValue v = kernel_3D(dx, dy, dz, dx * dx + dy * dy + dz * dz, 1);
    return {v.W, v.frx, v.fry, v.frz};
}

TEST(QuadraticKernel, IntegratesToOneOverItsSupport) {
    for (float h : {0.1f, 0.0318f}) {
        fresh_case(h);
        const int n = 4000;
        // Midpoint rule over 4000 spherical shells, 5e-5 thick for h = 0.1. Midpoints keep the
        // samples off r = 0 and r = 2h. The second, uneven h shows that the h^3 scaling holds.
        const double dr_ = 2.0 * h / n;
        double sum = 0;
        for (int s = 0; s < n; ++s) {
            const double r = (s + 0.5) * dr_;
            sum += quad(static_cast<float>(r), 0, 0).W * 4 * PI * r * r * dr_;
        }
        EXPECT_NEAR(sum, 1.0, 0.01) << "h = " << h;
    }
}

TEST(QuadraticKernel, GradientIsTheRadialDerivativeAlongThePairVector) {
    fresh_case(0.1f);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-0.11f, 0.11f);
    int tested = 0;
    while (tested < 50) {
        const float dx = u(rng), dy = u(rng), dz = u(rng);
        const double r = std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz);
        // The upper bound keeps r + d, with d = 1e-4, inside the support of 0.2; the lower one
        // stays clear of the cusp at the centre. The fixed seed makes the 50 pairs repeatable.
        if (r < 0.01 || r > 0.19) continue;
        ++tested;
        const KernelOut k = quad(dx, dy, dz);
        // W(r +- dr) along the pair vector
        const double d = 1e-3 * 0.1, s1 = (r + d) / r, s0 = (r - d) / r;
        const double wp = quad(dx * s1, dy * s1, dz * s1).W, wm = quad(dx * s0, dy * s0, dz * s0).W;
        // W is quadratic in r, so the central difference has no truncation error, only float
        // rounding: about 1.2e-7 * 298 / 2e-4 = 0.2, well under the tolerance of about 6.
        const double dWdr = (wp - wm) / (2 * d);
        const double tol = 2e-3 * kn.e1[1];
        EXPECT_NEAR(k.fx, dWdr * dx / r, tol);
        EXPECT_NEAR(k.fy, dWdr * dy / r, tol);
        EXPECT_NEAR(k.fz, dWdr * dz / r, tol);
        EXPECT_LT(k.fx * dx + k.fy * dy + k.fz * dz, 0.0f) << "W falls with r";
        // the gradient at the other particle is the opposite one
        const KernelOut m = quad(-dx, -dy, -dz);
        // Negation leaves the squared distance bit for bit the same, so exact equality is
        // justified.
        EXPECT_EQ(m.W, k.W);
        EXPECT_EQ(m.fx, -k.fx);
        EXPECT_EQ(m.fy, -k.fy);
        EXPECT_EQ(m.fz, -k.fz);
    }
}

TEST(QuadraticKernel, ValuesAtTheCentreAndAtTheEdgeOfTheSupport) {
    fresh_case(0.5f);  // r = 2h = 1 exactly
    const KernelOut edge = quad(1.0f, 0, 0);
    EXPECT_EQ(edge.W, 0.0f);
    EXPECT_EQ(edge.fx, 0.0f);
    // A tiny offset stands in for r = 0, where the pair vector has no direction. Here q = 2e-6, so
    // W is b1 (1 - 1e-6)^2, well within the tolerance.
    const KernelOut centre = quad(1e-6f, 0, 0);
    EXPECT_NEAR(centre.W, kn.b1[1], 1e-5 * kn.b1[1]);
    // dW/dr = (q/2 - 1) e1 tends to -e1 at the centre: the kernel has a cusp,
    // so the gradient keeps the length e1 as r -> 0.
    EXPECT_NEAR(centre.fx, -kn.e1[1], 1e-5 * kn.e1[1]);
    EXPECT_FALSE(kernel_tensile);
}

TEST(QuadraticKernel, ShepardSumsOnlyBetweenActiveParticles) {
    fresh_case(0.1f);
    counts(1, 1, 3);  // 1 boundary, 2 and 3 fluid; nstart = 2
    for (int n = 1; n <= 3; ++n) {
        pa.pm[n] = 2.0f;
        sw.pVol[n] = 0.002f;
    }
    const float rr2 = 0.05f * 0.05f;
    auto sums = [] {
        return std::to_string(sw.sum_wab[1]) + " " + std::to_string(sw.sum_wab[2]) + " " +
               std::to_string(sw.sum_wab[3]);
    };
    // At q = 0.5, W is b1 * 0.75^2, about 167.9, so one neighbour adds about 0.336 to sum_wab and
    // 336 to rhop_sum.
    const float W = kernel_3D(0.05f, 0, 0, rr2, 1).W;
    add_shepard_sums_3D(1, 2, W, true);  // boundary i, fluid j
    add_shepard_sums_3D(2, 1, W, true);  // fluid i, boundary j
    // A pair with a boundary particle must leave both sides at zero, the fluid one included,
    // whichever of the two is passed first.
    EXPECT_EQ(sw.sum_wab[1], 0.0f) << sums();
    EXPECT_EQ(sw.sum_wab[2], 0.0f) << sums();
    EXPECT_EQ(sw.rhop_sum[1], 0.0f);
    add_shepard_sums_3D(2, 3, W, true);  // both sides
    EXPECT_FLOAT_EQ(sw.sum_wab[2], W * 0.002f);
    EXPECT_FLOAT_EQ(sw.sum_wab[3], W * 0.002f);
    EXPECT_FLOAT_EQ(sw.rhop_sum[3], W * 2.0f);
    // With false, particle 2 gains a second share while 3 keeps its first, so a caller that visits
    // a pair from both sides must pass false to avoid double counting.
    add_shepard_sums_3D(2, 3, W, false);  // only i
    EXPECT_FLOAT_EQ(sw.sum_wab[2], 2 * W * 0.002f);
    EXPECT_FLOAT_EQ(sw.sum_wab[3], W * 0.002f);
}
