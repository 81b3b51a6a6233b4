// Repulsive force of boundary particle b on fluid particle a (Monaghan &
// Kos 1999): along b's normal, growing as the gap to b's plane closes
// (1 - q)/sqrt(q) with q = gap/2h, faded to zero towards b's neighbours by
// two raised cosines, scaled by the depth factor Z and raised by the
// approach factor V. (dx, dy, dz) and (du, dv, dw) are a minus b. With
// SETTINGS wall_force = lennard_jones the same patch carries the force of
// extensions.h instead.
#include <cmath>

#include "../common/constants.h"
#include "extensions.h"
#include "state.h"
#include "units.h"

namespace sol {

void MonaghanBC_3D(int a, int b, float dx, float dy, float dz, float, float du, float dv,
                   float dw, float& fxbp, float& fybp, float& fzbp) {
    fxbp = 0.0f;
    fybp = 0.0f;
    fzbp = 0.0f;
    const float xn = bg.xn[b], yn = bg.yn[b], zn = bg.zn[b];
    const float ynorm = (dy * yn + dx * xn) + dz * zn;
    const float rx = dx - ynorm * xn, ry = dy - ynorm * yn, rz = dz - ynorm * zn;
    const float xtang1 = rx * bg.xt1[b] + ry * bg.yt1[b] + rz * bg.zt1[b];
    const float xtang2 = rx * bg.xt2[b] + ry * bg.yt2[b] + rz * bg.zt2[b];
    const float d1 = xtang1 > 0.0f ? bg.dist1p[b] : bg.dist1m[b];
    const float d2 = xtang2 > 0.0f ? bg.dist2p[b] : bg.dist2m[b];
    const float q = ynorm * cp.one_over_2h;
    const float at1 = std::fabs(xtang1), at2 = std::fabs(xtang2);
    if (!(at2 < d2)) return;
    if (!(at1 < d1)) return;
    if (!(ynorm > 0.0f)) return;
    if (!(q < 1.0f)) return;
    const float at1p = (fm::pi * at1) / d1, at2p = (fm::pi * at2) / d2;
    if (xt.lj) {  // SETTINGS wall_force = lennard_jones, in place of the force below
        const float P = ((std::cos(at1p) + 1.0f) * 0.5f * 0.5f) * (std::cos(at2p) + 1.0f);
        const float R = lennard_jones_wall(ynorm, P, xn, yn, zn, xt) * cp.vnorm_mass;
        fxbp = R * xn;
        fybp = R * yn;
        fzbp = R * zn;
        return;
    }

    const float un = (dv * yn + du * xn) + dw * zn;
    const float c = pa.cs[a];
    float E;
    if (un <= 0.0f)
        E = ((c * c) * cp.cbc2) * 0.01f;
    else
        E = ((c * 0.01f) * c) * cp.cbc2 - (un * c) * cp.cbc1;
    const float Eh = E * cp.one_over_h;

    const float h_swl = cp.h_SWL;
    const float zf = std::fabs(1.0f - pa.zp[b] / h_swl);
    const float vterm = (pa.vp[b] * pa.vp[b] + pa.up[b] * pa.up[b] + pa.wp[b] * pa.wp[b]) /
                        ((std::fabs(dr.grz) * 2.0f) * h_swl);
    float Z;
    if (zf > 0.98f)
        Z = 1.0f;
    else if (pa.zp[a] > h_swl)
        Z = vterm + 0.02f;
    else
        Z = (zf + 0.02f) + vterm;

    float V = 0.0f;
    if (un <= 0.0f) {
        V = (40.0f * std::fabs(un)) / cp.cs0;
        if (V > 1.0f) V = 1.0f;
    }

    const float P = ((std::cos(at1p) + 1.0f) * 0.5f * 0.5f) * (std::cos(at2p) + 1.0f);
    const float R = (((1.0f - q) * ((Z + V) * Eh)) / std::sqrt(q)) * P * cp.vnorm_mass;
    fxbp = R * xn;
    fybp = R * yn;
    fzbp = R * zn;
}

}  // namespace sol
