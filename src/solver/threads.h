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
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#define FM_WAIT_POLICY_REEXEC 1
#endif
#include <string>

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

// How threads wait between the parallel loops of a step. A sleeping thread
// must be woken by the last one to arrive, which on a virtual machine can
// take longer than a whole phase of the sweep; a spinning thread answers at
// once but holds its core. On cores shared with other work, spinning takes
// the core from the threads still working, and a run on 8 threads was
// several times slower than on one. So unless the user chose (with
// OMP_WAIT_POLICY or GOMP_SPINCOUNT), a run on several threads looks at the
// cores it may use for a moment: if at least as many are idle as it has
// threads, its threads spin for about 10 ms before they sleep
// (GOMP_SPINCOUNT=300000), otherwise they sleep at once
// (OMP_WAIT_POLICY=passive). The OpenMP runtime reads both once, when the
// program is loaded, so the program starts itself again with them set
// (same process, arguments and open files; nothing has been read or
// written yet); GCC's runtime spins that long by default, so a run that
// spins goes on without the restart. If that fails the run goes on with
// the runtime's default.
// An MPI process, already known to its peers, is not started again: under
// mpirun the wait policy is set with -x OMP_WAIT_POLICY=passive.
constexpr const char* spin_before_sleep = "300000";
constexpr const char* waits_chosen_env = "FLUXMARE_WAITS";

#if defined(FM_WAIT_POLICY_REEXEC)
// Of the processors this process may run on, those idle for at least half
// of a 20 ms sample (/proc/stat, which counts in 10 ms ticks: an idle or a
// busy processor advances its count by at least one in that time); -1 if
// that cannot be read. When nothing but this process is runnable on the
// whole machine at the first look (procs_running of /proc/stat is 1),
// every processor it may use is idle, without the sample.
inline int idle_processors() {
    cpu_set_t mine;
    if (::sched_getaffinity(0, sizeof mine, &mine) != 0) return -1;
    struct Sample {
        long long busy[CPU_SETSIZE], idle[CPU_SETSIZE];
        bool seen[CPU_SETSIZE];
        int running;
    };
    static Sample a, b;
    auto read = [](Sample& x) {
        std::FILE* f = std::fopen("/proc/stat", "r");
        if (f == nullptr) return false;
        for (int c = 0; c < CPU_SETSIZE; ++c) x.seen[c] = false;
        x.running = -1;
        char line[512];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            int c = 0;
            long long v[8] = {};
            if (std::strncmp(line, "procs_running ", 14) == 0) {
                if (std::sscanf(line + 14, "%d", &x.running) != 1) x.running = -1;
                continue;
            }
            if (line[0] != 'c' || line[1] != 'p' || line[2] != 'u' || line[3] < '0' || line[3] > '9' ||
                std::sscanf(line, "cpu%d %lld %lld %lld %lld %lld %lld %lld %lld", &c, &v[0], &v[1], &v[2], &v[3],
                            &v[4], &v[5], &v[6], &v[7]) != 9 ||
                c < 0 || c >= CPU_SETSIZE)
                continue;
            x.idle[c] = v[3] + v[4];
            x.busy[c] = v[0] + v[1] + v[2] + v[5] + v[6] + v[7];
            x.seen[c] = true;
        }
        std::fclose(f);
        return true;
    };
    if (!read(a)) return -1;
    if (a.running == 1) return CPU_COUNT(&mine);
    const struct timespec pause = {0, 20000000};
    ::nanosleep(&pause, nullptr);
    if (!read(b)) return -1;
    int idle = 0;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (!CPU_ISSET(c, &mine) || !a.seen[c] || !b.seen[c]) continue;
        const long long di = b.idle[c] - a.idle[c], db = b.busy[c] - a.busy[c];
        if (di + db > 0 && 2 * di >= di + db) ++idle;
    }
    return idle;
}
#endif

inline void choose_waits(char** argv) {
#if defined(FM_WAIT_POLICY_REEXEC) && !defined(FM_MPI)
    if (std::getenv("OMP_WAIT_POLICY") != nullptr || std::getenv("GOMP_SPINCOUNT") != nullptr) return;
    const long long n = threads_option.given() ? threads_option.value() : omp_get_max_threads();
    if (n <= 1) return;
    char self[PATH_MAX];
    const ssize_t len = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) return;
    self[len] = '\0';
    const int idle = idle_processors();
    const bool spin = idle >= n;
    char why[128];
    std::snprintf(why, sizeof why, "%s (%d idle processors at start for %lld threads)",
                  spin ? "spin, then sleep" : "passive", idle < 0 ? 0 : idle, n);
#if defined(__GNUC__) && !defined(__clang__)
    // GCC's runtime, unasked, spins as long before it sleeps when the
    // threads do not outnumber the processors: no restart
    if (spin) {
        ::setenv(waits_chosen_env, why, 1);
        return;
    }
#endif
    if (::setenv("OMP_WAIT_POLICY", "passive", 1) != 0) return;
    if (spin && ::setenv("GOMP_SPINCOUNT", spin_before_sleep, 1) != 0) return;
    if (::setenv(waits_chosen_env, why, 1) != 0) return;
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

// Whether waiting threads spin before they sleep, as the runtime read its
// settings at start (GOMP_SPINCOUNT, else OMP_WAIT_POLICY: the runtime's
// default spins).
inline bool threads_spin() {
    static const bool spin = [] {
        const char* count = std::getenv("GOMP_SPINCOUNT");
        if (count != nullptr) return !(count[0] == '0' && count[1] == '\0');
        const char* w = std::getenv("OMP_WAIT_POLICY");
        return w == nullptr || (std::string(w) != "passive" && std::string(w) != "PASSIVE");
    }();
    return spin;
}

// The wait policy in force, as the runtime read it at start.
inline std::string wait_policy() {
    const char* chosen = std::getenv(waits_chosen_env);
    if (chosen != nullptr) return chosen;
    const char* w = std::getenv("OMP_WAIT_POLICY");
    const char* spin = std::getenv("GOMP_SPINCOUNT");
    std::string r = w != nullptr ? w : spin != nullptr ? "" : "runtime default";
    if (spin != nullptr) r += std::string(r.empty() ? "" : ", ") + "GOMP_SPINCOUNT=" + spin;
    return r;
}

}  // namespace sol
