// Placeholder: not built yet.
#include <cstdio>

#include "../common/freeformat.h"
#include "units.h"

namespace sol {

void MonaghanBC_3D(int, int, float, float, float, float, float, float, float, float&, float&, float&) {
    fm::die("FLUXMARE_3D: unit MonaghanBC_3D is not built yet");
}

}  // namespace sol
