// FLUXMARE_3D: loads the case of the working directory and advances it to
// tmax, writing snapshots, detailed snapshots, energy and time-step
// histories.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "../common/freeformat.h"
#include "../common/options.h"
#include "../common/settings.h"
#include "state.h"
#include "units.h"

namespace {

using namespace sol;

float cpu_seconds() { return static_cast<float>(std::clock()) / static_cast<float>(CLOCKS_PER_SEC); }

std::FILE* create(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "w");
    if (!f) fm::die(name + ": cannot create the output file in the working directory");
    return f;
}

// Snapshot file name: the prefix and the counter in at least four digits.
std::string snapshot_name(const char* prefix, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%04d", prefix, n);
    return buf;
}

void snapshot(const char* prefix, int n, std::FILE* scal) {
    const std::string name = snapshot_name(prefix, n);
    fm::put_line(stdout, name);
    std::FILE* f = create(name);
    poute_3D(scal, f);
    if (std::fclose(f) != 0) fm::die(name + ": cannot write the snapshot");
}

// Particles whose state is no longer made of finite numbers.
int non_finite_particles() {
    int n = 0;
    for (int i = cp.nstart; i <= cp.np; ++i) {
        const float v[8] = {pa.xp[i], pa.yp[i], pa.zp[i], pa.up[i], pa.vp[i], pa.wp[i], pa.rhop[i], pa.p[i]};
        bool finite = true;
        for (float x : v) finite = finite && std::isfinite(x);
        if (!finite) ++n;
    }
    return n;
}

const char* const summary =
    "Runs the case of the working directory (INDAT, IPART and the files the\n"
    "generator wrote there) to its end time, writing snapshots PART_nnnn,\n"
    "DETPART_nnnn, the histories SCAL, DETSCAL, ENERGY and DT, and the final\n"
    "state EPART/ESCAL. Without options and without a SETTINGS file it runs\n"
    "and prints exactly as it always has.\n";

}  // namespace

int main(int argc, char** argv) {
    fm::program_options().parse(argc, argv, "FLUXMARE_3D", summary + fm::case_settings().help_text("SETTINGS"));
    const bool with_settings = fm::case_settings().load("SETTINGS");
    const float time_begin = cpu_seconds();

    std::FILE* o = stdout;
    std::fputc('\n', o);
    fm::put_line(o, " ---     FLUXMARE_3D       ---");
    fm::put_line(o, " ---   ADD something here    ---");
    fm::put_line(o, " ---   about GPL License     ---");
    std::fputc('\n', o);
    if (with_settings) fm::case_settings().print(o);

    dr.f_scal = create("SCAL");
    dr.f_detscal = create("DETSCAL");
    dr.f_energy = create("ENERGY");
    dr.f_dt = create("DT");
    fm::put_line(dr.f_dt, " time dt1 dt2 dt_new");

    cp.pi = 3.1415927f;
    dr.g = 9.81f;
    dr.ipoute = 0;

    getdata_3D();

    energy_3D(dr.g);

    ini_divide_3D(1);
    divide_3D(1, cp.nbf, 1);
    keep_list_3D();

    dr.tdet = dr.tout = dr.tene = 0.0f;
    dr.ngrab_det = 0;
    dr.grz = -dr.g;
    dr.grx = dr.gry = 0.0f;
    dr.itime = 0;

    const float bdr_t1 = cpu_seconds();

    bool diverged = false;
    while (dr.time < cp.tmax) {
        const bool grab = dr.tout > cp.out && dr.time >= cp.trec_ini;
        dr.ipoute = grab ? 1 : 0;
        dr.visc_dt = 0.0f;

        step_3D();

        if (grab) {
            dr.ngrab = dr.ngrab + 1;
            snapshot("PART_", dr.ngrab, dr.f_scal);
            dr.tout = 0.0f;
        }
        if (cp.i_shepard == 1 && dr.itime % 30 == 0) shepard_3D(1);
        if (dr.tene > cp.out || dr.time == cp.trec_ini) {
            energy_3D(dr.g);
            dr.tene = 0.0f;
        }
        dr.tdet = dr.tdet + cp.dt;
        if (dr.tdet >= cp.dtrec_det && cp.t_ini_det <= dr.time && dr.time <= cp.t_end_det) {
            dr.tdet = 0.0f;
            dr.ngrab_det = dr.ngrab_det + 1;
            snapshot("DETPART_", dr.ngrab_det, dr.f_detscal);
        }
        dr.time = dr.time + cp.dt;
        dr.itime = dr.itime + 1;
        dr.tout = dr.tout + cp.dt;
        dr.tene = dr.tene + cp.dt;
        // A variable time step that is no longer a positive number would
        // stall the loop or end it as if the run had finished.
        if (!(cp.dt > 0.0f) || !std::isfinite(cp.dt)) {
            diverged = true;
            break;
        }
    }

    const float bdr_t2 = cpu_seconds();
    fm::put_line(o, "bdr_t2 - bdr_t1 ", bdr_t2 - bdr_t1);

    std::FILE* escal = create("ESCAL");
    std::FILE* epart = create("EPART");
    poute_3D(escal, epart);
    bool ok = std::fclose(escal) == 0;
    ok = std::fclose(epart) == 0 && ok;
    ok = std::fclose(dr.f_scal) == 0 && ok;
    ok = std::fclose(dr.f_detscal) == 0 && ok;
    ok = std::fclose(dr.f_energy) == 0 && ok;
    ok = std::fclose(dr.f_dt) == 0 && ok;
    if (!ok) fm::die("FLUXMARE_3D: cannot write the output files");

    fm::put_line(o, "End ");
    const float time_end = cpu_seconds();
    fm::put_line(o, "time_begin", time_begin, "seconds");
    fm::put_line(o, "time_end", time_end, "seconds");
    fm::put_line(o, "Time of operation was", time_end - time_begin, "seconds");
    std::fflush(o);
    if (diverged) {
        std::fprintf(stderr, "FLUXMARE_3D: the run has diverged: the time step became %s after step %d\n",
                     fm::fmt_real(cp.dt).c_str(), dr.itime);
        return 1;
    }
    const int bad = non_finite_particles();
    if (bad > 0) {
        std::fprintf(stderr, "FLUXMARE_3D: the run has diverged: %d particles end with values that are not finite numbers\n",
                     bad);
        return 1;
    }
    return 0;
}
