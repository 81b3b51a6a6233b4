// Placeholder: not built yet.
#include <cstdio>

#include "../common/freeformat.h"
#include "units.h"

namespace sol {

void celij_BC_3D(int, int, int, int, int, int) {
    fm::die("FLUXMARE_3D: unit celij_BC_Monaghan_3D is not built yet");
}

}  // namespace sol
