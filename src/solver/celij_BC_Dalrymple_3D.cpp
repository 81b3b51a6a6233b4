// Fluid-boundary pairs under the dynamic-boundary model.
#include "dynamic_boundary.h"

namespace sol {

BoundaryPair celij_BC_3D(const PairQ& q) { return dynamic_boundary_pair<true>(q); }
BoundaryPair celij_BC_3D_plain(const PairQ& q, const PairSides&) { return dynamic_boundary_pair<false>(q); }

}  // namespace sol
