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

namespace sol {

// Calls f(pointer, rows, name) for every table of the state.
template <class F>
void for_each_table(F&& f) {
    pa.tables(f);
    sw.tables(f);
    slot_copy.tables(f);
    gr.tables(f);
    bg.tables(f);
    mo.tables(f);
}

// Bytes the tables of the given kinds take at the rows of `capacity`.
inline std::size_t table_bytes_needed(std::initializer_list<Rows> kinds) {
    std::size_t s = 0;
    for_each_table([&](auto*& p, Rows r, const char*) {
        for (Rows k : kinds)
            if (k == r) s += capacity.rows(r) * sizeof(*p) + 8192;
    });
    return s;
}

// Frees the tables of the given kinds and takes them again, zero-filled, at
// the rows of `capacity`. `what` names the case in the message that ends
// the program when the memory cannot be had.
inline void retake_tables(std::initializer_list<Rows> kinds, const std::string& what) {
    std::vector<TableBlock>& blocks = table_blocks();
    for (size_t i = 0; i < blocks.size();) {
        bool hit = false;
        for (Rows k : kinds) hit = hit || blocks[i].rows == k;
        if (hit) {
            std::free(blocks[i].base);
            blocks.erase(blocks.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    const std::size_t need = table_bytes_needed(kinds);
    for_each_table([&](auto*& p, Rows r, const char*) {
        for (Rows k : kinds)
            if (k == r) {
                if (!take_table(p, capacity.rows(r), r)) out_of_memory(need, what);
            }
    });
}

inline void take_all_tables(const std::string& what) {
    retake_tables({Rows::particles, Rows::slots, Rows::boundary, Rows::cells}, what);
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
