// Placeholder: not built yet.
#include "../common/freeformat.h"
#include "gen_routines.h"

namespace gen {

void POSITION_CHECK(float dx, float dy, float dz) {
    fm::die("FLUXMAREgen_3D: POSITION_CHECK is not available yet");
}

}  // namespace gen
