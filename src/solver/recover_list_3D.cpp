// Restores list 1 from the copy saved by keep_list_3D. Cells added since
// (the grid grows upward, check_limits_3D) were never saved: they come back
// empty, with ibeg/iend continuing after the last saved cell, so the
// restored list is a valid list over the whole current grid.
#include <algorithm>

#include "state.h"
#include "units.h"

namespace sol {

void recover_list_3D() {
    const int ns = std::max(cp.nbf, 0);
    std::copy(gr.ilist_s + 1, gr.ilist_s + 1 + ns, gr.ilist[1] + 1);
    const int nct = std::max(gr.nct, 0);
    const int nsaved = std::min(nct, gr.nct_saved);
    std::copy(gr.ibeg_s + 1, gr.ibeg_s + 1 + nsaved, gr.ibeg[1] + 1);
    std::copy(gr.iend_s + 1, gr.iend_s + 1 + nsaved, gr.iend[1] + 1);
    std::copy(gr.nc_s + 1, gr.nc_s + 1 + nsaved, gr.nc[1] + 1);
    const int last = nsaved >= 1 ? gr.iend_s[nsaved] : 0;
    for (int ic = nsaved + 1; ic <= nct; ++ic) {
        gr.ibeg[1][ic] = last + 1;
        gr.iend[1][ic] = last;
        gr.nc[1][ic] = 0;
    }
}

}  // namespace sol
