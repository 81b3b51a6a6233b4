// Placeholder: not built yet.
#include "../common/freeformat.h"
#include "gen_routines.h"

namespace gen {

void NORMALS_CALC_3D() {
    fm::die("FLUXMAREgen_3D: NORMALS_CALC_3D is not available yet");
}

void PERIODICITYCHECK(float& ddx, float& ddy, float& ddz, float xa, float xb, float ya, float yb,
                      float za, float zb) {
    fm::die("FLUXMAREgen_3D: PERIODICITYCHECK is not available yet");
}

void NORMALS_FILEWRITE_3D() {
    fm::die("FLUXMAREgen_3D: NORMALS_FILEWRITE_3D is not available yet");
}

}  // namespace gen
