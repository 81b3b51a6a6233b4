// Fluid-boundary pairs under the repulsive-force boundary model.
#include "boundary_repulsive.h"

namespace sol {

BoundaryPair celij_BC_3D(const PairQ& q) { return repulsive_boundary_pair(q); }

}  // namespace sol
