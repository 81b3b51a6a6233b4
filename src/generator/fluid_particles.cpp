// Placeholder: not built yet.
#include "../common/freeformat.h"
#include "gen_routines.h"

namespace gen {

void FLUID_PARTICLES(int& nn, int nx, int ny, int nz, float dx, float dy, float dz, float expont,
                     float g, int& i_correct, float& XXmin, float& XXmax, float& YYmin,
                     float& YYmax, float& ZZmin, float& ZZmax, float beta_rad, float theta_rad) {
    fm::die("FLUXMAREgen_3D: FLUID_PARTICLES is not available yet");
}

void SET(int& nn, float g, float expont, float& ZZmin, float& ZZmax, float dx, float dy, float dz) {
    fm::die("FLUXMAREgen_3D: SET is not available yet");
}

void FILL_PART(int& nn, float& XXmin, float& XXmax, float& YYmin, float& YYmax, float& ZZmin,
               float& ZZmax, float g, float dx, float dy, float dz, float expont, float beta_rad,
               float theta_rad) {
    fm::die("FLUXMAREgen_3D: FILL_PART is not available yet");
}

void DROP(int& nn, float g, float dx, float dy, float dz, float expont) {
    fm::die("FLUXMAREgen_3D: DROP is not available yet");
}

void PRESSURE(int i, float zsurf, float dx, float dy, float dz, float expont, float g) {
    fm::die("FLUXMAREgen_3D: PRESSURE is not available yet");
}

void P_BOUNDARIES(float dx, float dy, float dz) {
    fm::die("FLUXMAREgen_3D: P_BOUNDARIES is not available yet");
}

void CORRECT_P_BOUNDARIES(float expont, float g, float XXmin, float XXmax, float YYmin,
                          float YYmax, float ZZmin, float ZZmax, float dx, float dy, float dz) {
    fm::die("FLUXMAREgen_3D: CORRECT_P_BOUNDARIES is not available yet");
}

}  // namespace gen
