// FLUXMARE_3D: loads the case of the working directory and advances it to
// tmax, writing snapshots, detailed snapshots, energy and time-step
// histories.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "../common/freeformat.h"
#include "../common/options.h"
#include "../common/output_file.h"
#include "../common/settings.h"
#include "restart.h"
#include "run_control.h"
#include "run_output.h"
#include "run_outputs_dir.h"
#include "capacity_options.h"
#include "extensions.h"
#include "kernel_correction.h"
#include "particle_shifting.h"
#include "mirrored_walls.h"
#include "semi_analytical_wall.h"
#include "parallel.h"
#include "parallel_options.h"
#include "phase_times.h"
#include "state.h"
#include "threads.h"
#include "units.h"

namespace {

using namespace sol;

fm::TextOption restart_option{
    "--restart", "[SNAPSHOT]",
    "continue the run from its latest restart point, or from the one of SNAPSHOT "
    "(PART_nnnn or RESTART_nnnn); the histories are cut back to that point",
    fm::ValueNeed::optional};
fm::FlagOption restart_points_option{
    "--restart-points", "write a restart point RESTART_nnnn beside every PART_nnnn snapshot, and RESTART at the end"};
fm::RealSetting dt_collapse_setting{
    "dt_collapse_fraction", 1.0e-4, 0.0, 1.0,
    "a variable time step below this fraction of the initial one (INDAT) stops the run; 0 never stops it"};

// A particle moving this many times faster than the reference speed of
// sound means the run has blown up.
constexpr float blowup_mach = 10.0f;

float cpu_seconds() { return static_cast<float>(std::clock()) / static_cast<float>(CLOCKS_PER_SEC); }

// The run's history files, open from after the case is loaded to the end.
struct Output {
    fm::OutputFile scal, detscal, energy, dt;

