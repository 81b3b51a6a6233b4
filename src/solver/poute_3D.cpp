// One snapshot: the scalar record, the vorticity columns, every particle in
// the fixed 12-field layout, the console lines and the time-step record.
#include <cstdio>

#include "../common/freeformat.h"
#include "../common/output_file.h"
#include "../common/particle_record.h"
#include "state.h"
#include "units.h"

namespace sol {

void poute_3D(fm::OutputFile& iscal, fm::OutputFile& part, fm::OutputFile& dt_file) {
    iscal.line(dr.itime, dr.time, cp.np, cp.nb, cp.nbf, cp.h);
    iscal.flush();

#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = cp.nstart; i <= cp.np; ++i) {
        pa.vort_x[i] = sw.vor_vz[i] - sw.vor_wy[i];
        pa.vort_y[i] = sw.vor_wx[i] - sw.vor_uz[i];
        pa.vort_z[i] = sw.vor_uy[i] - sw.vor_vx[i];
    }

    // Records are assembled in a block buffer, a block's records on all
    // threads, and written block after block.
    constexpr int rec = fm::record_width + 1;
    constexpr int per_block = 8192;
    static char buf[rec * per_block];
    for (int first = 1; first <= cp.np; first += per_block) {
        const int n = cp.np - first + 1 < per_block ? cp.np - first + 1 : per_block;
#pragma omp parallel for schedule(static) num_threads(threads_in_use)
        for (int t = 0; t < n; ++t) {
            const int i = first + t;
            const float v[fm::record_fields] = {pa.xp[i],   pa.yp[i], pa.zp[i], pa.up[i],     pa.vp[i],     pa.wp[i],
                                                pa.rhop[i], pa.p[i],  pa.pm[i], pa.vort_x[i], pa.vort_y[i], pa.vort_z[i]};
            fm::encode_record(buf + rec * t, v);
        }
        part.write(buf, static_cast<size_t>(rec) * static_cast<size_t>(n));
    }

    fm::put_line(stdout, "In poute_3D, itime = ", dr.itime);
    fm::put_line(stdout, "time, dt  ", dr.time, cp.dt, "  ok");

    dt_file.line(dr.time, dr.dt1, dr.dt2, dr.dt_new);
    dt_file.flush();
}

}  // namespace sol
