// Wall time of each part of the time loop, kept when --timings asks for it
// and printed at the end of the run. Without the option a timer costs one
// test of a flag.
#pragma once

#include <chrono>
#include <cstdio>

#include "../common/options.h"
#include "../common/output_file.h"
#include "state.h"

namespace sol {

enum Phase : int {
    ph_limits,       // limits check
    ph_lists,        // cell lists of the fluid (and of the moving boundary)
    ph_sweep_setup,  // per-particle quantities, cell-ordered copy
    ph_sweep,        // the pair sweep
    ph_closing,      // rates handed over, gravity, position rates, stresses
    ph_time_step,    // variable time step
    ph_integration,  // the step's updates of the state
    ph_moving,       // moving objects and their normals
    ph_shepard,      // density filter
    ph_energy,       // ENERGY records
    ph_output,       // snapshots and the other per-step output
    ph_health,       // the check of the state after each step
    ph_count
};

inline const char* const phase_names[ph_count] = {
    "limits check", "cell lists",  "sweep setup",   "pair sweep",    "closing",  "variable step",
    "integration",  "moving objects", "density filter", "energy", "output", "health check"};

struct PhaseTimes {
    bool on = false;
    double seconds[ph_count] = {};
    long long calls[ph_count] = {};
    // the walk's phases summed over its threads: at work, and waiting at
    // their ends for the others
    double walk_work = 0.0, walk_wait = 0.0;
};
inline PhaseTimes phase_times;

using phase_clock = std::chrono::steady_clock;

// Adds the time from its construction to its destruction to one phase.
class PhaseTimer {
public:
    explicit PhaseTimer(Phase p) : p_(p) {
        if (phase_times.on) t0_ = phase_clock::now();
    }
    ~PhaseTimer() {
        if (!phase_times.on) return;
        phase_times.seconds[p_] += std::chrono::duration<double>(phase_clock::now() - t0_).count();
        ++phase_times.calls[p_];
    }
    PhaseTimer(const PhaseTimer&) = delete;
    PhaseTimer& operator=(const PhaseTimer&) = delete;

private:
    Phase p_;
    phase_clock::time_point t0_{};
};

inline fm::FlagOption timings_option{
    "--timings", "print at the end the wall time of each part of the time loop (limits check, cell lists, sweep, ...)"};

// Interacting pairs of the cell-ordered copy the last sweep used: pairs
// closer than 2h and farther than 1e-9 m, not both boundary particles, each
// counted once (with the images across y in a periodic grid): a particle
// with the later slots of its own cell and of the next one in x, and the
// rows of three cells of y + 1 in its plane and of y - 1, y, y + 1 in the
// plane above. For the time per pair of the figures; not part of a run.
inline long long count_interacting_pairs() {
    const SlotCopy& c = slot_copy;
    const int ncx = gr.ncx, ncy = gr.ncy, ncz = gr.ncz, ns = gr.nsheet, nb = cp.nb;
    if (c.cstart == nullptr || gr.nct < 1 || c.cstart[gr.nct] <= 0) return 0;
    const bool periodic = cp.i_periodicOBs[2] == 1;
    const float period = static_cast<float>(cp.ymax_container_d - cp.ymin_container_d);
    const float fourh2 = 4.0f * cp.h * cp.h;
    long long pairs = 0;
#pragma omp parallel for schedule(dynamic, 16) reduction(+ : pairs) num_threads(threads_in_use)
    for (int ic = 1; ic <= ncx * ncy * ncz; ++ic) {
        const int ix = (ic - 1) % ncx, iy = (ic - 1) / ncx % ncy, iz = (ic - 1) / ns;
        // the cells x-1..x+1 of a row are one run of slots
        const int x0 = ix > 0 ? ix - 1 : 0, x1 = ix + 1 < ncx ? ix + 1 : ncx - 1;
        struct Row {
            int b, e;
            float shift;
        } rows[4];
        int nrows = 0;
        const int ahead[4][2] = {{0, 1}, {1, -1}, {1, 0}, {1, 1}};  // (dz, dy)
        for (const auto& d : ahead) {
            const int jz = iz + d[0];
            int jy = iy + d[1];
            float shift = 0.0f;
            if (periodic && jy < 0) jy += ncy, shift = -period;
            if (periodic && jy >= ncy) jy -= ncy, shift = period;
            if (jy < 0 || jy >= ncy || jz >= ncz) continue;
            const int row = jy * ncx + jz * ns;
            rows[nrows++] = {c.cstart[row + x0], c.cstart[row + x1 + 1], shift};
        }
        const int own_end = c.cstart[(ic - 1) - ix + x1 + 1];
        for (int s = c.cstart[ic - 1]; s < c.cstart[ic]; ++s) {
            const bool wall = c.id[s] <= nb;
            const float xs = c.x[s], ys = c.y[s], zs = c.z[s];
            auto count = [&](int b, int e, float shift) {
                int n = 0;
#pragma omp simd reduction(+ : n)
                for (int t = b; t < e; ++t) {
                    const float ex = xs - c.x[t], ey = ys - (c.y[t] + shift), ez = zs - c.z[t];
                    const float r2 = ex * ex + ey * ey + ez * ez;
                    n += (!wall || c.id[t] > nb) && r2 > 1e-18f && r2 < fourh2 ? 1 : 0;
                }
                return n;
            };
            long long n = count(s + 1, own_end, 0.0f);
            for (int k = 0; k < nrows; ++k) n += count(rows[k].b, rows[k].e, rows[k].shift);
            pairs += n;
        }
    }
    return pairs;
}

// The table of phases: seconds, share of the time loop, and per step and
// particle; the rest of the loop (console, fault checks) last.
inline void print_phase_times(std::FILE* o, double loop_seconds, long long steps, long long particles, int threads,
                              const char* wait_policy, double before_loop, double after_loop, double first_step) {
    const long long sweeps = phase_times.calls[ph_sweep];
    const double per = steps > 0 && particles > 0 ? 1e9 / (static_cast<double>(steps) * particles) : 0.0;
    std::fprintf(o, " Wall time of the time loop by part (%lld steps, %lld particles, %d threads, waits %s):\n",
                 steps, particles, threads, wait_policy);
    std::fprintf(o, "   %-16s %10s %7s %12s\n", "part", "seconds", "share", "ns/particle-step");
    double sum = 0.0;
    auto line = [&](const char* name, double s) {
        const double share = loop_seconds > 0.0 ? 100.0 * s / loop_seconds : 0.0;
        std::fprintf(o, "   %-16s %10.4f %6.1f%% %12.2f\n", name, s, share, s * per);
    };
    for (int k = 0; k < ph_count; ++k) {
        line(phase_names[k], phase_times.seconds[k]);
        sum += phase_times.seconds[k];
    }
    line("rest", loop_seconds - sum);
    line("time loop", loop_seconds);
    if (sweeps > 0) {
        const long long pairs = count_interacting_pairs();
        const double sweep_ns = 1e9 * phase_times.seconds[ph_sweep] / (static_cast<double>(sweeps) * pairs);
        const double loop_ns = 1e9 * loop_seconds / (static_cast<double>(sweeps) * pairs);
        std::fprintf(o, "   %lld sweeps; %lld interacting pairs in the last (%.1f neighbours per particle): %.2f ns per pair in the sweep, %.2f in the whole loop\n",
                     sweeps, pairs, particles > 0 ? 2.0 * pairs / particles : 0.0, pairs > 0 ? sweep_ns : 0.0,
                     pairs > 0 ? loop_ns : 0.0);
    }
    if (steps >= 2 && particles > 0)
        std::fprintf(o, "   the first step took %.4f s; the %lld after it %.2f ns per particle-step\n", first_step,
                     steps - 1, 1e9 * (loop_seconds - first_step) / (static_cast<double>(steps - 1) * particles));
    std::fprintf(o, "   outside the time loop: %.4f s before it (the case read, the first lists, the opening outputs), "
                    "%.4f s after it (the final state)\n",
                 before_loop, after_loop);
    const double walk = phase_times.walk_work + phase_times.walk_wait;
    if (threads > 1 && walk > 0.0)
        std::fprintf(o, "   the walk's threads spent %.1f %% of their time at work, %.1f %% waiting for each other\n",
                     100.0 * phase_times.walk_work / walk, 100.0 * phase_times.walk_wait / walk);
    fm::check_console();
}

}  // namespace sol
