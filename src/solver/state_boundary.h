// Solver state: geometry of boundary particles (repulsive-force model).
// Rows 1..nb.
#pragma once

#include "state_case.h"

namespace sol {

struct BoundaryGeometry {
    float xn[nb_max + 1], yn[nb_max + 1], zn[nb_max + 1];
    float xt1[nb_max + 1], yt1[nb_max + 1], zt1[nb_max + 1];
    float xt2[nb_max + 1], yt2[nb_max + 1], zt2[nb_max + 1];
    float dist1m[nb_max + 1], dist1p[nb_max + 1], dist2m[nb_max + 1], dist2p[nb_max + 1];
    float xb0[nb_max + 1], yb0[nb_max + 1], zb0[nb_max + 1];
    int iBP_Pointer_Info[nb_max + 1][7];  // [i][1..6]
};

inline BoundaryGeometry bg;

}  // namespace sol
