// One snapshot: the scalar record, the vorticity columns, every particle in
// the fixed 12-field layout, the console lines and the time-step record.
#include <cerrno>
#include <cstdio>

#include "../common/freeformat.h"
#include "../common/output_file.h"
#include "../common/particle_record.h"
#include "state.h"
#include "threads.h"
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

    // Records are assembled a block at a time, alternately in two buffers:
    // on several threads the first thread writes a block while the others
    // assemble the next.
    constexpr int rec = fm::record_width + 1;
    constexpr int per_block = 4096;
    static char buf[2][rec * per_block];
    const int np = cp.np, blocks = (np + per_block - 1) / per_block;
    std::FILE* const out = part.stream();
    int failed = 0;  // errno of a write that failed
#pragma omp parallel num_threads(threads_in_use)
    {
        const int t = thread_number(), nt = region_threads();
        const int coders = nt > 1 ? nt - 1 : 1, me = nt > 1 ? t - 1 : 0;
        for (int b = 0; b <= blocks; ++b) {
            if (b < blocks && me >= 0) {
                const int first = 1 + b * per_block, n = np - first + 1 < per_block ? np - first + 1 : per_block;
                const Share sh = share_of(0, n, me, coders);
                for (int k = sh.lo; k < sh.hi; ++k) {
                    const int i = first + k;
                    const float v[fm::record_fields] = {pa.xp[i],     pa.yp[i],     pa.zp[i],    pa.up[i],
                                                        pa.vp[i],     pa.wp[i],     pa.rhop[i],  pa.p[i],
                                                        pa.pm[i],     pa.vort_x[i], pa.vort_y[i], pa.vort_z[i]};
                    fm::encode_record(buf[b % 2] + rec * k, v);
                }
            }
            if (t == 0 && b > 0 && failed == 0) {
                const int first = 1 + (b - 1) * per_block;
                const size_t bytes = static_cast<size_t>(rec) *
                                     static_cast<size_t>(np - first + 1 < per_block ? np - first + 1 : per_block);
                if (std::fwrite(buf[(b - 1) % 2], 1, bytes, out) != bytes) failed = errno != 0 ? errno : EIO;
            }
#pragma omp barrier
        }
    }
    if (failed != 0) {
        errno = failed;
        part.flush();  // names the file and the error, and ends the run
    }

    fm::put_line(stdout, "In poute_3D, itime = ", dr.itime);
    fm::put_line(stdout, "time, dt  ", dr.time, cp.dt, "  ok");

    dt_file.line(dr.time, dr.dt1, dr.dt2, dr.dt_new);
    dt_file.flush();
}

}  // namespace sol
