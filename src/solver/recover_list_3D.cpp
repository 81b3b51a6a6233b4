// Placeholder: not built yet.
#include <cstdio>

#include "../common/freeformat.h"
#include "units.h"

namespace sol {

void recover_list_3D() {
    fm::die("FLUXMARE_3D: unit recover_list_3D is not built yet");
}

}  // namespace sol
