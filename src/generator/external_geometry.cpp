// Externally fixed geometry: not available for 3-D cases; lays nothing.
#include "dialogue.h"
#include "gen_routines.h"

namespace gen {

void EXTERNAL_GEOMETRY(float& dx, float& dy, float& dz) {
    (void)dx;
    (void)dy;
    (void)dz;
    say("EXTERNAL GEOMETRY FOR 3D Not yet activated in code");
}

}  // namespace gen
