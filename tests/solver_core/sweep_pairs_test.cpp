// The sweep's walk over cells and pairs, seen through recording stand-ins
// for the viscous pair term and the boundary model's pair: every pair
// within 2h met exactly once (within one cell too), fluid-boundary pairs from
// the fluid side, never a boundary-boundary pair, the periodic image across
// the y faces.
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "core_fixture.h"

namespace {

struct Call {
    int i, j;
    float dx, dy, dz, rr2;
};
// fluid-fluid pairs (the viscous stand-in) and fluid-boundary pairs (the
// boundary-pair stand-in) as the sweep hands them over
std::vector<Call> kernel_calls;
std::vector<std::pair<int, int>> force_calls;
// what the stand-in kernel returns: W and the gradient factor F (grad = F r)
float stub_W = 0.0f, stub_F = 0.0f;

}  // namespace

namespace sol {

KernelValue kernel_3D(float dx, float dy, float dz, float, int) {
    return {stub_W, stub_F * dx, stub_F * dy, stub_F * dz};
}

extern const bool kernel_tensile = true;
extern const bool viscosity_gradients = false;
extern const bool viscosity_stresses = false;

// Lanes past the last pair of a vector hold particle 0: not a pair.
ViscousPair viscosity_3D(const PairQ& q) {
    if (q.j != 0) kernel_calls.push_back({q.i, q.j, q.dx, q.dy, q.dz, q.rr2});
    ViscousPair v;
    for (int t = 0; t < 2; ++t)
        for (int c = 0; c < 3; ++c) v.ai[t][c] = v.aj[t][c] = -0.0f;
    v.e = 0.0f;
    return v;
}

// The boundary model's pair, either entry (a = 0: a lane past the last pair).
BoundaryPair boundary_stand_in(const PairQ& q) {
    if (q.i != 0) {
        force_calls.push_back({q.i, q.j});
        kernel_calls.push_back({q.i, q.j, q.dx, q.dy, q.dz, q.rr2});
    }
    return BoundaryPair{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
}
BoundaryPair celij_BC_3D(const PairQ& q) { return boundary_stand_in(q); }
BoundaryPair celij_BC_3D_plain(const PairQ& q, const PairSides&) { return boundary_stand_in(q); }

}  // namespace sol

using namespace coretest;

namespace {

const float hh = 0.03f;

struct Expected {
    float dx, dy, dz;
    bool same_cell;
};

// Pairs that must interact: not both boundary, both active, 1e-18 < r^2 <
// 4h^2, directly or, when periodic, across the y faces between the last and
// the first row of cells when the direct dy exceeds 4h (pair vector i - j
// for i < j).
std::map<std::pair<int, int>, Expected> brute_force(bool periodic) {
    std::map<std::pair<int, int>, Expected> m;
    const float fourh2 = kn.fourh2[1];
    const float L = static_cast<float>(cp.ymax_container_d - cp.ymin_container_d);
    auto row = [](int n) { return (cell_of_3D(pa.xp[n], pa.yp[n], pa.zp[n]) - 1) / gr.ncx % gr.ncy + 1; };
    for (int i = 1; i <= cp.np; ++i)
        for (int j = i + 1; j <= cp.np; ++j) {
            if (j <= cp.nb || !pa.iflag[i] || !pa.iflag[j]) continue;
            const float dx = pa.xp[i] - pa.xp[j], dz = pa.zp[i] - pa.zp[j];
            float dy = pa.yp[i] - pa.yp[j];
            if (periodic && std::fabs(dy) > 4 * hh && (row(i) == gr.ncy && row(j) == 1))
                dy -= L;
            if (periodic && std::fabs(dy) > 4 * hh && (row(j) == gr.ncy && row(i) == 1))
                dy += L;
            const float rr2 = dx * dx + dy * dy + dz * dz;
            if (rr2 > 1e-18f && rr2 < fourh2) {
                const bool same = cell_of_3D(pa.xp[i], pa.yp[i], pa.zp[i]) ==
                                  cell_of_3D(pa.xp[j], pa.yp[j], pa.zp[j]);
                m[{i, j}] = {dx, dy, dz, same};
            }
        }
    return m;
}

void random_cloud(unsigned seed, bool periodic) {
    fresh_case(hh);
    cp.rho0 = 1000.0f;
    cp.cs0 = 30.0f;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> ux(0.0f, 0.4f), uy(0.0f, 0.3f), uz(0.0f, 0.25f), uv(-1, 1);
    const int nbf = 150, nb = 220, np = 900;
    for (int n = 1; n <= np; ++n) {
        put(n, ux(rng), uy(rng), uz(rng));
        pa.up[n] = uv(rng);
        pa.wp[n] = uv(rng);
        if (n > nb && rng() % 10 == 0) pa.iflag[n] = 0;
    }
    // the container corners, and a few fluid particles on top of others
    put(1, 0.0f, 0.0f, 0.0f);
    put(2, 0.4f, 0.3f, 0.25f);
    for (int n = nb + 1; n <= nb + 20; ++n) {
        pa.xp[n + 20] = pa.xp[n];
        pa.yp[n + 20] = pa.yp[n];
        pa.zp[n + 20] = pa.zp[n];
    }
    counts(nbf, nb, np);
    cp.i_periodicOBs[2] = periodic ? 1 : 0;
    cp.vly = 0.3f;
    testing::internal::CaptureStdout();
    grid_setup_3D();
    testing::internal::GetCapturedStdout();
    if (!periodic)  // a few fluid particles above the grid box, clamped into the top layer
        for (int n = np - 10; n <= np; ++n) pa.zp[n] = gr.zmax + 0.5f * hh * (n - np + 11) / 11;
    for (int n = nb + 1; n <= np; ++n) {
        pa.rhop[n] = 1000.0f;
        pa.p[n] = 0.0f;
    }
}

void run_sweep() {
    kernel_calls.clear();
    force_calls.clear();
    ini_divide_3D(1);
    divide_3D(1, cp.nbf, 1);
    divide_3D(cp.nbfp1, cp.nb, 1);
    ini_divide_3D(2);
    divide_3D(cp.nbp1, cp.np, 2);
    dr.visc_dt = 0.0f;
    ac_3D();
}

}  // namespace

class SweepPairs : public testing::TestWithParam<bool> {};

TEST_P(SweepPairs, EveryPairWithin2hOnceFromEachCellPair) {
    const bool periodic = GetParam();
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        random_cloud(seed, periodic);
        const auto want = brute_force(periodic);
        run_sweep();
        ASSERT_GT(want.size(), 1000u);

        std::map<std::pair<int, int>, std::vector<Call>> got;
        float vmax = 0.0f;
        for (const Call& c : kernel_calls) {
            ASSERT_TRUE(c.i > cp.nb || c.j > cp.nb) << "boundary pair " << c.i << " " << c.j;
            got[{std::min(c.i, c.j), std::max(c.i, c.j)}].push_back(c);
        }
        for (const auto& [key, calls] : got) ASSERT_TRUE(want.count(key)) << key.first << " " << key.second;
        for (const auto& [key, e] : want) {
            auto it = got.find(key);
            ASSERT_NE(it, got.end()) << "missed pair " << key.first << " " << key.second;
            const auto& calls = it->second;
            const bool fluid_fluid = key.first > cp.nb;
            ASSERT_EQ(calls.size(), 1u) << key.first << " " << key.second;
            if (!fluid_fluid) EXPECT_EQ(calls[0].i, key.second) << "fluid-boundary pairs seen from the fluid side";
            for (const Call& c : calls) {
                const float s = c.i == key.first ? 1.0f : -1.0f;
                EXPECT_NEAR(c.dx, s * e.dx, 1e-6f);
                EXPECT_NEAR(c.dy, s * e.dy, 1e-6f);
                EXPECT_NEAR(c.dz, s * e.dz, 1e-6f);
                EXPECT_FLOAT_EQ(c.rr2, c.dx * c.dx + c.dy * c.dy + c.dz * c.dz);
                const int i = c.i, j = c.j;
                const float dot = c.dx * (pa.up[i] - pa.up[j]) + c.dy * (pa.vp[i] - pa.vp[j]) +
                                  c.dz * (pa.wp[i] - pa.wp[j]);
                vmax = std::max(vmax, dot / (c.rr2 + cp.eta2));
            }
        }
        EXPECT_EQ(dr.visc_dt, vmax);

        // one boundary force per fluid-boundary pair, on the fluid particle
        std::map<std::pair<int, int>, int> forces;
        for (auto [a, b] : force_calls) {
            ASSERT_GT(a, cp.nb);
            ASSERT_LE(b, cp.nb);
            ++forces[{b, a}];
        }
        size_t mixed = 0;
        for (const auto& [key, e] : want)
            if (key.first <= cp.nb) {
                ++mixed;
                EXPECT_EQ(forces[key], 1) << key.first << " " << key.second;
            }
        EXPECT_EQ(force_calls.size(), mixed);
        EXPECT_GT(mixed, 10u);
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndPeriodic, SweepPairs, testing::Bool());

TEST(SweepPairsEdges, PairsAtExactly2hAndCoincidentPairsAreSkipped) {
    fresh_case(0.5f);  // 2h = 1 exactly
    put(1, 0.0f, 0.0f, 0.0f);
    put(2, 4.0f, 4.0f, 4.0f);
    put(3, 1.25f, 1.25f, 1.25f);
    put(4, 2.25f, 1.25f, 1.25f);   // 3-4 exactly 2h apart, adjacent cells
    put(5, 1.25f, 2.25f, 1.25f);   // 3-5 exactly 2h apart
    put(6, 1.25f, 1.25f, 1.25f);   // on top of 3
    put(7, 3.0f, 3.0f, 3.0f);
    put(8, 3.0f, 3.0f, 3.9990234f);  // 7-8 just inside
    counts(2, 2, 8);
    testing::internal::CaptureStdout();
    grid_setup_3D();
    testing::internal::GetCapturedStdout();
    run_sweep();
    ASSERT_EQ(kernel_calls.size(), 1u);
    EXPECT_EQ(std::min(kernel_calls[0].i, kernel_calls[0].j), 7);
}

TEST(SweepPairsEdges, BoundaryParticlesNeverMeetEachOther) {
    fresh_case(0.05f);
    for (int n = 1; n <= 30; ++n) put(n, 0.01f * (n % 5), 0.01f * (n / 5), 0.0f);
    put(31, 0.5f, 0.5f, 0.5f);
    counts(20, 30, 31);
    testing::internal::CaptureStdout();
    grid_setup_3D();
    testing::internal::GetCapturedStdout();
    run_sweep();
    EXPECT_TRUE(kernel_calls.empty());
    EXPECT_TRUE(force_calls.empty());
}

// The pressure factor of a fluid pair, with and without the tensile term
// (R = 0.01 pr for positive pressure, 0.2 |pr| otherwise, times (W Wdx)^4).
struct TensileCase {
    float p1, p2;
    int tensile;  // 0: W Wdx = 0, so the tensile term vanishes
    double pcorr;  // worked out by hand for rho = 1000, W Wdx = 0.6
};
// pr = p/1e6; (0.6)^4 = 0.1296
const TensileCase tensile_cases[] = {
    {2000.0f, -1000.0f, 1, 0.001 + (0.01 * 0.002 + 0.2 * 0.001) * 0.1296},
    {-500.0f, 3000.0f, 1, 0.0025 + (0.2 * 0.0005 + 0.01 * 0.003) * 0.1296},
    {-400.0f, -600.0f, 1, -0.001 + (0.2 * 0.0004 + 0.2 * 0.0006) * 0.1296},
    {2000.0f, -1000.0f, 0, 0.001},
};

class TensilePressure : public testing::TestWithParam<TensileCase> {};

TEST_P(TensilePressure, FactorOfThePressureTermOnBothParticles) {
    const TensileCase c = GetParam();
    fresh_case(hh);  // cells of side 0.06
    make_grid(0.0f, 0.0f, 0.0f, 4, 4, 4);
    put(1, 0.05f, 0.05f, 0.05f, 3.0f);
    put(2, 0.08f, 0.07f, 0.05f, 2.0f);  // the next cell in x
    counts(0, 0, 2);
    pa.p[1] = c.p1;
    pa.p[2] = c.p2;
    kn.Wdx[1] = c.tensile ? 2.0f : 0.0f;
    stub_W = 0.3f;
    stub_F = -1.5f;
    ini_divide_3D(2);
    divide_3D(1, 2, 2);
    kernel_calls.clear();
    ac_3D();
    stub_W = stub_F = 0.0f;
    ASSERT_EQ(kernel_calls.size(), 1u);
    const double fx = -1.5 * (0.05f - 0.08f), fy = -1.5 * (0.05f - 0.07f);
    EXPECT_NEAR(pa.dudt[1], -fx * c.pcorr * 2.0, 1e-6 * std::fabs(fx * c.pcorr));
    EXPECT_NEAR(pa.dvdt[1], -fy * c.pcorr * 2.0, 1e-6 * std::fabs(fy * c.pcorr));
    EXPECT_NEAR(pa.dudt[2], fx * c.pcorr * 3.0, 1e-6 * std::fabs(fx * c.pcorr));
    EXPECT_NEAR(pa.dvdt[2], fy * c.pcorr * 3.0, 1e-6 * std::fabs(fy * c.pcorr));
}

INSTANTIATE_TEST_SUITE_P(Cases, TensilePressure, testing::ValuesIn(tensile_cases));
