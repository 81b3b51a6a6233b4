// Boundary normals for the repulsive-force model: tangents from the two
// in-plane neighbour pairs of each boundary particle, the normal as their
// cross product, and the file NORMALS.init.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "../common/fixedformat.h"
#include "../common/freeformat.h"
#include "../common/output_file.h"
#include "../common/wall_frame.h"
#include "dialogue.h"
#include "gen_routines.h"
#include "gen_state.h"

namespace gen {

namespace {

using fm::add;
using fm::sub;
using Vec = fm::Vec3;

Vec pos(int i) { return {gp.xp[i], gp.yp[i], gp.zp[i]}; }

// A neighbour number must name a stored particle.
void check_pointer(int i, int v) {
    if (v < 1 || v > capacity.npar)
        fm::die("FLUXMAREgen_3D: boundary particle " + std::to_string(i) +
                " has neighbour number " + std::to_string(v) + ", expected 1 to " +
                std::to_string(capacity.npar));
}

// One neighbour pair of particle i from columns c and c+1: the numbers
// (defaults i-1, i+1 when both are zero, kept within 1..nb) and the
// positions, a missing neighbour being the mirror of the other through P.
void pair_of(int i, int c, int nb, Vec P, int& m, int& p, Vec& Pm, Vec& Pp) {
    m = gb.iBP_Pointer_Info[i][c];
    p = gb.iBP_Pointer_Info[i][c + 1];
    if (m == 0 && p == 0) {
        m = i > 1 ? i - 1 : i;
        p = i < nb ? i + 1 : i;
    }
    check_pointer(i, m);
    check_pointer(i, p);
    if (m == i) {
        Pp = pos(p);
        Pm = sub(P, sub(Pp, P));
    } else if (p == i) {
        Pm = pos(m);
        Pp = add(sub(P, Pm), P);
    } else {
        Pm = pos(m);
        Pp = pos(p);
    }
}

// Difference b - a reduced to the nearest periodic image.
Vec periodic(Vec d, Vec a, Vec b) {
    PERIODICITYCHECK(d.x, d.y, d.z, a.x, b.x, a.y, b.y, a.z, b.z);
    return d;
}

// One 16-character real field and its blank.
char* put_real(char* c, float v) {
    const std::string f = fm::e16(v);
    std::memcpy(c, f.data(), 16);
    c[16] = ' ';
    return c + 17;
}

void wrap(float& d, float a, float b, float lo, float hi, float spacing, float six_h) {
    if (d > six_h)
        d = -((hi + spacing - b) + (a - lo));
    else if (d < -six_h)
        d = (hi + spacing - a) + (b - lo);
}

}  // namespace

void NORMALS_CALC_3D() {
    const int nb = gc.nb;
    if (nb > capacity.nb_max)
        capacity_exceeded("Number of Boundary particles exceeds nb_max in common! (" +
                          std::to_string(nb) + " boundary particles, capacity nb_max = " +
                          std::to_string(capacity.nb_max) + ")");
    for (int i = 1; i <= nb; ++i) {
        const Vec P = pos(i);
        int m1, p1, m2, p2;
        Vec Pm1, Pp1, Pm2, Pp2;
        pair_of(i, 3, nb, P, m1, p1, Pm1, Pp1);
        pair_of(i, 5, nb, P, m2, p2, Pm2, Pp2);
        int* row = gb.iBP_Pointer_Info[i];
        row[3] = m1;
        row[4] = p1;
        row[5] = m2;
        row[6] = p2;
        gb.xb0[i] = P.x;
        gb.yb0[i] = P.y;
        gb.zb0[i] = P.z;

        const Vec a1 = periodic(sub(Pp1, P), P, Pp1);
        const Vec b1 = periodic(sub(P, Pm1), Pm1, P);
        const Vec a2 = periodic(sub(Pp2, P), P, Pp2);
        const Vec b2 = periodic(sub(P, Pm2), Pm2, P);

        fm::store_wall_frame(gb, i, fm::wall_frame(a1, b1, a2, b2));
    }
    blank();
    say("NORMALS calculated");
    blank();
}

void PERIODICITYCHECK(float& ddx, float& ddy, float& ddz, float xa, float xb, float ya, float yb,
                      float za, float zb) {
    const float six_h = 6.0f * gb.dom_h;
    if (gc.i_periodicOBs[1] == 1) wrap(ddx, xa, xb, gb.dom_xmin, gb.dom_xmax, gb.dom_dx, six_h);
    if (gc.i_periodicOBs[2] == 1) wrap(ddy, ya, yb, gb.dom_ymin, gb.dom_ymax, gb.dom_dy, six_h);
    if (gc.i_periodicOBs[3] == 1) wrap(ddz, za, zb, gb.dom_zmin, gb.dom_zmax, gb.dom_dz, six_h);
}

void NORMALS_FILEWRITE_3D() {
    const int nb = gc.nb;
    if (nb > capacity.nb_max)
        capacity_exceeded("Number of Boundary particles exceeds nb_max in common! (" +
                          std::to_string(nb) + " boundary particles, capacity nb_max = " +
                          std::to_string(capacity.nb_max) + ")");
    fm::OutputFile f("NORMALS.init", fm::OutputFile::Mode::staged);
    // 9 + 3 reals of 16 characters and 6 integers of 6, each with one blank.
    char line[300];
    for (int i = 1; i <= nb; ++i) {
        int* row = gb.iBP_Pointer_Info[i];
        row[1] = i;
        row[2] = 0;
        const float head[9] = {gb.xn[i],  gb.yn[i],  gb.zn[i],  gb.xt1[i], gb.yt1[i],
                               gb.zt1[i], gb.xt2[i], gb.yt2[i], gb.zt2[i]};
        const float tail[3] = {gb.xb0[i], gb.yb0[i], gb.zb0[i]};
        char* c = line;
        for (float v : head) {
            c = put_real(c, v);
        }
        for (int k = 1; k <= 6; ++k) {
            std::snprintf(c, 8, "%6d ", row[k]);
            c += 7;
        }
        for (float v : tail) {
            c = put_real(c, v);
        }
        *c++ = '\n';
        f.write(line, static_cast<size_t>(c - line));
    }
    f.close();
    blank();
    say("NORMALS.init file written");
    blank();
}

}  // namespace gen
