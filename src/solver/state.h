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

#include <cstring>
#include <initializer_list>
#include <type_traits>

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
    capacity = Capacity{};
    take_all_tables("the default capacities");
}

// The tables at the default capacities exist from the start of the program.
inline const bool default_tables_taken = (take_all_tables("the default capacities"), true);

}  // namespace sol
