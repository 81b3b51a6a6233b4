// Placeholder: not built yet.
#include <cstdio>

#include "../common/freeformat.h"
#include "units.h"

namespace sol {

void updateNormals_3D(int, int) {
    fm::die("FLUXMARE_3D: unit updateNormals_3D is not built yet");
}

}  // namespace sol
