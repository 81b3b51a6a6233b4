// Capacities of the solver and the tables sized from them.
//
// Every per-particle, per-boundary-row and per-cell array of the state is a
// table (../common/tables.h): a pointer in its struct, so `pa.xp[i]` reads
// as an array would. At the default capacities the tables hold 300000
// particles, 20000 boundary rows and 300000 cells. A case loaded with lifted
// capacities (--max-particles) sizes every table from its own counts
// instead. Nothing allocates during a step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../common/tables.h"

namespace sol {

constexpr int npar_default = 300000;       // a case needs np < 300000
constexpr int nb_max_default = 20000;      // a case needs nb < 20000
constexpr int ncell_max_default = 300000;  // cells of the grid

// What a table's row count follows.
enum class Rows {
    particles,  // particle numbers 0..npar
    slots,      // list slots and their packed copies: a few rows past the particles
    boundary,   // boundary rows 0..nb_max
    normals,    // boundary rows of the repulsive-force model (normals, neighbour table)
    cells,      // cell numbers 0..ncell_max
};

// Largest particle capacity that can be asked for: particle numbers and
// list slots (a few past the last particle) stay within int.
constexpr long long max_particles_limit = 2000000000;
// Cells a lifted grid may have before its tables are sized (int products).
constexpr int ncell_lifted_limit = 1000000000;

struct Capacity {
    int npar = npar_default;            // a case needs np < npar
    int nb_max = nb_max_default;        // a case needs nb < nb_max
    int ncell_max = ncell_max_default;  // the grid holds at most ncell_max cells
    bool lifted = false;                // capacities lifted (--max-particles, max_particles)
    std::string lifted_by;              // what lifted them, for messages
    // Rows of the tables now allocated.
    std::size_t particle_rows = npar_default + 1;
    std::size_t boundary_rows = nb_max_default + 1;
    std::size_t normal_rows = nb_max_default + 1;
    std::size_t cell_rows = ncell_max_default + 1;

    std::size_t rows(Rows r) const {
        switch (r) {
        case Rows::particles: return particle_rows;
        case Rows::slots: return particle_rows + 7;
        case Rows::boundary: return boundary_rows;
        case Rows::normals: return normal_rows;
        case Rows::cells: return cell_rows;
        }
        return 0;
    }
};

inline Capacity capacity;

// Lifts the capacities to n particles and as many boundary particles: a
// case may then hold np <= n; at loading its tables are sized from its own
// counts and its grid.
inline void lift_capacity(long long n, const std::string& by) {
    capacity.npar = static_cast<int>(n + 1);
    capacity.nb_max = static_cast<int>(n + 1);
    capacity.ncell_max = ncell_lifted_limit;
    capacity.lifted = true;
    capacity.lifted_by = by;
}

// The blocks behind the tables.
inline fm::TableStore& table_store() {
    static fm::TableStore s;
    return s;
}

// Bytes held by the tables (of one kind when r is given).
inline std::size_t table_bytes() { return table_store().bytes(); }
inline std::size_t table_bytes(Rows r) { return table_store().bytes(static_cast<int>(r)); }

// Largest resident memory of this program so far, in bytes (0 when the
// system does not say): the high-water mark of its own address space,
// which does not count what a parent held when it started this program.
inline double peak_memory_bytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0.0;
    char line[256];
    double kb = 0.0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
    std::fclose(f);
    return kb * 1024.0;
}

}  // namespace sol
