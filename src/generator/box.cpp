// Placeholder: not built yet.
#include "../common/freeformat.h"
#include "gen_routines.h"

namespace gen {

void BOX(float g, float expont, float& dx, float& dy, float& dz) {
    fm::die("FLUXMAREgen_3D: BOX is not available yet");
}

}  // namespace gen
