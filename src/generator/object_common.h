// Helpers shared by the builders of interior and driven objects.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "../common/freeformat.h"
#include "../common/rounding.h"
#include "dialogue.h"
#include "gen_state.h"

namespace gen {

// The auxiliary file an object appends its block to; the domain builder
// opens it before the object is asked for.
inline std::FILE* object_file(std::FILE* f, const char* name) {
    if (!f) fm::die(std::string("FLUXMAREgen_3D: the file \"") + name + "\" is not open");
    return f;
}

// Lattice index of a quotient: nearest integer (halves away from zero), or
// truncation toward zero. A quotient that is not a number or lies beyond
// the integer range (a zero spacing, say) ends the program with a message.
inline int lattice_index(double q, const char* object, bool truncate = false) {
    if (!(std::fabs(q) < 1.0e9))
        fm::die(std::string("FLUXMAREgen_3D: ") + object + ": lattice index " +
                fm::fmt_real(static_cast<float>(q)) +
                " out of range (zero spacing or extent beyond the lattice)");
    return truncate ? fm::itrunc(q) : fm::nint(q);
}

// Objects that record no neighbours cannot be given wall normals, so the
// repulsive-force boundary cannot act on them.
inline void warn_no_normals(const char* object, int laid) {
    if (gc.i_BC_kind == 1 && laid > 0)
        say(std::string(" Warning: this ") + object +
            " has no wall normals under the repulsive-force boundary model;"
            " water will pass through it");
}

}  // namespace gen
