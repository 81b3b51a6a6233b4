// Placeholder: not built yet.
#include <cstdio>

#include "../common/freeformat.h"
#include "units.h"

namespace sol {

void poute_3D(std::FILE*, std::FILE*) {
    fm::die("FLUXMARE_3D: unit poute_3D is not built yet");
}

}  // namespace sol