    HistorySizes sizes() { return {scal.size(), detscal.size(), energy.size(), dt.size()}; }
};

Output out;
RunLock run_lock;
ProgressLine progress;

void release_lock() { run_lock.release(); }

// Snapshot file name: the prefix and the counter in at least four digits.
std::string snapshot_name(const char* prefix, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%04d", prefix, n);
    return buf;
}

// A snapshot is written under a temporary name and takes its own when it is
// complete; the histories are flushed with it, so a killed run keeps them.
// The vorticity a snapshot writes, which persists until the next one: under
// MPI every rank keeps it for its own particles.
void keep_vorticity() {
    for (int i = cp.nstart; i <= cp.np; ++i) {
        pa.vort_x[i] = sw.vor_vz[i] - sw.vor_wy[i];
        pa.vort_y[i] = sw.vor_wx[i] - sw.vor_uz[i];
        pa.vort_z[i] = sw.vor_uy[i] - sw.vor_vx[i];
    }
}

// Under MPI rank 0 writes, from the state gathered from every rank.
void snapshot(const char* prefix, int n, fm::OutputFile& scal) {
    progress.clear();
    if (par::ranks() > 1) keep_vorticity();
    par::gather();
    if (par::root()) {
        const std::string name = snapshot_name(prefix, n);
        fm::put_line(stdout, name);
        fm::OutputFile part(name, fm::OutputFile::Mode::staged);
        poute_3D(scal, part, out.dt);
        part.close();
        out.energy.flush();
        fm::check_console();
        run_output.snapshot(name, dr.time);
    }
    par::gathered_done();
}

void energy_record() {
    par::gather();
    if (par::root()) energy_3D(dr.g, out.energy);
    par::gathered_done();
}

void restart_point(const std::string& name) {
    par::gather();
    if (par::root()) write_restart_point(name, out.sizes());
    par::gathered_done();
}

// ------------------------------------------------------ health of a run

const char* kind_of(int i) { return i <= cp.nbf ? "fixed boundary" : i <= cp.nb ? "moving boundary" : "fluid"; }

std::string state_of(int i) {
    fm::Line l;
    l << "particle" << i << "(" + std::string(kind_of(i)) + ") at (x, y, z) =" << pa.xp[i] << pa.yp[i] << pa.zp[i]
      << "m, velocity" << pa.up[i] << pa.vp[i] << pa.wp[i] << "m/s, density" << pa.rhop[i] << "pressure" << pa.p[i];
    return l.str();
}

std::string at_step() {
    fm::Line l;
    l << "after step" << dr.itime << "(time" << dr.time << "s)";
    return l.str();
}

// Why the variable time step is as small as it is: the force limit of the
// particle with the largest acceleration, or the sound-speed and viscous
// limit of the particle with the largest speed of sound.
std::string step_limit() {
    fm::Line l;
    if (dr.dt1 <= dr.dt2 && dr.i_fmax >= 1 && dr.i_fmax <= cp.np) {
        const int k = dr.i_fmax;
        const float ax = sw.ax[k] + dr.grx, ay = sw.ay[k] + dr.gry, az = sw.az[k] + dr.grz;
        l << "the step is a tenth of the force limit sqrt(h/|a+g|) =" << dr.dt1 << "s, with |a+g| ="
          << std::sqrt(ax * ax + ay * ay + az * az) << "m/s^2 on" << state_of(k);
    } else {
        int k = cp.nstart;
        for (int i = cp.nstart; i <= cp.np; ++i)
            if (par::owned(i) && (pa.cs[i] > pa.cs[k] || !par::owned(k))) k = i;
        l << "the step is a tenth of the sound-speed and viscous limit h/(cs + h*visc_dt) =" << dr.dt2
          << "s, with visc_dt ="
          << dr.visc_dt << "1/s and the largest speed of sound cs =" << pa.cs[k] << "m/s on" << state_of(k);
    }
    return l.str();
}

// After each step: values that are not finite numbers, a particle far
// faster than sound, or a collapsed time step end the run. Returns the
// message, or an empty text while the run is sound.
// `kind` tells which (1 the step, 2 values, 3 speed, 4 collapse; 5 a
// collapse named by a rank that does not own the particle it names).
std::string run_fault(float dt_initial, int& kind) {
    kind = 1;
    if (!(cp.dt > 0.0f) || !std::isfinite(cp.dt))
        return "FLUXMARE_3D: the run has diverged: the time step became " + fm::fmt_real(cp.dt) + " after step " +
               std::to_string(dr.itime);
    // per thread over a block of particles, then over the blocks: the first
    // bad particle and the first of the fastest do not depend on the order
    int bad = 0, first_bad = 0, fastest = 0;
    float v2max = 0.0f;
#pragma omp parallel num_threads(threads_in_use)
    {
        int b = 0, fb = 0, k = 0;
        float vm = 0.0f;
#pragma omp for schedule(static) nowait
        for (int i = 1; i <= cp.np; ++i) {
            if (pa.iflag[i] != 1) continue;
            const float v2 = pa.up[i] * pa.up[i] + pa.vp[i] * pa.vp[i] + pa.wp[i] * pa.wp[i];
            const bool finite = std::isfinite(pa.xp[i]) && std::isfinite(pa.yp[i]) && std::isfinite(pa.zp[i]) &&
                                std::isfinite(v2) && std::isfinite(pa.rhop[i]) && std::isfinite(pa.p[i]);
            if (!finite) {
                if (b++ == 0) fb = i;
            } else if (v2 > vm) {
                vm = v2;
                k = i;
            }
        }
#pragma omp critical(fm_run_fault)
        {
            if (b > 0 && (bad == 0 || fb < first_bad)) first_bad = fb;
            bad += b;
            if (k > 0 && (vm > v2max || (vm == v2max && k < fastest))) {
                v2max = vm;
                fastest = k;
            }
        }
    }
    kind = 2;
    if (bad > 0)
        return "FLUXMARE_3D: the run has diverged " + at_step() + ": " + std::to_string(bad) +
               " particles have values that are not finite numbers, the first " + state_of(first_bad);
    kind = 3;
    const float vmax = blowup_mach * cp.cs0;
    if (fastest > 0 && v2max > vmax * vmax) {
        fm::Line l;
        l << "FLUXMARE_3D: the run has blown up" << at_step() + ":" << state_of(fastest) << "moves at"
          << std::sqrt(v2max) << "m/s, more than" << blowup_mach << "times the speed of sound cs0 =" << cp.cs0
          << "m/s";
        return l.str();
    }
    const float fraction = static_cast<float>(dt_collapse_setting.value());
    if (cp.ivar_dt == 1 && cp.dt < fraction * dt_initial) {
        kind = dr.dt1 <= dr.dt2 && !par::owned(dr.i_fmax) ? 5 : 4;
        fm::Line l;
        l << "FLUXMARE_3D: the time step has collapsed to" << cp.dt << "s, below" << fraction
          << "of the initial step" << dt_initial << "s," << at_step() + ":" << step_limit();
        return l.str();
    }
    return std::string();
}

// ---------------------------------------------------------------- restart

// The restart point to continue from: the one named (a PART_nnnn snapshot
// names RESTART_nnnn), or the latest in the directory.
std::string find_restart_point(const std::string& named) {
    const std::string hint =
        " (a run writes RESTART when SIGINT or SIGTERM stops it, and RESTART_nnnn beside every PART_nnnn with "
        "--restart-points)";
    if (!named.empty()) {
        const std::string name = numbered(named, "PART_") >= 0 ? "RESTART_" + named.substr(5) : named;
        if (!std::filesystem::exists(name))
            fm::die("FLUXMARE_3D: --restart " + named + ": there is no restart point " + name + " here" + hint);
        return name;
    }
    std::string best, unreadable;
    int best_itime = -1;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(".", ec)) {
        const std::string n = e.path().filename().string();
        RestartHeader h;
        std::string why;
        if (n != "RESTART" && numbered(n, "RESTART_") < 0) continue;
        if (!read_restart_header(n, h, why)) {
            unreadable = n + ": " + why;
        } else if (h.itime > best_itime) {
            best = n;
            best_itime = h.itime;
        }
    }
    // The latest point may be the one that cannot be read.
    if (!unreadable.empty())
        fm::die("FLUXMARE_3D: --restart: " + unreadable + " (--restart NAME continues from another point)");
    if (best.empty()) fm::die("FLUXMARE_3D: --restart: there is no restart point in this directory" + hint);
    return best;
}

