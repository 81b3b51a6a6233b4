// Fluid-boundary pairs under the dynamic-boundary model.
#include "dynamic_boundary.h"

namespace sol {

BoundaryPair celij_BC_3D(const PairQ& q) { return dynamic_boundary_pair(q); }

}  // namespace sol
