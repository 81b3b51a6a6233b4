// Placeholder: not built yet.
#include <cstdio>

#include "../common/freeformat.h"
#include "units.h"

namespace sol {

void self_BC_3D(int, int, int, int) {
    fm::die("FLUXMARE_3D: unit self_BC_Dalrymple_3D is not built yet");
}

const LinkedUnit linked_boundary = {"self_BC_Dalrymple_3D", "i_BC_kind", [](int v) { return v != 1; }};

}  // namespace sol
