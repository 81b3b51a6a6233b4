// Repulsive force of boundary particle b on fluid particle a (Monaghan &
// Kos 1999), from the tables (boundary_repulsive.h). With SETTINGS
// wall_force = lennard_jones the same patch carries the force of
// extensions.h instead.
#include "boundary_repulsive.h"
#include "state.h"
#include "units.h"

namespace sol {

void MonaghanBC_3D(int a, int b, float dx, float dy, float dz, float, float du, float dv,
                   float dw, float& fxbp, float& fybp, float& fzbp) {
    const WallPatch g{bg.xn[b],  bg.yn[b],  bg.zn[b],    bg.xt1[b],    bg.yt1[b],    bg.zt1[b],
                      bg.xt2[b], bg.yt2[b], bg.zt2[b],   bg.dist1p[b], bg.dist1m[b], bg.dist2p[b],
                      bg.dist2m[b], pa.zp[b], {0.0f, 0.0f}};
    if (xt.lj)
        repulsive_wall_force<true>(g, pa.cs[a], pa.zp[a], pa.up[b], pa.vp[b], pa.wp[b], dx, dy, dz, du, dv, dw,
                                   fxbp, fybp, fzbp);
    else
        repulsive_wall_force<false>(g, pa.cs[a], pa.zp[a], pa.up[b], pa.vp[b], pa.wp[b], dx, dy, dz, du, dv, dw,
                                    fxbp, fybp, fzbp);
}

}  // namespace sol
