// Solver state: geometry of boundary particles (the normals of the
// repulsive-force model, the ghost points of mirrored dynamic boundaries).
// Rows 1..nb.
#pragma once

#include "state_case.h"

namespace sol {

// Set at loading; the rows of a paddle follow its position (recomputed
// after every paddle move, and after a restart point is read).
struct BoundaryGeometry {
    float *xn, *yn, *zn;
    float *xt1, *yt1, *zt1;
    float *xt2, *yt2, *zt2;
    float *dist1m, *dist1p, *dist2m, *dist2p;
    float *xb0, *yb0, *zb0;
    int (*iBP_Pointer_Info)[7];  // [i][1..6]

    template <class F>
    void tables(F&& f) {
        f(xn, Rows::normals, "xn");
        f(yn, Rows::normals, "yn");
        f(zn, Rows::normals, "zn");
        f(xt1, Rows::normals, "xt1");
        f(yt1, Rows::normals, "yt1");
        f(zt1, Rows::normals, "zt1");
        f(xt2, Rows::normals, "xt2");
        f(yt2, Rows::normals, "yt2");
        f(zt2, Rows::normals, "zt2");
        f(dist1m, Rows::normals, "dist1m");
        f(dist1p, Rows::normals, "dist1p");
        f(dist2m, Rows::normals, "dist2m");
        f(dist2p, Rows::normals, "dist2p");
        f(xb0, Rows::normals, "xb0");
        f(yb0, Rows::normals, "yb0");
        f(zb0, Rows::normals, "zb0");
        f(iBP_Pointer_Info, Rows::normals, "iBP_Pointer_Info");
    }
};

inline BoundaryGeometry bg;

// Dynamic boundaries with wall_density = mirrored: the ghost point of each
// fixed wall particle, its mirror image across the wall (set at loading;
// on = 0 where no water can come within reach of the particle). Rows 1..nbf.
struct WallGhosts {
    float *gx, *gy, *gz;
    int* on;

    template <class F>
    void tables(F&& f) {
        f(gx, Rows::boundary, "ghost_x");
        f(gy, Rows::boundary, "ghost_y");
        f(gz, Rows::boundary, "ghost_z");
        f(on, Rows::boundary, "ghost_on");
    }
};

inline WallGhosts wg;

}  // namespace sol
