// Placeholder: not built yet.
#include "../common/freeformat.h"
#include "gen_routines.h"

namespace gen {

void OBSTACLE(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad, int answer) {
    fm::die("FLUXMAREgen_3D: OBSTACLE is not available yet");
}

}  // namespace gen
