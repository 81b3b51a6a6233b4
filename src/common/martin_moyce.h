// Surge front of a collapsing water column on a dry horizontal bed:
// Martin & Moyce (1952), Phil. Trans. R. Soc. Lond. A 244, 312-324: the
// column of width a = 2.25 in and height n^2 a with n^2 = 2.
// T = n t sqrt(g/a), Z = x/a, x the distance of the surge's leading edge from
// the back wall. The stations are a quarter inch and then every half inch
// from the column's face, Z = 1 + 1/9 and steps of 2/9 after it; the times
// are given to two decimals. In these variables the
// ideal front of Ritter (1892), 2 sqrt(g n^2 a), is Z = 1 + 2T: the water
// must stay behind it, and does (the bed's friction holds it back).
//
// This is the one copy of the data: validation/validate.py reads the pairs
// of this table from this file.
#pragma once

namespace fm {

struct FrontPoint {
    double T, Z;
};

// clang-format off
inline constexpr FrontPoint martin_moyce_1952[] = {
    {0.41, 1.11}, {0.84, 1.22}, {1.19, 1.44}, {1.43, 1.67}, {1.63, 1.89},
    {1.83, 2.11}, {1.98, 2.33}, {2.20, 2.56}, {2.32, 2.78}, {2.51, 3.00},
    {2.65, 3.22}, {2.83, 3.44}, {2.98, 3.67}, {3.11, 3.89}, {3.33, 4.11},
};
// clang-format on

}  // namespace fm
