// Solver state: the cell grid and the two cell-sorted lists
// (list 1 boundary particles, list 2 fluid particles).
#pragma once

#include "state_case.h"

namespace sol {

// [persists] the grid top zmax, ncz, nct (the limits check grows it); the
// box, the offsets and the saved list 1 are set at loading; the lists are
// [scratch], rebuilt by every stage.
struct Grid {
    float xmin, xmax, ymin, ymax, zmin, zmax, zmax0;
    int ncx, ncy, ncz, nsheet, nct, nct0;
    int ncell_offsets[20];  // 1..19
    // lists k = 1, 2 (entry 0 unused): per cell first slot, last slot,
    // count; slots
    int *ibeg[3], *iend[3], *nc[3];
    int* ilist[3];
    // saved copy of list 1
    int *ibeg_s, *iend_s, *nc_s;
    int* ilist_s;
    int nct_saved;  // cells covered by the saved copy
    // scratch of divide_3D: cell of each inserted particle, per-cell cursor
    int *cell_of, *cursor;

    template <class F>
    void tables(F&& f) {
        for (int k = 1; k <= 2; ++k) {
            f(ibeg[k], Rows::cells, "ibeg");
            f(iend[k], Rows::cells, "iend");
            f(nc[k], Rows::cells, "nc");
            f(ilist[k], Rows::slots, "ilist");
        }
        f(ibeg_s, Rows::cells, "ibeg_s");
        f(iend_s, Rows::cells, "iend_s");
        f(nc_s, Rows::cells, "nc_s");
        f(ilist_s, Rows::slots, "ilist_s");
        f(cell_of, Rows::particles, "cell_of");
        f(cursor, Rows::cells, "cursor");
    }
};

inline Grid gr;

}  // namespace sol
