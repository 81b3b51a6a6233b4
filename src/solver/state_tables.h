// Capacities of the solver and the tables sized from them.
//
// Every per-particle, per-boundary-row and per-cell array of the state is a
// table: a pointer in its struct (so `pa.xp[i]` reads as before) to a block
// taken once, zero-filled and 64-byte aligned. The default capacities hold
// 300000 particles, 20000 boundary rows and 300000 cells; pages of a table
// that are never touched cost no memory. A case loaded with a lifted
// capacity (--max-particles) sizes every table from its own counts instead.
// Nothing allocates during a step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace sol {

constexpr int npar_default = 300000;       // a case needs np < 300000
constexpr int nb_max_default = 20000;      // a case needs nb < 20000
constexpr int ncell_max_default = 300000;  // cells of the grid

// What a table's row count follows.
enum class Rows {
    particles,  // particle numbers 0..npar
    slots,      // list slots and their packed copies: a few rows past the particles
    boundary,   // boundary rows 0..nb_max
    cells,      // cell numbers 0..ncell_max
};

struct Capacity {
    int npar = npar_default;            // a case needs np < npar
    int nb_max = nb_max_default;        // a case needs nb < nb_max
    int ncell_max = ncell_max_default;  // the grid holds at most ncell_max cells
    bool lifted = false;                // capacities taken from --max-particles
    // Rows of the tables now allocated.
    std::size_t particle_rows = npar_default + 1;
    std::size_t boundary_rows = nb_max_default + 1;
    std::size_t cell_rows = ncell_max_default + 1;

    std::size_t rows(Rows r) const {
        switch (r) {
        case Rows::particles: return particle_rows;
        case Rows::slots: return particle_rows + 7;
        case Rows::boundary: return boundary_rows;
        case Rows::cells: return cell_rows;
        }
        return 0;
    }
};

inline Capacity capacity;

// The blocks behind the tables, for release and for the memory report.
struct TableBlock {
    void* base;
    std::size_t bytes;
    Rows rows;
};

inline std::vector<TableBlock>& table_blocks() {
    static std::vector<TableBlock> b;
    return b;
}

// Requested capacity of particles (0: the defaults). Set by the driver from
// --max-particles or the case's max_particles setting before loading.
inline long long capacity_request = 0;

// Ends the program when the tables of `what` cannot be had.
[[noreturn]] inline void out_of_memory(std::size_t bytes, const std::string& what) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "FLUXMARE_3D: cannot obtain %zu bytes (%.1f MB) of memory for the tables of %s\n",
                 bytes, static_cast<double>(bytes) / 1048576.0, what.c_str());
    std::exit(1);
}

// Points p at a new zero-filled table of `n` elements; false when the
// memory cannot be had. Large blocks start at the same offset in a page;
// each table is moved on by its own number of cache lines so that the
// same row of different tables does not fall into one set of the L1 cache
// (all of them are read at row i together).
template <class T>
bool take_table(T*& p, std::size_t n, Rows r) {
    constexpr std::size_t line = 64, page = 4096;
    if (n > (SIZE_MAX / 2) / sizeof(T)) return false;
    const std::size_t bytes = n * sizeof(T) + 2 * page;
    void* base = std::calloc(1, bytes);
    if (!base) return false;
    const std::size_t colour = (table_blocks().size() * 5 % (page / line)) * line;
    const std::uintptr_t a = ((reinterpret_cast<std::uintptr_t>(base) + page - 1) & ~(std::uintptr_t(page) - 1)) + colour;
    p = reinterpret_cast<T*>(a);
    table_blocks().push_back({base, bytes, r});
    return true;
}

// Bytes held by the tables of one kind (all kinds when r is null).
inline std::size_t table_bytes(const Rows* r = nullptr) {
    std::size_t s = 0;
    for (const TableBlock& b : table_blocks())
        if (!r || b.rows == *r) s += b.bytes;
    return s;
}

}  // namespace sol