// Continues from a restart point: its state replaces the loaded one, the
// histories are cut back to it, and outputs of the earlier run written
// after it are moved aside.
void continue_from(const std::string& point) {
    const RestartHeader r = read_restart_point(point);
    move_outputs_aside(
        [&](const std::string& n) {
            const std::string b = without_vtp(n);
            const long part = numbered(b, "PART_"), det = numbered(b, "DETPART_"), rst = numbered(b, "RESTART_");
            if (n == point) return false;
            if (n == "RESTART") return true;
            return part > r.ngrab || det > r.ngrab_det || rst > r.ngrab;
        },
        false);
    cut_history("SCAL", r.histories.scal);
    cut_history("DETSCAL", r.histories.detscal);
    cut_history("ENERGY", r.histories.energy);
    cut_history("DT", r.histories.dt);
    out.scal.open("SCAL", fm::OutputFile::Mode::append);
    out.detscal.open("DETSCAL", fm::OutputFile::Mode::append);
    out.energy.open("ENERGY", fm::OutputFile::Mode::append);
    out.dt.open("DT", fm::OutputFile::Mode::append);
    fm::put_line(stdout, "Continuing from the restart point " + point + ": time =", dr.time, " itime =", dr.itime);
}

const char* const summary =
    "Runs the case of the working directory (INDAT, IPART and the files the\n"
    "generator wrote there) to its end time, writing snapshots PART_nnnn,\n"
    "DETPART_nnnn, the histories SCAL, DETSCAL, ENERGY and DT, and the final\n"
    "state EPART/ESCAL. Without options and without a SETTINGS file it runs\n"
    "and prints exactly as it always has. Outputs of an earlier run in the\n"
    "directory are moved to previous_run/ first. SIGINT or SIGTERM stops the\n"
    "run after the current step with a final snapshot and a restart point.\n";

}  // namespace

