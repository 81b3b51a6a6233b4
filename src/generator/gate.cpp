// Placeholder: not built yet.
#include "../common/freeformat.h"
#include "gen_routines.h"

namespace gen {

void GATE(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad) {
    fm::die("FLUXMAREgen_3D: GATE is not available yet");
}

}  // namespace gen
