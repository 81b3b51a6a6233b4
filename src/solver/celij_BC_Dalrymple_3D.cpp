// Pairs between two cells under the dynamic-boundary model.
#include "dynamic_boundary.h"

namespace sol {

void celij_BC_3D(int icell, int jcell, int k, int list_i, int list_j_first, int jrow) {
    pair_cells<DynamicBoundary>(icell, jcell, k, list_i, list_j_first, jrow);
}

}  // namespace sol
