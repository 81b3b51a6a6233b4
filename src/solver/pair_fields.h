// The per-particle quantities of a PairQ that its viscous term reads (masses,
// summed SPS stresses), taken from the tables for particles q.i and q.j: for
// callers that evaluate one pair at a time (tests). The sweep fills them
// from its cell-ordered copies instead.
#pragma once

#include "state.h"
#include "units.h"

namespace sol {

inline void pair_fields(PairQ& q) {
    const int i = q.i, j = q.j;
    q.pmi = pa.pm[i];
    q.pmj = pa.pm[j];
    if (viscosity_stresses) {
        q.txx = sw.tau_xx[i] + sw.tau_xx[j];
        q.txy = sw.tau_xy[i] + sw.tau_xy[j];
        q.txz = sw.tau_xz[i] + sw.tau_xz[j];
        q.tyy = sw.tau_yy[i] + sw.tau_yy[j];
        q.tyz = sw.tau_yz[i] + sw.tau_yz[j];
        q.tzz = sw.tau_zz[i] + sw.tau_zz[j];
    }
}

}  // namespace sol
