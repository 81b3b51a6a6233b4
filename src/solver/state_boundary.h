// Solver state: geometry of boundary particles (repulsive-force model).
// Rows 1..nb.
#pragma once

#include "state_case.h"

namespace sol {

struct BoundaryGeometry {
    float *xn, *yn, *zn;
    float *xt1, *yt1, *zt1;
    float *xt2, *yt2, *zt2;
    float *dist1m, *dist1p, *dist2m, *dist2p;
    float *xb0, *yb0, *zb0;
    int (*iBP_Pointer_Info)[7];  // [i][1..6]

    template <class F>
    void tables(F&& f) {
        f(xn, Rows::boundary, "xn");
        f(yn, Rows::boundary, "yn");
        f(zn, Rows::boundary, "zn");
        f(xt1, Rows::boundary, "xt1");
        f(yt1, Rows::boundary, "yt1");
        f(zt1, Rows::boundary, "zt1");
        f(xt2, Rows::boundary, "xt2");
        f(yt2, Rows::boundary, "yt2");
        f(zt2, Rows::boundary, "zt2");
        f(dist1m, Rows::boundary, "dist1m");
        f(dist1p, Rows::boundary, "dist1p");
        f(dist2m, Rows::boundary, "dist2m");
        f(dist2p, Rows::boundary, "dist2p");
        f(xb0, Rows::boundary, "xb0");
        f(yb0, Rows::boundary, "yb0");
        f(zb0, Rows::boundary, "zb0");
        f(iBP_Pointer_Info, Rows::boundary, "iBP_Pointer_Info");
    }
};

inline BoundaryGeometry bg;

}  // namespace sol
