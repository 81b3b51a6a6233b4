// One ENERGY record: time, kinetic, potential and thermal energy of the
// fluid, then of the boundary particles whose density evolves.
#include <cstdio>

#include "../common/fixedformat.h"
#include "../common/output_file.h"
#include "state.h"
#include "units.h"

namespace sol {

namespace {

void sums(int first, int last, float g, float& ek, float& ep, float& ei) {
    ek = 0.0f;
    ep = 0.0f;
    ei = 0.0f;
    for (int i = first; i <= last; ++i) {
        float v2 = pa.vp[i] * pa.vp[i] + pa.up[i] * pa.up[i] + pa.wp[i] * pa.wp[i];
        ek += 0.5f * pa.pm[i] * v2;
        ep += g * pa.pm[i] * pa.zp[i];
        ei += pa.TEp[i] * pa.pm[i];
    }
}

}  // namespace

void energy_3D(float g, fm::OutputFile& energy) {
    float f[7];
    f[0] = dr.time;
    sums(cp.nbp1, cp.np, g, f[1], f[2], f[3]);
    sums(cp.nstart, cp.nb, g, f[4], f[5], f[6]);
    char line[7 * 16 + 2];
    for (int c = 0; c < 7; ++c) fm::e16(line + 16 * c, f[c]);
    line[112] = '\n';
    energy.write(line, 113);
}

}  // namespace sol
