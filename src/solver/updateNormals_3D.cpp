// Normals, tangents and neighbour distances of boundary particles
// first..last from their positions and the neighbour numbers of
// NORMALS.init: the tangents join the neighbours behind and ahead along
// each wall direction (a missing neighbour is reflected through the
// particle), the normal is their cross product.
// Products are rounded one by one, as when the generator laid the walls:
// whether a degenerate frame comes out undefined must not depend on fused
// multiply-adds.
#pragma GCC optimize("fp-contract=off")

#include "../common/wall_frame.h"
#include "state.h"
#include "units.h"

namespace sol {

namespace {

using fm::add;
using fm::sub;
using V3 = fm::Vec3;

inline V3 pos(int n) { return {pa.xp[n], pa.yp[n], pa.zp[n]}; }

// A neighbour number that names no particle counts as missing.
inline int neighbour(int i, int c) { return (c >= 1 && c <= cp.np) ? c : i; }

}  // namespace

void updateNormals_3D(int first, int last) {
    for (int i = first; i <= last; ++i) {
        const int* ptr = bg.iBP_Pointer_Info[i];
        const int c3 = neighbour(i, ptr[3]), c4 = neighbour(i, ptr[4]);
        const int c5 = neighbour(i, ptr[5]), c6 = neighbour(i, ptr[6]);
        const V3 P = pos(i);
        V3 P3 = pos(c3), P4 = pos(c4), P5 = pos(c5), P6 = pos(c6);
        if (c3 == i)
            P3 = sub(P, sub(P4, P));
        else if (c4 == i)
            P4 = add(sub(P, P3), P);
        if (c5 == i)
            P5 = sub(P, sub(P6, P));
        else if (c6 == i)
            P6 = add(sub(P, P5), P);

        const V3 a1 = sub(P4, P), b1 = sub(P, P3), a2 = sub(P6, P), b2 = sub(P, P5);
        fm::store_wall_frame(bg, i, fm::wall_frame(a1, b1, a2, b2));
    }
}

}  // namespace sol
