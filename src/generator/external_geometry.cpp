// Placeholder: not built yet.
#include "../common/freeformat.h"
#include "gen_routines.h"

namespace gen {

void EXTERNAL_GEOMETRY(float& dx, float& dy, float& dz) {
    fm::die("FLUXMAREgen_3D: EXTERNAL_GEOMETRY is not available yet");
}

}  // namespace gen
