// Placeholder: not built yet.
#include <cstdio>

#include "../common/freeformat.h"
#include "units.h"

namespace sol {

void ac_3D() {
    fm::die("FLUXMARE_3D: unit ac_3D is not built yet");
}

}  // namespace sol
