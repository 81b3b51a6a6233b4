// The interaction sweep (ac_3D) on a block of fluid resting on a floor of
// boundary particles, laid in the generator's order (x outer, z inner), at
// 25k to 200k fluid particles. Reports the time per interacting pair and
// per particle; the cost per particle should not grow with the size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "grid_setup.h"
#include "kernel_tables.h"
#include "state.h"
#include "units.h"

namespace {

using namespace sol;

const float dp = 0.02f;
const int nz_fluid = 20;

// Floor and block for about n fluid particles; returns the pair count.
long long build_case(int n) {
    reset_solver_state();
    // the largest block's floor holds more boundary rows than the default
    // capacity: tables sized for the case, as --max-particles does
    lift_capacity(2LL * n + 100000, "the benchmark");
    size_tables_for_case(2 * n + 100000, n / 4 + 50000, 1);
    const int side = static_cast<int>(std::lround(std::sqrt(double(n) / nz_fluid)));
    const int nx = side, ny = side;
    cp.i_kernel = 2;
    cp.h = 0.92f * std::sqrt(3.0f) * dp;
    cp.rho0 = 1000.0f;
    cp.B = 42042.863f;
    cp.gamma = 7.0f;
    cp.i_gamma = 7;
    cp.cs0 = std::sqrt(cp.gamma * cp.B / cp.rho0);
    cp.h_SWL = nz_fluid * dp;
    cp.eps = 0.5f;
    cp.viscos_val = 1e-6f;
    cp.visc_wall = 1e-6f;
    cp.vnorm_mass = 1.0f;
    cp.cbc1 = 1.0f;
    cp.cbc2 = 1.0f;
    cp.dx = cp.dy = cp.dz = dp;
    dr.grz = -9.81f;
    std::FILE* keep = stdout;
    stdout = std::fopen("/dev/null", "w");
    kernel_tables_3D();
    cp.eta = 0.1f * cp.h;
    cp.eta2 = cp.eta * cp.eta;

    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    int k = 0;
    // two floor layers under the block and a margin
    for (int ix = -2; ix < nx + 2; ++ix)
        for (int iy = -2; iy < ny + 2; ++iy)
            for (int l = 0; l < 2; ++l) {
                ++k;
                pa.xp[k] = ix * dp;
                pa.yp[k] = iy * dp;
                pa.zp[k] = -l * dp;
                pa.rhop[k] = 1000.0f;
                pa.pm[k] = 1000.0f * dp * dp * dp;
                pa.iflag[k] = 1;
                bg.zn[k] = 1.0f;
                bg.xt1[k] = 1.0f;
                bg.yt2[k] = 1.0f;
                bg.dist1m[k] = bg.dist1p[k] = bg.dist2m[k] = bg.dist2p[k] = dp;
            }
    const int nb = k;
    for (int ix = 0; ix < nx; ++ix)
        for (int iy = 0; iy < ny; ++iy)
            for (int iz = 1; iz <= nz_fluid; ++iz) {
                ++k;
                pa.xp[k] = ix * dp + 0.05f * dp * u(rng);
                pa.yp[k] = iy * dp + 0.05f * dp * u(rng);
                pa.zp[k] = iz * dp + 0.05f * dp * u(rng);
                pa.up[k] = 0.01f * u(rng);
                pa.vp[k] = 0.01f * u(rng);
                pa.wp[k] = 0.01f * u(rng);
                const float depth = cp.h_SWL - pa.zp[k];
                pa.rhop[k] = cp.rho0 * (1.0f + cp.rho0 * 9.81f * depth / (7.0f * cp.B));
                pa.p[k] = 1000.0f * 9.81f * depth;
                pa.pm[k] = 1000.0f * dp * dp * dp;
                pa.iflag[k] = 1;
                sw.tau_xy[k] = 1e-4f * u(rng);
                sw.tau_xx[k] = 1e-4f * u(rng);
            }
    cp.nbf = cp.nb = nb;
    cp.np = k;
    cp.nbfp1 = cp.nbp1 = nb + 1;
    cp.nstart = nb + 1;
    grid_setup_3D();
    std::fclose(stdout);
    stdout = keep;

    ini_divide_3D(1);
    divide_3D(1, cp.nbf, 1);
    ini_divide_3D(2);
    divide_3D(cp.nbp1, cp.np, 2);

    // interacting pairs (not both boundary), counted over the cell grid
    long long pairs = 0;
    const float fourh2 = kn.fourh2[1];
    for (int i = cp.nbp1; i <= cp.np; ++i) {
        const int c = cell_of_3D(pa.xp[i], pa.yp[i], pa.zp[i]) - 1;
        const int cx = c % gr.ncx, cy = c / gr.ncx % gr.ncy, cz = c / gr.nsheet;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = cx + dx, y = cy + dy, z = cz + dz;
                    if (x < 0 || y < 0 || z < 0 || x >= gr.ncx || y >= gr.ncy || z >= gr.ncz) continue;
                    const int jc = 1 + x + y * gr.ncx + z * gr.nsheet;
                    for (int l = 1; l <= 2; ++l)
                        for (int s = gr.ibeg[l][jc]; s < gr.ibeg[l][jc] + gr.nc[l][jc]; ++s) {
                            const int j = gr.ilist[l][s];
                            if (j > cp.nb && j <= i) continue;  // fluid pairs once
                            const float ex = pa.xp[i] - pa.xp[j], ey = pa.yp[i] - pa.yp[j],
                                        ez = pa.zp[i] - pa.zp[j];
                            const float rr2 = ex * ex + ey * ey + ez * ez;
                            if (rr2 > 1e-18f && rr2 < fourh2) ++pairs;
                        }
                }
    }
    return pairs;
}

void BM_sweep(benchmark::State& state) {
    const long long pairs = build_case(static_cast<int>(state.range(0)));
    const int particles = cp.np;
    for (auto _ : state) {
        dr.visc_dt = 0.0f;
        ac_3D();
        benchmark::DoNotOptimize(pa.dudt[cp.np]);
    }
    state.counters["particles"] = particles;
    state.counters["pairs"] = static_cast<double>(pairs);
    state.counters["ns/pair"] = benchmark::Counter(
        static_cast<double>(pairs) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["ns/particle"] = benchmark::Counter(
        static_cast<double>(particles) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The list rebuild of one stage, for comparison.
void BM_lists(benchmark::State& state) {
    build_case(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ini_divide_3D(2);
        divide_3D(cp.nbp1, cp.np, 2);
        benchmark::DoNotOptimize(gr.ilist[2][1]);
    }
    state.counters["ns/particle"] = benchmark::Counter(
        static_cast<double>(cp.np) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The machine is shared: run with --benchmark_repetitions=N and compare the
// minima, which noise from other processes can only raise.
double min_of(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_sweep)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", min_of);
BENCHMARK(BM_lists)->Arg(25000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
