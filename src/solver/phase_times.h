// Wall time of each part of the time loop, kept when --timings asks for it
// and printed at the end of the run. Without the option a timer costs one
// test of a flag.
#pragma once

#include <chrono>
#include <cstdio>

#include "../common/options.h"
#include "../common/output_file.h"

namespace sol {

enum Phase : int {
    ph_limits,       // limits check
    ph_lists,        // cell lists of the fluid (and of the moving boundary)
    ph_sweep_setup,  // per-particle quantities, cell-ordered copy, colours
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
        if (phase_times.on) phase_times.seconds[p_] += std::chrono::duration<double>(phase_clock::now() - t0_).count();
    }
    PhaseTimer(const PhaseTimer&) = delete;
    PhaseTimer& operator=(const PhaseTimer&) = delete;

private:
    Phase p_;
    phase_clock::time_point t0_{};
};

inline fm::FlagOption timings_option{
    "--timings", "print at the end the wall time of each part of the time loop (limits check, cell lists, sweep, ...)"};

// The table of phases: seconds, share of the time loop, and per step and
// particle; the rest of the loop (console, fault checks) last.
inline void print_phase_times(std::FILE* o, double loop_seconds, long long steps, long long particles, int threads,
                              const char* wait_policy) {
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
    fm::check_console();
}

}  // namespace sol
