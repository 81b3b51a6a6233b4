// What this machine gives to threads that do not depend on each other: the
// same fixed work on every thread, with nothing shared between them, so a
// perfect machine runs N threads in the time of one. Two kinds of work:
//   compute  - fused multiply-adds on 4 KB of floats per thread (L1), no
//              memory traffic;
//   stream   - a triad a = b + s c over 3 x 16 MB per thread (from memory).
// Usage: machine_ceiling [N ...]   (default 8)
// For each N it runs one thread and N threads in turn (A B A B, 3 rounds),
// keeps the fastest of each and prints the throughput of N threads over
// one: N * t(1) / t(N); N would be perfect. The solver's speed-up on N
// threads can be set against it (bench/solver_speed.sh prints both).
#include <omp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int compute_len = 1024;       // floats per thread
constexpr int compute_rounds = 4000000;  // 4 G multiply-adds per thread
constexpr size_t stream_len = 4u << 20;  // floats per array per thread (16 MB)
constexpr int stream_rounds = 120;  // 5.8 GB moved per thread

float sink = 0.0f;  // keeps the results alive
std::vector<std::vector<float>> arrays;  // a, b, c of each thread

// Seconds for every one of n threads to do the fixed work once.
double run(int n, bool stream) {
    const auto t0 = std::chrono::steady_clock::now();
    float total = 0.0f;
#pragma omp parallel num_threads(n) reduction(+ : total)
    {
        const int t = omp_get_thread_num();
        if (stream) {
            float* const a = arrays[3 * t].data();
            const float* const b = arrays[3 * t + 1].data();
            const float* const c = arrays[3 * t + 2].data();
            for (int r = 0; r < stream_rounds; ++r) {
                const float s = 0.5f + static_cast<float>(r);
#pragma omp simd
                for (size_t i = 0; i < stream_len; ++i) a[i] = b[i] + s * c[i];
                total += a[r];
            }
        } else {
            alignas(64) float y[compute_len];
            for (int i = 0; i < compute_len; ++i) y[i] = 1.0f + 1e-6f * static_cast<float>(i);
            const float a = 0.999999f, b = 1e-7f;
            for (int r = 0; r < compute_rounds; ++r) {
#pragma omp simd aligned(y : 64)
                for (int i = 0; i < compute_len; ++i) y[i] = y[i] * a + b;
            }
            total += y[t % compute_len];
        }
    }
    sink += total;
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> ns;
    for (int k = 1; k < argc; ++k) {
        char* end = nullptr;
        const long v = std::strtol(argv[k], &end, 10);
        if (end == argv[k] || *end != '\0' || v < 1 || v > 4096) {
            std::fprintf(stderr, "machine_ceiling: argument %d: expected a thread count 1..4096, got '%s'\n", k,
                         argv[k]);
            return 2;
        }
        ns.push_back(static_cast<int>(v));
    }
    if (ns.empty()) ns.push_back(8);
    std::printf("kind      threads   s (1 thr)   s (N thr)   N x t1 / tN\n");
    for (const bool stream : {false, true}) {
        if (stream) {
            // each thread's arrays, first touched by that thread
            int most = 1;
            for (int n : ns) most = n > most ? n : most;
            arrays.assign(3 * static_cast<size_t>(most), {});
#pragma omp parallel num_threads(most)
            {
                const int t = omp_get_thread_num();
                for (int k = 0; k < 3; ++k) arrays[3 * t + k].assign(stream_len, 1.0f + static_cast<float>(k));
            }
        }
        run(1, stream);  // warm-up
        for (int n : ns) {
            double best1 = 1e30, bestn = 1e30;
            for (int r = 0; r < 3; ++r) {
                const double t1 = run(1, stream), tn = run(n, stream);
                if (t1 < best1) best1 = t1;
                if (tn < bestn) bestn = tn;
            }
            std::printf("%-8s  %7d   %9.3f   %9.3f   %11.2f\n", stream ? "stream" : "compute", n, best1, bestn,
                        n * best1 / bestn);
        }
    }
    return sink == 12345.0f ? 1 : 0;
}
