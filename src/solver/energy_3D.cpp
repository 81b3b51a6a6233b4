// Placeholder: not built yet.
#include <cstdio>

#include "../common/freeformat.h"
#include "units.h"

namespace sol {

void energy_3D(float) {
    fm::die("FLUXMARE_3D: unit energy_3D is not built yet");
}

}  // namespace sol
