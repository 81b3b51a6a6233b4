// Placeholder: not built yet.
#include "../common/freeformat.h"
#include "gen_routines.h"

namespace gen {

void WAVE(int& nn, float& XMin, float& Xmax, float& YMin, float& Ymax, float& ZZMin, float Zmax,
          float g, float dx, float dy, float dz, float expont) {
    fm::die("FLUXMAREgen_3D: WAVE is not available yet");
}

}  // namespace gen
