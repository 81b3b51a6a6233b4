// Placeholder: not built yet.
#include "../common/freeformat.h"
#include "gen_routines.h"

namespace gen {

void TOCOMPILE_GNU() {
    fm::die("FLUXMAREgen_3D: TOCOMPILE_GNU is not available yet");
}

void TOCOMPILE_INTEL() {
    fm::die("FLUXMAREgen_3D: TOCOMPILE_INTEL is not available yet");
}

void TOCOMPILE_NMAKE() {
    fm::die("FLUXMAREgen_3D: TOCOMPILE_NMAKE is not available yet");
}

}  // namespace gen
