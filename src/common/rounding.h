// Integer rounding of lattice quotients.
//
// Quotients of two single-precision values are formed in double before they
// are rounded (1.0f/0.4f is just below 2.5 in double, exactly 2.5 in float),
// so both helpers take a double; a float argument converts exactly.
#pragma once

#include <cmath>

namespace fm {

// Nearest integer, halves away from zero.
inline int nint(double x) { return static_cast<int>(std::round(x)); }

// Truncation toward zero.
inline int itrunc(double x) { return static_cast<int>(std::trunc(x)); }

}  // namespace fm
