// Threads of the solver: the sweep, the cell lists, the limits check and the
// time step run on OpenMP threads, all cores unless OMP_NUM_THREADS or
// --threads N ask for fewer. Results do not depend on the number.
#pragma once

#include <climits>
#include <cstdlib>

#ifdef _OPENMP
#include <omp.h>
#endif
#if defined(_OPENMP) && defined(__linux__)
#include <unistd.h>
#define FM_WAIT_POLICY_REEXEC 1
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

// Threads that wait by spinning keep their cores busy between the parallel
// loops of a step. On a machine shared with other work they take the core
// from the threads still working, and a run on many threads can be several
// times slower than on one. Unless the user chose a wait policy, the
// solver asks for sleeping waits. The OpenMP runtime reads OMP_WAIT_POLICY
// once, when the program is loaded, so the program starts itself again with
// it set (same process, arguments and open files; nothing has been read or
// written yet). If that fails the run goes on with the runtime's default.
// An MPI process, already known to its peers, is not started again: under
// mpirun the wait policy is set with -x OMP_WAIT_POLICY=passive.
inline void prefer_sleeping_waits(char** argv) {
#if defined(FM_WAIT_POLICY_REEXEC) && !defined(FM_MPI)
    if (std::getenv("OMP_WAIT_POLICY") != nullptr) return;
    const long long n = threads_option.given() ? threads_option.value() : omp_get_max_threads();
    if (n <= 1) return;
    char self[PATH_MAX];
    const ssize_t len = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) return;
    self[len] = '\0';
    if (::setenv("OMP_WAIT_POLICY", "passive", 1) != 0) return;
    ::execv(self, argv);
#else
    (void)argv;
#endif
}

// Number of the calling thread in its parallel region, and the region's
// threads (0 and 1 outside a region or without OpenMP).
inline int thread_number() {
#ifdef _OPENMP
    return omp_get_thread_num();
#else
    return 0;
#endif
}
inline int region_threads() {
#ifdef _OPENMP
    return omp_get_num_threads();
#else
    return 1;
#endif
}

// Threads of the regions that keep a line of counts per thread.
constexpr int max_counting_threads = 1024;
inline int counting_threads() {
    return threads_in_use < 1 ? 1 : threads_in_use < max_counting_threads ? threads_in_use : max_counting_threads;
}

// Share t of nt of the n items from b: [lo, hi), equal to one item.
struct Share {
    int lo, hi;
};
inline Share share_of(int b, int n, int t, int nt) {
    const long long N = n > 0 ? n : 0;
    return {b + static_cast<int>(N * t / nt), b + static_cast<int>(N * (t + 1) / nt)};
}

// The wait policy in force, as the runtime read it at start.
inline const char* wait_policy() {
    const char* w = std::getenv("OMP_WAIT_POLICY");
    return w != nullptr ? w : "runtime default";
}

}  // namespace sol
