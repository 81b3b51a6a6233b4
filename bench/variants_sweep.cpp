// Sweep cost of each kernel and boundary model: one program per variant set
// (FM_BENCH_KERNEL, FM_BENCH_BC), timing the cell-list rebuild and the
// interaction sweep on the dam break of the examples (spacing 0.02).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "solver/grid_setup.h"
#include "solver/state.h"
#include "solver/units.h"

namespace {
namespace fs = std::filesystem;
using namespace sol;

// The example's answers with this program's kernel and boundary model.
void generate_case(const fs::path& dir) {
    std::ifstream in(fs::path(FM_SOURCE_DIR) / "examples" / "dambreak.answers");
    std::ofstream out(dir / "answers");
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (n == 1) line = std::to_string(FM_BENCH_KERNEL);
        if (n == 8) line = std::to_string(FM_BENCH_BC);
        if (n == 9 && FM_BENCH_BC != 1) continue;  // no wall viscosity asked
        out << line << "\n";
    }
    // Closed before the command runs, so that the buffered answers are on disk when the generator
    // reads them.
    out.close();
    std::string cmd = "cd '" + dir.string() + "' && '" FM_GEN_EXE "' < answers > gen.log";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "generator failed in %s\n", dir.c_str());
        std::exit(1);
    }
}

// The benchmark library may call BM_Sweep several times while it settles the iteration count; the
// static flag makes the case be generated and read only on the first call.
void load_case() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    // The process id keeps variant programs running at the same time out of each other's
    // directory.
    fs::path dir = fs::temp_directory_path() /
                   ("fm-variants-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    generate_case(dir);
    fs::path cwd = fs::current_path();
    fs::current_path(dir);
    std::FILE* saved = stdout;
    stdout = std::fopen("/dev/null", "w");
    getdata_3D();
    std::fclose(stdout);
    stdout = saved;
    // Go back before the delete, so that the process is not left in a removed directory.
    fs::current_path(cwd);
    fs::remove_all(dir);
    dr.grz = -9.81f;
    // List 1 takes particles 1 to nbf and is built once here; list 2 is rebuilt in every timed
    // iteration.
    ini_divide_3D(1);
    divide_3D(1, cp.nbf, 1);
    keep_list_3D();
}

// Interacting pairs (not both boundary), counted over the cell grid.
long long count_pairs() {
    ini_divide_3D(2);
    divide_3D(cp.nbp1, cp.np, 2);
    long long pairs = 0;
    const float fourh2 = kn.fourh2[1];
    for (int i = 1; i <= cp.np; ++i) {
        // Cell numbers start at 1; the subtraction lets % and / split them. With ncx = 10, ncy = 5
        // and nsheet = 50, cell 74 gives c = 73, so (3, 2, 1), and jc below turns that back into
        // 74.
        const int c = cell_of_3D(pa.xp[i], pa.yp[i], pa.zp[i]) - 1;
        const int cx = c % gr.ncx, cy = c / gr.ncx % gr.ncy, cz = c / gr.nsheet;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = cx + dx, y = cy + dy, z = cz + dz;
                    // Without this test x = -1 would name the last cell of the neighbouring row.
                    if (x < 0 || y < 0 || z < 0 || x >= gr.ncx || y >= gr.ncy || z >= gr.ncz)
                        continue;
                    const int jc = 1 + x + y * gr.ncx + z * gr.nsheet;
                    for (int l = 1; l <= 2; ++l)
                        for (int s = gr.ibeg[l][jc]; s < gr.ibeg[l][jc] + gr.nc[l][jc]; ++s) {
                            const int j = gr.ilist[l][s];
                            // Taking only j > i counts each pair once and leaves out the particle
                            // itself.
                            if (j <= i || (i <= cp.nb && j <= cp.nb)) continue;
                            const float ex = pa.xp[i] - pa.xp[j], ey = pa.yp[i] - pa.yp[j],
                                        ez = pa.zp[i] - pa.zp[j];
                            const float rr2 = ex * ex + ey * ey + ez * ez;
                            if (rr2 > 1e-18f && rr2 < fourh2) ++pairs;
                        }
                }
    }
    return pairs;
}

void BM_Sweep(benchmark::State& state) {
    load_case();
    const long long pairs = count_pairs();
    for (auto _ : state) {
        // The rebuild is inside the timed loop, so ns/pair covers it as well as the sweep.
        ini_divide_3D(2);
        divide_3D(cp.nbp1, cp.np, 2);
        dr.visc_dt = 0.0f;
        ac_3D();
        benchmark::DoNotOptimize(sw.ax[cp.np]);
    }
    state.counters["particles"] = cp.np;
    state.counters["boundary"] = cp.nb;
    state.counters["pairs"] = static_cast<double>(pairs);
    // Inverting the rate gives time / (iterations x pairs x 1e-9): 2 million pairs in 10 ms per
    // iteration is 0.01 / 0.002 = 5 ns.
    state.counters["ns/pair"] = benchmark::Counter(
        static_cast<double>(pairs) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Sweep)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
