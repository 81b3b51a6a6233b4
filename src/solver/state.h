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
inline std::size_t table_bytes_needed(std::initializer_list<Rows> kinds) {
    std::size_t s = 0;
    for_each_table([&](auto*& p, Rows r, const char*) {
        for (Rows k : kinds)
            if (k == r) s += fm::TableStore::bytes_of<std::remove_reference_t<decltype(*p)>>(capacity.rows(r));
    });
    return s;
}

// Frees the tables of the given kinds and takes them again, zero-filled, at
// the rows of `capacity`. `what` names the case in the message that ends
// the program when the memory cannot be had.
inline void retake_tables(std::initializer_list<Rows> kinds, const std::string& what) {
    auto hit = [&](int kind) {
        for (Rows k : kinds)
            if (static_cast<int>(k) == kind) return true;
        return false;
    };
    table_store().release_unless([&](int kind) { return !hit(kind); });
    const std::size_t need = table_bytes_needed(kinds);
    for_each_table([&](auto*& p, Rows r, const char*) {
        if (hit(static_cast<int>(r)) && !table_store().take(p, capacity.rows(r), static_cast<int>(r)))
            fm::out_of_memory("FLUXMARE_3D", need, what);
    });
    if (hit(static_cast<int>(Rows::slots))) sw.bind_rows(capacity.rows(Rows::particles));
}

inline void take_all_tables(const std::string& what) {
    retake_tables({Rows::particles, Rows::slots, Rows::boundary, Rows::normals, Rows::cells}, what);
}

// A case loaded under lifted capacities: the particle, slot and boundary
// tables sized from its counts, the normals only under the repulsive-force
// model (their contents are lost; called before any particle is read).
inline void size_tables_for_case(int np, int nb, int i_BC_kind) {
    if (!capacity.lifted) return;
    capacity.particle_rows = static_cast<std::size_t>(np) + 1;
    capacity.boundary_rows = static_cast<std::size_t>(nb) + 1;
    capacity.normal_rows = i_BC_kind == 1 ? capacity.boundary_rows : 1;
    retake_tables({Rows::particles, Rows::slots, Rows::boundary, Rows::normals},
                  "a case of " + std::to_string(np) + " particles (" + std::to_string(nb) + " boundary particles)");
}

// The cell tables of a lifted grid of nct cells, with room for its top to
// rise to twice its height, and never fewer than the default capacity.
inline void size_cell_tables_for_grid(long long nct) {
    if (!capacity.lifted) return;
    long long cells = 2 * nct;
    if (cells < ncell_max_default) cells = ncell_max_default;
    if (cells > ncell_lifted_limit) cells = ncell_lifted_limit;
    capacity.ncell_max = static_cast<int>(cells);
    capacity.cell_rows = static_cast<std::size_t>(cells) + 1;
    retake_tables({Rows::cells}, "a grid of " + std::to_string(nct) + " cells (room for " +
                                     std::to_string(cells) + ")");
}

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
inline void populate_tables(int np, int nb, int nstart, int nct, bool stresses, int threads) {
    const float* skip[18];
    int nskip = 0;
    for (const float* a : {sw.vor_vz, sw.vor_wy, sw.vor_wx, sw.vor_uz, sw.vor_uy, sw.vor_vx}) skip[nskip++] = a;
    if (!stresses)
        for (const float* a : {sw.tau_xx, sw.tau_xy, sw.tau_xz, sw.tau_yy, sw.tau_yz, sw.tau_zz}) skip[nskip++] = a;
    if (!kc.on)
        for (const float* a : {kc.lxx, kc.lxy, kc.lxz, kc.lyy, kc.lyz, kc.lzz}) skip[nskip++] = a;
    PagesAhead ahead;
    for_each_table([&](auto*& p, Rows r, const char*) {
        for (int k = 0; k < nskip; ++k)
            if (static_cast<const void*>(p) == static_cast<const void*>(skip[k])) return;
        long long first = 0, end = 0;
        switch (r) {
        case Rows::particles: first = nstart, end = np + 1LL; break;
        case Rows::slots: end = np + 8LL; break;
        case Rows::boundary:
        case Rows::normals: end = nb + 1LL; break;
        case Rows::cells: end = nct + 1LL; break;
        }
        ahead.rows(p, first, std::min<long long>(end, static_cast<long long>(capacity.rows(r))), true);
    });
    ahead.take(threads);
}

// Zero-fills the whole state again at the default capacities (tests that
// load several cases in one process start each from a fresh state).
inline void reset_solver_state() {
    std::memset(static_cast<void*>(&cp), 0, sizeof cp);
    std::memset(static_cast<void*>(&dr), 0, sizeof dr);
    std::memset(static_cast<void*>(&pa), 0, sizeof pa);
    std::memset(static_cast<void*>(&sw), 0, sizeof sw);
    std::memset(static_cast<void*>(&slot_copy), 0, sizeof slot_copy);
    std::memset(static_cast<void*>(&gr), 0, sizeof gr);
    std::memset(static_cast<void*>(&kn), 0, sizeof kn);
    std::memset(static_cast<void*>(&bg), 0, sizeof bg);
    std::memset(static_cast<void*>(&mo), 0, sizeof mo);
    std::memset(static_cast<void*>(&xt), 0, sizeof xt);
    kc.on = false;
    kc.step = 0;
    capacity = Capacity{};
    take_all_tables("the default capacities");
}

// The tables at the default capacities exist from the start of the program.
inline const bool default_tables_taken = (take_all_tables("the default capacities"), true);

}  // namespace sol
