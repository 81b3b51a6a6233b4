// Placeholder: not built yet.
#include "../common/freeformat.h"
#include "gen_routines.h"

namespace gen {

void VALMERINWEDGE_PARTICLES(int& nn, int N1, int nx, int ny, float dx, float dy, float dz,
                             float beta_rad) {
    fm::die("FLUXMAREgen_3D: VALMERINWEDGE_PARTICLES is not available yet");
}

}  // namespace gen
