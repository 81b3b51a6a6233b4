// The solver's --max-particles option and the max_particles key of the
// case's SETTINGS file (written there by the generator's --max-particles).
#pragma once

#include <cstdio>
#include <string>

#include "../common/options.h"
#include "../common/settings.h"
#include "state.h"

namespace sol {

inline fm::IntOption max_particles_option{
    "--max-particles", "N", 1, max_particles_limit,
    "lift the capacities of 299999 particles and 19999 boundary particles (and 300000 cells) to N "
    "particles, N boundary particles and the cells of the case's grid: every table is then sized from "
    "the case once at loading, as far as memory allows. Overrides max_particles of SETTINGS."};

inline fm::IntSetting max_particles_setting{
    "max_particles", npar_default - 1, 1, max_particles_limit,
    "capacity of the case in particles (and boundary particles), as --max-particles N; "
    "the generator run with --max-particles N writes it"};

// Lifts the capacities when the option or the setting asks for it; without
// either the default capacities stay.
inline void apply_capacity_options() {
    if (max_particles_option.given())
        lift_capacity(max_particles_option.value(), "--max-particles " + std::to_string(max_particles_option.value()));
    else if (max_particles_setting.given())
        lift_capacity(max_particles_setting.value(),
                      "max_particles = " + std::to_string(max_particles_setting.value()) + " in SETTINGS");
}

// The peak memory of the run, under lifted capacities.
inline void report_peak_memory(std::FILE* o) {
    const double peak = peak_memory_bytes();
    if (peak <= 0.0) return;
    std::fprintf(o, " Peak memory: %.1f MB, %.0f bytes per particle\n", peak / 1048576.0,
                 cp.np > 0 ? peak / cp.np : 0.0);
}

}  // namespace sol
