// Empties cell list k: every cell of the grid gets ibeg = 1, iend = 0 and a
// zero count. The slots are left as they are.
#include "state.h"
#include "units.h"

namespace sol {

void ini_divide_3D(int k) {
    int* const ibeg = gr.ibeg[k];
    int* const iend = gr.iend[k];
    int* const nc = gr.nc[k];
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int ic = 1; ic <= gr.nct; ++ic) {
        ibeg[ic] = 1;
        iend[ic] = 0;
        nc[ic] = 0;
    }
}

}  // namespace sol
