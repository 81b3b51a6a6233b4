// Placeholder: not built yet.
#include "../common/freeformat.h"
#include "gen_routines.h"

namespace gen {

void BEACH(float g, float expont, float& dx, float& dy, float& dz) {
    fm::die("FLUXMAREgen_3D: BEACH is not available yet");
}

}  // namespace gen
