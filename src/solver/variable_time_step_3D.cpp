// Placeholder: not built yet.
#include <cstdio>

#include "../common/freeformat.h"
#include "units.h"

namespace sol {

void variable_time_step_3D() {
    fm::die("FLUXMARE_3D: unit variable_time_step_3D is not built yet");
}

}  // namespace sol
