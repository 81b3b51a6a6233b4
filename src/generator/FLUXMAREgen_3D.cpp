// Placeholder: not built yet.
#include "../common/freeformat.h"
#include "gen_routines.h"

namespace gen {

void FLUXMAREGEN_3D() {
    fm::die("FLUXMAREgen_3D: FLUXMAREGEN_3D is not available yet");
}

}  // namespace gen
