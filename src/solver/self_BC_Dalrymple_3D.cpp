// Pairs within one cell under the dynamic-boundary model.
#include "dynamic_boundary.h"

namespace sol {

void self_BC_3D(int icell, int k, int list_i, int list_j_first) {
    pair_self<DynamicBoundary>(icell, k, list_i, list_j_first);
}

const LinkedUnit linked_boundary = {"self_BC_Dalrymple_3D", "i_BC_kind", [](int v) { return v != 1; }};

}  // namespace sol
