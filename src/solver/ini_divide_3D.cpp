// Placeholder: not built yet.
#include <cstdio>

#include "../common/freeformat.h"
#include "units.h"

namespace sol {

void ini_divide_3D(int) {
    fm::die("FLUXMARE_3D: unit ini_divide_3D is not built yet");
}

}  // namespace sol
