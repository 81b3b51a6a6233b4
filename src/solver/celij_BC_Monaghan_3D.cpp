// Pairs between two cells under the repulsive-force boundary model.
#include "pair_loop.h"

namespace sol {

void celij_BC_3D(int icell, int jcell, int k, int list_i, int list_j_first, int jrow) {
    pair_cells<MonaghanBoundary>(icell, jcell, k, list_i, list_j_first, jrow);
}

}  // namespace sol
