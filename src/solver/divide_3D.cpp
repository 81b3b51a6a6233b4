// Placeholder: not built yet.
#include <cstdio>

#include "../common/freeformat.h"
#include "units.h"

namespace sol {

void divide_3D(int, int, int) {
    fm::die("FLUXMARE_3D: unit divide_3D is not built yet");
}

}  // namespace sol
