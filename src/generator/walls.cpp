// Placeholder: not built yet.
#include "../common/freeformat.h"
#include "gen_routines.h"

namespace gen {

void WALL(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad) {
    fm::die("FLUXMAREgen_3D: WALL is not available yet");
}

void WALL_SLOT(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad) {
    fm::die("FLUXMAREgen_3D: WALL_SLOT is not available yet");
}

void WALL_HOLE(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad) {
    fm::die("FLUXMAREgen_3D: WALL_HOLE is not available yet");
}

}  // namespace gen
