// Local frame of a boundary particle on its wall lattice: from the
// differences to the neighbours behind (b = P - Pm) and ahead (a = Pp - P)
// along the two wall directions, the unit tangents t1 = (a1 + b1)/|..|,
// t2 = (a2 + b2)/|..|, the unit normal (t1 x t2)/|..| and the four
// neighbour distances. Single precision throughout; coincident neighbours
// give values that are not numbers.
#pragma once

#include <cmath>

namespace fm {

struct Vec3 {
    float x, y, z;
};

inline Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline float norm(Vec3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

struct WallFrame {
    Vec3 t1, t2, n;
    float dist1m, dist1p, dist2m, dist2p;
};

inline WallFrame wall_frame(Vec3 a1, Vec3 b1, Vec3 a2, Vec3 b2) {
    const Vec3 t1 = add(a1, b1), t2 = add(a2, b2);
    const Vec3 n = {t1.y * t2.z - t1.z * t2.y, t1.z * t2.x - t1.x * t2.z,
                    t1.x * t2.y - t1.y * t2.x};
    const float l1 = norm(t1), l2 = norm(t2), ln = norm(n);
    WallFrame f;
    f.t1 = {t1.x / l1, t1.y / l1, t1.z / l1};
    f.t2 = {t2.x / l2, t2.y / l2, t2.z / l2};
    f.n = {n.x / ln, n.y / ln, n.z / ln};
    f.dist1m = norm(b1);
    f.dist1p = norm(a1);
    f.dist2m = norm(b2);
    f.dist2p = norm(a2);
    return f;
}

// Frame f as row i of the boundary tables t (their columns xt1 .. zn and
// dist1m .. dist2p).
template <class Tables>
inline void store_wall_frame(Tables& t, int i, const WallFrame& f) {
    t.xt1[i] = f.t1.x;
    t.yt1[i] = f.t1.y;
    t.zt1[i] = f.t1.z;
    t.xt2[i] = f.t2.x;
    t.yt2[i] = f.t2.y;
    t.zt2[i] = f.t2.z;
    t.xn[i] = f.n.x;
    t.yn[i] = f.n.y;
    t.zn[i] = f.n.z;
    t.dist1m[i] = f.dist1m;
    t.dist1p[i] = f.dist1p;
    t.dist2m[i] = f.dist2m;
    t.dist2p[i] = f.dist2p;
}

}  // namespace fm
