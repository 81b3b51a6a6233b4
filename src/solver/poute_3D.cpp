// One snapshot: the scalar record, the vorticity columns, every particle in
// the fixed 12-field layout, the console lines and the time-step record.
#include <cstdio>
#include <cstring>

#include "../common/fixedformat.h"
#include "../common/freeformat.h"
#include "state.h"
#include "units.h"

namespace sol {

namespace {

void write_failed(const char* what) { fm::die(std::string("FLUXMARE_3D: cannot write ") + what); }

}  // namespace

void poute_3D(std::FILE* iscal, std::FILE* part) {
    fm::put_line(iscal, dr.itime, dr.time, cp.np, cp.nb, cp.nbf, cp.h);
    std::fflush(iscal);

    for (int i = cp.nstart; i <= cp.np; ++i) {
        pa.vort_x[i] = sw.vor_vz[i] - sw.vor_wy[i];
        pa.vort_y[i] = sw.vor_wx[i] - sw.vor_uz[i];
        pa.vort_z[i] = sw.vor_uy[i] - sw.vor_vx[i];
    }

    // Records are assembled in a block buffer and written in large chunks.
    constexpr int rec = 193;
    constexpr int per_block = 512;
    static char buf[rec * per_block];
    char field[17];
    int n = 0;
    for (int i = 1; i <= cp.np; ++i) {
        const float v[12] = {pa.xp[i],   pa.yp[i], pa.zp[i],  pa.up[i],     pa.vp[i],     pa.wp[i],
                             pa.rhop[i], pa.p[i],  pa.pm[i], pa.vort_x[i], pa.vort_y[i], pa.vort_z[i]};
        char* r = buf + rec * n;
        for (int c = 0; c < 12; ++c) {
            fm::e16(field, v[c]);
            std::memcpy(r + 16 * c, field, 16);
        }
        r[192] = '\n';
        if (++n == per_block) {
            if (std::fwrite(buf, rec, n, part) != static_cast<size_t>(n)) write_failed("a snapshot file");
            n = 0;
        }
    }
    if (n > 0 && std::fwrite(buf, rec, n, part) != static_cast<size_t>(n)) write_failed("a snapshot file");

    fm::put_line(stdout, "In poute_3D, itime = ", dr.itime);
    fm::put_line(stdout, "time, dt  ", dr.time, cp.dt, "  ok");

    fm::put_line(dr.f_dt, dr.time, dr.dt1, dr.dt2, dr.dt_new);
    std::fflush(dr.f_dt);
}

}  // namespace sol
