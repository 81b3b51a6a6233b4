// The viscous pair terms on one pair of fluid particles, with the kernel
// gradient set by hand (the cubic spline's at the pair distance).
// Both models must conserve momentum and total energy: the kinetic energy
// the pair loses is what e_visc hands to the thermal energy of both.
#include <gtest/gtest.h>

#include <cmath>

#include "solver/state.h"
#include "solver/pair_fields.h"
#include "solver/units.h"

namespace {
using namespace sol;

// The pair (i, j) = (1, 2) or its reverse with pair vector d, relative
// velocity dv and kernel gradient f.
PairQ pair_of(int i, int j, float dx, float dy, float dz, float du, float dv, float dw, float fx,
              float fy, float fz, float cbar, float rhoinv) {
    PairQ q{};
    q.i = i, q.j = j, q.k = 1;
    q.dx = dx, q.dy = dy, q.dz = dz, q.rr2 = dx * dx + dy * dy + dz * dz;
    q.du = du, q.dv = dv, q.dw = dw;
    q.frx = fx, q.fry = fy, q.frz = fz;
    q.cbar = cbar, q.rhoinv = rhoinv, q.rhobar = 1.0f / rhoinv;
    q.dot = dx * du + dy * dv + dz * dw;
    pair_fields(q);
    return q;
}

// Sum of the terms of one side, in order.
float total(const float (&t)[2][3], int c) { return t[0][c] + t[1][c]; }

constexpr float h = 0.02f, mi = 0.008f, mj = 0.011f, rhoi = 1002.0f, rhoj = 998.0f;
constexpr float c_i = 30.0f, c_j = 31.0f;

struct Pair {
    const char* name;
    float dx, dy, dz, du, dv, dw;
};

// Velocity of i relative to j against the pair vector r = x_i - x_j.
const Pair pairs[] = {
    {"head-on approach", 0.015f, 0.0f, 0.0f, -0.4f, 0.0f, 0.0f},
    {"oblique approach", 0.01f, 0.008f, -0.005f, -0.2f, 0.1f, 0.3f},
    {"receding", 0.01f, 0.008f, -0.005f, 0.2f, 0.1f, -0.05f},
    {"sliding past", 0.012f, 0.0f, 0.0f, 0.0f, 0.5f, -0.2f},
};

void PrintTo(const Pair& c, std::ostream* os) { *os << c.name; }

class ViscosityFixture : public ::testing::TestWithParam<Pair> {
protected:
    float axi, ayi, azi, axj, ayj, azj, e_visc, dot, frx;
    void SetUp() override {
        reset_solver_state();
        kn.h[1] = h;
        cp.eta2 = (0.1f * h) * (0.1f * h);
        cp.viscos_val = FM_VISC_ARTIFICIAL ? 0.1f : 1.0e-6f;
        pa.pm[1] = mi, pa.pm[2] = mj;
        pa.rhop[1] = rhoi, pa.rhop[2] = rhoj;
        const Pair& c = GetParam();
        float rr2 = c.dx * c.dx + c.dy * c.dy + c.dz * c.dz;
        float r = std::sqrt(rr2), q = r / h;
        // cubic-spline F = (1/r) dW/dr, negative inside the support
        float dWdr = q < 1.0f ? (-3.0f * q + 2.25f * q * q) / (3.14159265f * h * h * h * h)
                              : -0.75f * (2 - q) * (2 - q) / (3.14159265f * h * h * h * h);
        float F = dWdr / r;
        dot = c.dx * c.du + c.dy * c.dv + c.dz * c.dw;
        const ViscousPair v =
            viscosity_3D(pair_of(1, 2, c.dx, c.dy, c.dz, c.du, c.dv, c.dw, F * c.dx, F * c.dy,
                                 F * c.dz, 0.5f * (c_i + c_j), 2.0f / (rhoi + rhoj)));
        e_visc = v.e;
        frx = F * c.dx;
        axi = total(v.ai, 0), ayi = total(v.ai, 1), azi = total(v.ai, 2);
        axj = total(v.aj, 0), ayj = total(v.aj, 1), azj = total(v.aj, 2);
    }
};

TEST_P(ViscosityFixture, ConservesMomentumAndEnergy) {
    const Pair& c = GetParam();
    // float rounding aside
    double tol = 1e-6 * mi * (std::fabs(axi) + std::fabs(ayi) + std::fabs(azi)) + 1e-30;
    EXPECT_NEAR(mi * double(axi) + mj * double(axj), 0.0, tol);
    EXPECT_NEAR(mi * double(ayi) + mj * double(ayj), 0.0, tol);
    EXPECT_NEAR(mi * double(azi) + mj * double(azj), 0.0, tol);
    // kinetic energy rate of the pair in the frame of j (momentum is conserved,
    // so the frame does not matter): m_i v_ij . a_i
    double dKE = mi * (double(c.du) * axi + double(c.dv) * ayi + double(c.dw) * azi);
    double dTE = 2.0 * mi * mj * e_visc;  // both particles: e_visc times the partner's mass
    EXPECT_NEAR(dKE + dTE, 0.0, 1e-6 * (std::fabs(dKE) + 1e-12));
    EXPECT_LE(dKE, 0.0) << "viscosity only dissipates";
}

// Seen from j (vectors and gradient reversed), the pair gives the same
// terms with the roles exchanged.
TEST_P(ViscosityFixture, ReversedPairExchangesTheRoles) {
    const Pair& c = GetParam();
    const float rr2 = c.dx * c.dx + c.dy * c.dy + c.dz * c.dz;
    const float r = std::sqrt(rr2), q = r / h;
    const float dWdr = q < 1.0f ? (-3.0f * q + 2.25f * q * q) / (3.14159265f * h * h * h * h)
                                : -0.75f * (2 - q) * (2 - q) / (3.14159265f * h * h * h * h);
    const float F = dWdr / r;
    const ViscousPair v =
        viscosity_3D(pair_of(2, 1, -c.dx, -c.dy, -c.dz, -c.du, -c.dv, -c.dw, -F * c.dx,
                             -F * c.dy, -F * c.dz, 0.5f * (c_i + c_j), 2.0f / (rhoi + rhoj)));
    EXPECT_FLOAT_EQ(total(v.aj, 0), axi);
    EXPECT_FLOAT_EQ(total(v.aj, 2), azi);
    EXPECT_FLOAT_EQ(total(v.ai, 1), ayj);
    EXPECT_FLOAT_EQ(v.e, e_visc);
}

#if FM_VISC_ARTIFICIAL
// Pi acts only on approaching pairs (v.r < 0), pushing them apart along r.
TEST_P(ViscosityFixture, ActsOnlyOnApproachingPairs) {
    const Pair& c = GetParam();
    if (dot < 0.0f) {
        EXPECT_GT(axi * c.dx + ayi * c.dy + azi * c.dz, 0.0f) << "pushes i away from j";
        EXPECT_GT(e_visc, 0.0f);
        // Pi = -alpha*cbar*mu/rhobar with mu = h v.r/(r^2 + eta^2)
        float rr2 = c.dx * c.dx + c.dy * c.dy + c.dz * c.dz;
        double mu = h * double(dot) / (rr2 + cp.eta2);
        double Pi = -0.1 * 0.5 * (c_i + c_j) * mu / (0.5 * (rhoi + rhoj));
        EXPECT_NEAR(axi, -mj * Pi * frx, 1e-5 * std::fabs(mj * Pi * frx));
    } else {
        EXPECT_EQ(axi, 0.0f);
        EXPECT_EQ(ayi, 0.0f);
        EXPECT_EQ(azi, 0.0f);
        EXPECT_EQ(axj, 0.0f);
        EXPECT_EQ(e_visc, 0.0f);
    }
}
#else
// The laminar term opposes the relative velocity, approaching or not.
TEST_P(ViscosityFixture, OpposesTheRelativeVelocity) {
    const Pair& c = GetParam();
    EXPECT_LT(axi * c.du + ayi * c.dv + azi * c.dw, 0.0f);
    EXPECT_GT(e_visc, 0.0f);
}

// On a lattice, the laminar term of a particle summed over its neighbours
// approximates nu*lap(u): for u = z^2 (v = w = 0) it is 2*nu along x.
TEST(LaminarViscosity, LatticeSumGivesNuTimesLaplacian) {
    reset_solver_state();
    const float hh = 0.03f, dp = hh / 1.5f, rho = 1000.0f, nu = 1.0e-3f;
    kn.h[1] = hh;
    cp.eta2 = (0.1f * hh) * (0.1f * hh);
    cp.viscos_val = nu;
    const int i = 1, j = 2;
    pa.pm[j] = rho * dp * dp * dp;
    for (int a = -4; a <= 4; ++a)
        for (int b = -4; b <= 4; ++b)
            for (int c = -4; c <= 4; ++c) {
                float dx = -a * dp, dy = -b * dp, dz = -c * dp;  // x_i - x_j, i at the origin
                float rr2 = dx * dx + dy * dy + dz * dz;
                if (rr2 <= 0.0f || rr2 >= 4.0f * hh * hh) continue;
                float r = std::sqrt(rr2), q = r / hh;
                float dWdr = q < 1.0f ? (-3.0f * q + 2.25f * q * q) / (3.14159265f * hh * hh * hh * hh)
                                      : -0.75f * (2 - q) * (2 - q) / (3.14159265f * hh * hh * hh * hh);
                float uj = (c * dp) * (c * dp);
                const ViscousPair v = viscosity_3D(pair_of(i, j, dx, dy, dz, -uj, 0.0f, 0.0f,
                                                           dWdr / r * dx, dWdr / r * dy,
                                                           dWdr / r * dz, 0.0f, 1.0f / rho));
                for (int t = 0; t < 2; ++t) {
                    sw.ax[i] += v.ai[t][0];
                    sw.ay[i] += v.ai[t][1];
                    sw.az[i] += v.ai[t][2];
                }
            }
    EXPECT_NEAR(sw.ax[i], 2.0f * nu, 0.05f * 2.0f * nu) << sw.ax[i] / (2.0f * nu);
    EXPECT_NEAR(sw.ay[i], 0.0f, 1e-6f);
    EXPECT_NEAR(sw.az[i], 0.0f, 1e-6f);
}
#endif

INSTANTIATE_TEST_SUITE_P(Pairs, ViscosityFixture, ::testing::ValuesIn(pairs),
                         [](const auto& info) {
                             std::string s = info.param.name;
                             for (char& ch : s)
                                 if (ch == ' ' || ch == '-') ch = '_';
                             return s;
                         });

}  // namespace
