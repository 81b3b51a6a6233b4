// The solver's whole shared state: one instance per run, its tables sized
// once (state_tables.h).
#pragma once

#include "extensions.h"
#include "state_boundary.h"
#include "state_case.h"
#include "state_grid.h"
#include "state_kernel.h"
#include "state_moving.h"
#include "state_particles.h"
#include "state_tables.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace sol {

// Calls f(pointer, rows, name) for every table of the state.
template <class F>
void for_each_table(F&& f) {
    pa.tables(f);
    sw.tables(f);
    slot_copy.tables(f);
    gr.tables(f);
    bg.tables(f);
    wg.tables(f);
    kc.tables(f);
    mo.tables(f);
}

// Bytes the tables of the given kinds take at the rows of `capacity`.
std::size_t table_bytes_needed(std::initializer_list<Rows> kinds);

// Frees the tables of the given kinds and takes them again, zero-filled, at
// the rows of `capacity`. `what` names the case in the message that ends
// the program when the memory cannot be had.
void retake_tables(std::initializer_list<Rows> kinds, const std::string& what);
void take_all_tables(const std::string& what);

// A case loaded under lifted capacities: the particle, slot and boundary
// tables sized from its counts, the normals only under the repulsive-force
// model (their contents are lost; called before any particle is read).
void size_tables_for_case(int np, int nb, int i_BC_kind);

// The cell tables of a lifted grid of nct cells, with room for its top to
// rise to twice its height, and never fewer than the default capacity.
void size_cell_tables_for_grid(long long nct);

// Pages of tables to be made present and writable at once (whole pages
// of the rows asked for). The tables come zero-filled from the system
// without memory behind them: a page is first read as the shared zero page
// and gets its own frame at its first write. When several threads write a
// table first, their faults contend for the lock of its page table; each
// write to a page first read as zeros also makes every processor of the
// run drop its cached translation (an interrupt to each; on a virtual
// machine a round trip to the host). Asked for ahead, the pages come
// without either, the tables going to the threads whole, largest first.
// Contents stay as they are.
class PagesAhead {
public:
    template <class T>
    void rows(T* p, long long first, long long end, bool unless_present = false) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
        if (p == nullptr || first < 0 || end <= first) return;
        const std::uintptr_t lo = (reinterpret_cast<std::uintptr_t>(p + first) + page - 1) & ~(page - 1);
        const std::uintptr_t hi = reinterpret_cast<std::uintptr_t>(p + end) & ~(page - 1);
        if (hi <= lo) return;
        unsigned char present = 0;
        if (unless_present && ::mincore(reinterpret_cast<void*>(lo), page, &present) == 0 && (present & 1) != 0)
            return;
        ranges_.push_back({lo, hi});
#else
        (void)p, (void)first, (void)end, (void)unless_present;
#endif
    }
    void take(int threads) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
        std::sort(ranges_.begin(), ranges_.end(),
                  [](const Range& x, const Range& y) { return x.hi - x.lo > y.hi - y.lo; });
        const int n = static_cast<int>(ranges_.size());
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
        for (int k = 0; k < n; ++k)
            ::madvise(reinterpret_cast<void*>(ranges_[k].lo), ranges_[k].hi - ranges_[k].lo, MADV_POPULATE_WRITE);
#else
        (void)threads;
#endif
        ranges_.clear();
    }

private:
    static constexpr std::uintptr_t page = 4096;
    struct Range {
        std::uintptr_t lo, hi;
    };
    std::vector<Range> ranges_;
};

// The pages of the rows the steps use, once the case is loaded and before
// the time loop: a table the loading has written (positions, the boundary
// lists, ...) keeps the pages it has; one it has not touched gets the rows
// from particle nstart (the steps never write the boundary rows below it),
// every slot and every cell. Left to their first writes: the vorticity sums
// (snapshot steps only; a run without one reads them as zeros), the SPS
// stresses of a viscous term without them, and the corrected kernel
// gradient's matrices of a run without it (never touched).
void populate_tables(int np, int nb, int nstart, int nct, bool stresses, int threads);

// Zero-fills the whole state again at the default capacities (tests that
// load several cases in one process start each from a fresh state).
void reset_solver_state();

// The tables at the default capacities, taken once at the start of the
// program. These functions are defined out of line in ini_divide_3D.cpp,
// which every program of the solver's units links (so that each unit does
// not compile them again).
void take_default_tables();
inline const bool default_tables_taken = (take_default_tables(), true);

}  // namespace sol
