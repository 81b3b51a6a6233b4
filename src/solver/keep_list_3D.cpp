// Saves list 1 (the fixed boundary particles): slots 1..nbf and the
// counters of the cells the grid has now.
#include <algorithm>

#include "state.h"
#include "units.h"

namespace sol {

void keep_list_3D() {
    const int ns = std::max(cp.nbf, 0);
    std::copy(gr.ilist[1] + 1, gr.ilist[1] + 1 + ns, gr.ilist_s + 1);
    const int nct = std::max(gr.nct, 0);
    std::copy(gr.ibeg[1] + 1, gr.ibeg[1] + 1 + nct, gr.ibeg_s + 1);
    std::copy(gr.iend[1] + 1, gr.iend[1] + 1 + nct, gr.iend_s + 1);
    std::copy(gr.nc[1] + 1, gr.nc[1] + 1 + nct, gr.nc_s + 1);
    gr.nct_saved = nct;
}

}  // namespace sol
