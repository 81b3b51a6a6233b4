// The repulsive-force boundary model, as case loading sees it: the sweep
// evaluates every pair once, pairs within one cell like any other, and
// takes what a fluid-boundary pair gives from celij_BC_Monaghan_3D.
#include "units.h"

namespace sol {

const LinkedUnit linked_boundary = {"self_BC_Monaghan_3D", "i_BC_kind", [](int v) { return v == 1; }};

}  // namespace sol