int main(int argc, char** argv) {
    const auto run_begin = phase_clock::now();
    par::start(argc, argv);
    // The console goes out line by line, so that a log follows the run.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    fm::program_options().parse(argc, argv, "FLUXMARE_3D", summary + fm::case_settings().help_text("SETTINGS"));
    fm::program_name() = "FLUXMARE_3D";
    choose_waits(argv);
    const bool with_settings = fm::case_settings().load("SETTINGS");
    apply_capacity_options();
    apply_threads_option();
    par::take_options();
    phase_times.on = timings_option.given();
    const float time_begin = cpu_seconds();

    // One solver per case directory; the lock goes with the process.
    if (par::root()) run_lock.take();
    fm::on_quit(release_lock);
    catch_stop_signals();

    std::FILE* o = stdout;
    std::fputc('\n', o);
    fm::put_line(o, " ---     FLUXMARE_3D       ---");
    fm::put_line(o, " ---   ADD something here    ---");
    fm::put_line(o, " ---   about GPL License     ---");
    std::fputc('\n', o);
    if (with_settings) fm::case_settings().print(o);

    dr.g = 9.81f;
    dr.ipoute = 0;

    // The whole case is loaded and checked before any output of an earlier
    // run is touched.
    par::load_case([] {
        getdata_3D();
        apply_extension_settings(cp.i_BC_kind, cp.eps);
        refuse_mirrored_walls();
        refuse_semi_analytical_walls(par::ranks());
        check_kernel_correction(cp.i_BC_kind);
        check_particle_shifting(cp.i_BC_kind);
    });
    fm::check_console();
    populate_tables(cp.np, cp.nb, cp.nstart, gr.nct, viscosity_stresses, threads_in_use);
    const float dt_initial = cp.dt;

    dr.tdet = dr.tout = dr.tene = 0.0f;
    dr.ngrab_det = 0;
    dr.grz = -dr.g;
    dr.grx = dr.gry = 0.0f;
    dr.itime = 0;

    if (!restart_option.given() && par::root()) {
        const int moved = move_outputs_aside(is_run_output, true);
        if (moved > 0)
            std::fprintf(stderr, "FLUXMARE_3D: %d output files of an earlier run moved to %s/\n", moved,
                         earlier_run_dir);
        out.scal.open("SCAL");
        out.detscal.open("DETSCAL");
        out.energy.open("ENERGY");
        out.dt.open("DT");
        out.dt.line(" time dt1 dt2 dt_new");
        energy_3D(dr.g, out.energy);
    }

    ini_divide_3D(1);
    divide_3D(1, cp.nbf, 1);
    keep_list_3D();

    // wall_force = semi_analytical: the walls' patches and kernel tables (the
    // fixed walls as loaded; a restart point then puts the held gamma in place)
    prepare_semi_analytical_walls();
    if (restart_option.given()) {
        // rank 0 finds the point and prepares the histories; every rank reads it
        const std::string point = par::agree_on_text(par::root() ? find_restart_point(restart_option.value()) : "");
        if (par::root()) {
            continue_from(point);
            run_output.resume(dr.time);
        } else {
            read_restart_point(point);
        }
    } else if (par::root()) {
        run_output.start();
    }
    // wall_density = mirrored: the walls' ghost points
    prepare_mirrored_walls();
    // Under MPI: the slabs, the particles each rank owns, its boundary list.
    par::decompose();
    const bool restart_points = restart_points_option.given();

    const float bdr_t1 = cpu_seconds();
    const auto loop_begin = phase_clock::now();
    const int itime_begin = dr.itime;
    phase_clock::time_point first_step_end = loop_begin;
    if (par::root()) progress.start(dr.time, cp.tmax, cp.np);

    std::string fault;
    int stop = 0;  // the stop signal, agreed by all ranks
    while (dr.time < cp.tmax && (stop = par::max_of(static_cast<int>(stop_signal))) == 0) {
        const bool grab = dr.tout > cp.out && dr.time >= cp.trec_ini;
        dr.ipoute = grab ? 1 : 0;
        dr.visc_dt = 0.0f;

        step_3D();

        if (grab) {
            PhaseTimer t(ph_output);
            dr.ngrab = dr.ngrab + 1;
            snapshot("PART_", dr.ngrab, out.scal);
            dr.tout = 0.0f;
        }
        if (shepard_due_3D()) {
            PhaseTimer t(ph_shepard);
            shepard_3D(1);
        }
        if (dr.tene > cp.out || dr.time == cp.trec_ini) {
            PhaseTimer t(ph_energy);
            energy_record();
            dr.tene = 0.0f;
        }
        dr.tdet = dr.tdet + cp.dt;
        if (dr.tdet >= cp.dtrec_det && cp.t_ini_det <= dr.time && dr.time <= cp.t_end_det) {
            PhaseTimer t(ph_output);
            dr.tdet = 0.0f;
            dr.ngrab_det = dr.ngrab_det + 1;
            snapshot("DETPART_", dr.ngrab_det, out.detscal);
        }
        {
            PhaseTimer t(ph_output);
            if (par::ranks() == 1) {
                run_output.after_step(dr.time, dr.itime, cp.dt);
            } else if (par::max_of(par::root() && run_output.row_due(dr.itime, cp.dt) ? 1 : 0) == 1) {
                par::gather();
                if (par::root()) run_output.after_step(dr.time, dr.itime, cp.dt);
                par::gathered_done();
            } else if (par::root()) {
                run_output.after_step(dr.time, dr.itime, cp.dt);
            }
        }
        dr.time = dr.time + cp.dt;
        dr.itime = dr.itime + 1;
        dr.tout = dr.tout + cp.dt;
        dr.tene = dr.tene + cp.dt;

        fm::check_console();
        progress.step(dr.time);
        {
            PhaseTimer t(ph_health);
            int kind = 0;
            fault = run_fault(dt_initial, kind);
            fault = par::agree_on_fault(fault, kind);
        }
        if (!fault.empty()) break;
        // The state between two steps is what a restart point holds.
        if (grab && restart_points) restart_point(snapshot_name("RESTART_", dr.ngrab));
        par::after_step(dr.itime);
        if (dr.itime == itime_begin + 1) first_step_end = phase_clock::now();
    }
    progress.clear();
    const auto loop_end = phase_clock::now();
    const double loop_seconds = std::chrono::duration<double>(loop_end - loop_begin).count();

    if (par::ranks() == 1) stop = static_cast<int>(stop_signal);
    const int stopped_by = fault.empty() && dr.time < cp.tmax ? stop : 0;
    if (stopped_by != 0 || (restart_points && fault.empty())) restart_point("RESTART");

    const float bdr_t2 = cpu_seconds();
    fm::put_line(o, "bdr_t2 - bdr_t1 ", bdr_t2 - bdr_t1);

    // A run that failed leaves its last state for inspection, but not under
    // the names of a finished run's.
    const std::string final_suffix = fault.empty() ? "" : ".failed";
    par::gather();
    if (par::root()) {
        fm::OutputFile escal("ESCAL" + final_suffix, fm::OutputFile::Mode::staged);
        fm::OutputFile epart("EPART" + final_suffix, fm::OutputFile::Mode::staged);
        poute_3D(escal, epart, out.dt);
        escal.close();
        epart.close();
    }
    if (par::root()) {
        out.scal.close();
        out.detscal.close();
        out.energy.close();
        out.dt.close();
        run_output.finish(dr.time, dr.itime);
    }
    par::gathered_done();

    if (capacity.lifted) report_peak_memory(o);
    if (phase_times.on)
        print_phase_times(o, loop_seconds, dr.itime - itime_begin, cp.np, threads_in_use, wait_policy().c_str(),
                          std::chrono::duration<double>(loop_begin - run_begin).count(),
                          std::chrono::duration<double>(phase_clock::now() - loop_end).count(),
                          std::chrono::duration<double>(first_step_end - loop_begin).count());
    fm::put_line(o, "End ");
    const float time_end = cpu_seconds();
    fm::put_line(o, "time_begin", time_begin, "seconds");
    fm::put_line(o, "time_end", time_end, "seconds");
    fm::put_line(o, "Time of operation was", time_end - time_begin, "seconds");
    fm::flush_console();
    run_lock.release();

    int status = 0;
    if (!fault.empty()) {
        if (par::root()) std::fprintf(stderr, "%s; the state at the stop is in EPART.failed\n", fault.c_str());
        status = 1;
    } else if (stopped_by != 0) {
        fm::Line l;
        l << "FLUXMARE_3D: stopped by" << signal_name(stopped_by) << "after step" << dr.itime << "at time" << dr.time
          << "s: EPART holds the state, and FLUXMARE_3D --restart continues the run from RESTART";
        if (par::root()) std::fprintf(stderr, "%s\n", l.str().c_str());
        status = 128 + stopped_by;
    }
    std::fflush(stderr);
    par::finish();
    return status;
}
