// Options and SETTINGS keys of the decomposition over MPI ranks
// (parallel.h). Declared in every build of the solver, so that a case's
// SETTINGS serves both; included by the driver alone, so that every build
// lists them in the same place.
#pragma once

#include "../common/options.h"
#include "../common/settings.h"
#include "parallel.h"

namespace sol::par {

inline fm::FlagOption mpi_stats_option{
    "--mpi-stats",
    "under MPI: write MPI_STATS at the end, per rank its particles, the halo and migration bytes per step "
    "and the time spent communicating"};
inline fm::TextOption mpi_faces_option{
    "--mpi-faces", "X1,X2,...",
    "under MPI on R ranks: the R-1 slab faces at the cell-column boundaries nearest these x (m), in "
    "increasing order, instead of faces balancing the particle counts; they stay for the run"};
inline fm::RealSetting mpi_rebalance_setting{
    "mpi_rebalance_share", 0.1, 0.0, 10.0,
    "under MPI: the slabs are cut again when a rank holds more than this share above the mean particle count"};

// Hands what was asked to the decomposition (after the options and
// SETTINGS are read).
inline void take_options() {
    asked.stats = mpi_stats_option.given();
    asked.faces = mpi_faces_option.given();
    asked.face_list = mpi_faces_option.value();
    asked.rebalance = mpi_rebalance_setting.value();
}

}  // namespace sol::par
