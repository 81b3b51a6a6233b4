// FLUXMARE_3D: loads the case of the working directory and advances it to
// tmax, writing snapshots, detailed snapshots, energy and time-step
// histories.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "../common/freeformat.h"
#include "../common/options.h"
#include "../common/output_file.h"
#include "../common/settings.h"
#include "run_output.h"
#include "state.h"
#include "units.h"

namespace {

using namespace sol;

float cpu_seconds() { return static_cast<float>(std::clock()) / static_cast<float>(CLOCKS_PER_SEC); }

// The run's history files, open from after the case is loaded to the end.
struct Output {
    fm::OutputFile scal, detscal, energy, dt;
};

Output out;

// Snapshot file name: the prefix and the counter in at least four digits.
std::string snapshot_name(const char* prefix, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%04d", prefix, n);
    return buf;
}

// A snapshot is written under a temporary name and takes its own when it is
// complete; the histories are flushed with it, so a killed run keeps them.
void snapshot(const char* prefix, int n, fm::OutputFile& scal) {
    const std::string name = snapshot_name(prefix, n);
    fm::put_line(stdout, name);
    fm::OutputFile part(name, fm::OutputFile::Mode::staged);
    poute_3D(scal, part, out.dt);
    part.close();
    out.energy.flush();
    fm::check_console();
    run_output.snapshot(name, dr.time);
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
    fm::program_name() = "FLUXMARE_3D";
    // The console goes out line by line, so that a log follows the run.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    std::FILE* o = stdout;
    std::fputc('\n', o);
    fm::put_line(o, " ---     FLUXMARE_3D       ---");
    fm::put_line(o, " ---   ADD something here    ---");
    fm::put_line(o, " ---   about GPL License     ---");
    std::fputc('\n', o);
    if (with_settings) fm::case_settings().print(o);

    dr.g = 9.81f;
    dr.ipoute = 0;

    // The whole case is loaded and checked before the histories of an
    // earlier run are replaced.
    getdata_3D();
    fm::check_console();

    out.scal.open("SCAL");
    out.detscal.open("DETSCAL");
    out.energy.open("ENERGY");
    out.dt.open("DT");
    out.dt.line(" time dt1 dt2 dt_new");

    energy_3D(dr.g, out.energy);

    ini_divide_3D(1);
    divide_3D(1, cp.nbf, 1);
    keep_list_3D();

    dr.tdet = dr.tout = dr.tene = 0.0f;
    dr.ngrab_det = 0;
    dr.grz = -dr.g;
    dr.grx = dr.gry = 0.0f;
    dr.itime = 0;

    run_output.start();

    const float bdr_t1 = cpu_seconds();

    bool diverged = false;
    while (dr.time < cp.tmax) {
        const bool grab = dr.tout > cp.out && dr.time >= cp.trec_ini;
        dr.ipoute = grab ? 1 : 0;
        dr.visc_dt = 0.0f;

        step_3D();

        if (grab) {
            dr.ngrab = dr.ngrab + 1;
            snapshot("PART_", dr.ngrab, out.scal);
            dr.tout = 0.0f;
        }
        if (cp.i_shepard == 1 && dr.itime % 30 == 0) shepard_3D(1);
        if (dr.tene > cp.out || dr.time == cp.trec_ini) {
            energy_3D(dr.g, out.energy);
            dr.tene = 0.0f;
        }
        dr.tdet = dr.tdet + cp.dt;
        if (dr.tdet >= cp.dtrec_det && cp.t_ini_det <= dr.time && dr.time <= cp.t_end_det) {
            dr.tdet = 0.0f;
            dr.ngrab_det = dr.ngrab_det + 1;
            snapshot("DETPART_", dr.ngrab_det, out.detscal);
        }
        run_output.after_step(dr.time, dr.itime, cp.dt);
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

    {
        fm::OutputFile escal("ESCAL", fm::OutputFile::Mode::staged);
        fm::OutputFile epart("EPART", fm::OutputFile::Mode::staged);
        poute_3D(escal, epart, out.dt);
        escal.close();
        epart.close();
    }
    out.scal.close();
    out.detscal.close();
    out.energy.close();
    out.dt.close();
    run_output.finish(dr.time, dr.itime);

    fm::put_line(o, "End ");
    const float time_end = cpu_seconds();
    fm::put_line(o, "time_begin", time_begin, "seconds");
    fm::put_line(o, "time_end", time_end, "seconds");
    fm::put_line(o, "Time of operation was", time_end - time_begin, "seconds");
    fm::flush_console();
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
