// Placeholder: not built yet.
#include "../common/freeformat.h"
#include "gen_routines.h"

namespace gen {

void write_INDAT() {
    fm::die("FLUXMAREgen_3D: write_INDAT is not available yet");
}

void write_IPART() {
    fm::die("FLUXMAREgen_3D: write_IPART is not available yet");
}

void write_matlabin() {
    fm::die("FLUXMAREgen_3D: write_matlabin is not available yet");
}

}  // namespace gen
