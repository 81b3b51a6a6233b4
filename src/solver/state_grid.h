// Solver state: the cell grid and the two cell-sorted lists
// (list 1 boundary particles, list 2 fluid particles).
#pragma once

#include "state_case.h"

namespace sol {

struct Grid {
    float xmin, xmax, ymin, ymax, zmin, zmax, zmax0;
    int ncx, ncy, ncz, nsheet, nct, nct0;
    int ncell_offsets[20];  // 1..19
    // lists k = 1, 2: per cell first slot, last slot, count; slots
    int ibeg[3][ncell_max + 1], iend[3][ncell_max + 1], nc[3][ncell_max + 1];
    int ilist[3][npar + 1];
    // saved copy of list 1
    int ibeg_s[ncell_max + 1], iend_s[ncell_max + 1], nc_s[ncell_max + 1];
    int ilist_s[npar + 1];
    int nct_saved;  // cells covered by the saved copy
};

inline Grid gr;

}  // namespace sol
