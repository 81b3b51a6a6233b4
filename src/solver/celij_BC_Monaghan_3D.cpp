// Fluid-boundary pairs under the repulsive-force boundary model.
#include "boundary_repulsive.h"

namespace sol {

BoundaryPair celij_BC_3D(const PairQ& q) { return repulsive_boundary_pair(q); }
BoundaryPair celij_BC_3D_plain(const PairQ& q, const PairSides& s) { return repulsive_plain_pair(q, s); }

}  // namespace sol
