// Normals, tangents and neighbour distances of boundary particles
// first..last from their positions and the neighbour numbers of
// NORMALS.init: the tangents join the neighbours behind and ahead along
// each wall direction (a missing neighbour is reflected through the
// particle), the normal is their cross product.
#include <cmath>

#include "state.h"
#include "units.h"

namespace sol {

namespace {

struct V3 {
    float x, y, z;
};

inline V3 pos(int n) { return {pa.xp[n], pa.yp[n], pa.zp[n]}; }
inline V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline float len(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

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
        const V3 t1 = add(a1, b1), t2 = add(a2, b2);
        const V3 n = {t1.y * t2.z - t1.z * t2.y, t1.z * t2.x - t1.x * t2.z,
                      t1.x * t2.y - t1.y * t2.x};
        const float l1 = len(t1), l2 = len(t2), ln = len(n);
        bg.xt1[i] = t1.x / l1;
        bg.yt1[i] = t1.y / l1;
        bg.zt1[i] = t1.z / l1;
        bg.xt2[i] = t2.x / l2;
        bg.yt2[i] = t2.y / l2;
        bg.zt2[i] = t2.z / l2;
        bg.xn[i] = n.x / ln;
        bg.yn[i] = n.y / ln;
        bg.zn[i] = n.z / ln;
        bg.dist1m[i] = len(b1);
        bg.dist1p[i] = len(a1);
        bg.dist2m[i] = len(b2);
        bg.dist2p[i] = len(a2);
    }
}

}  // namespace sol
