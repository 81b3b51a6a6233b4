// Helpers shared by the domain builders and the builders of interior and
// driven objects.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "../common/freeformat.h"
#include "../common/output_file.h"
#include "../common/rounding.h"
#include "dialogue.h"
#include "gen_state.h"

namespace gen {

// Auxiliary files (obstacle, wavemaker, gate, Tsunami_Landslide.txt): the
// domain builder creates each, the object builders append to it, and a
// failed write ends the program when the file is closed.
inline std::FILE* open_aux(const char* name) {
    creating_file(name);
    return fm::create_file(name);
}

inline void close_aux(std::FILE*& f, const char* name) { fm::close_file(f, name, false); }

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

// A negative lattice spacing lays the walls outside in and no water; a
// zero one is refused with the lengths (domain_index).
inline void refuse_negative_spacing(float dx, float dy, float dz) {
    if (dx < 0.0f || dy < 0.0f || dz < 0.0f)
        refuse_answer(" Spacing dx,dy,dz?",
                      fm::fmt_real(dx) + " " + fm::fmt_real(dy) + " " + fm::fmt_real(dz),
                      "positive spacings");
}

// Last lattice index of a domain along one axis: nearest integer to
// length/spacing. A zero spacing, or a length too large, has no lattice.
inline int domain_index(float len, float d, const char* axis) {
    const double q = static_cast<double>(len) / d;
    if (!std::isfinite(q) || std::fabs(q) > 2147483647.0)
        fm::die(std::string("FLUXMAREgen_3D: answers to \" Box dimension LX,LY,LZ?\" and \" Spacing "
                            "dx,dy,dz?\": the length in ") +
                axis + " is " + fm::fmt_real(len) + " and the spacing " + fm::fmt_real(d) +
                ", expected a spacing that divides the length into a finite number of steps");
    return fm::nint(q);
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
