// Threads of the solver: the sweep, the cell lists, the limits check and the
// time step run on OpenMP threads, all cores unless OMP_NUM_THREADS or
// --threads N ask for fewer. Results do not depend on the number.
#pragma once

#ifdef _OPENMP
#include <omp.h>
#endif

#include "../common/options.h"
#include "state_case.h"

namespace sol {

inline fm::IntOption threads_option{"--threads", "N", 1, 4096,
                                    "run on N threads (default: OMP_NUM_THREADS, else all cores); "
                                    "the results are the same for any N"};

// After the options are parsed: --threads, else OMP_NUM_THREADS, else all
// cores.
inline void apply_threads_option() {
#ifdef _OPENMP
    threads_in_use = threads_option.given() ? static_cast<int>(threads_option.value()) : omp_get_max_threads();
#else
    threads_in_use = 1;
#endif
}

}  // namespace sol
