// Restart points: the whole state that persists from one step to the next,
// written in binary so that a run continued from it takes exactly the steps
// of the run that was not stopped. The list of what persists is the one
// marked in the state headers; everything else is rebuilt by loading the
// case again (constants, load-time positions of paddle and wedge, the fixed
// boundary list) or is scratch of one step.
//
// File: a text line "FLUXMARE_3D restart point 2", the 4-byte mark
// 0x01020304 in the writer's byte order, a header of scalars, the
// per-particle arrays 1..np one after the other, the arrays of the
// extension physics the header names, then the line "end".
// Values are in the writer's byte order: a point written on a machine of
// the other order is refused by its mark, naming the file. Points of the
// first layout ("... point 1", no mark, no gauge schedule) still read.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../common/output_file.h"
#include "run_output.h"
#include "semi_analytical_wall.h"
#include "state.h"
#include "units.h"

namespace sol {

// Sizes of the history files at the restart point: a continued run cuts
// them back to these and appends.
struct HistorySizes {
    long long scal, detscal, energy, dt;
};

struct RestartHeader {
    // the case, to refuse a restart point of another one
    int32_t np, nb, nbf, i_algorithm, i_BC_kind, ivar_dt;
    // driver
    float time, tout, tene, tdet, dt, dt1, dt2, dt_new, dt_pred;
    int32_t itime, ngrab, ngrab_det, i_fmax;
    // grid top (grown by the limits check)
    float zmax;
    int32_t ncz, nct;
    // paddle components
    int32_t kfreq, kfreq_next;
    HistorySizes histories;
    // gauge table (the first layout ends before it)
    double gauge_since;
    int32_t gauge_steps;
    // extension state that follows the arrays (0 in points written before it
    // existed): bit 0, the 1 / gamma of the sweep before (wall_force =
    // semi_analytical)
    int32_t extension_arrays;
};
constexpr int32_t restart_held_gamma = 1;

constexpr char restart_magic[] = "FLUXMARE_3D restart point 2\n";
constexpr char restart_magic_1[] = "FLUXMARE_3D restart point 1\n";
constexpr uint32_t restart_byte_order = 0x01020304u;
constexpr size_t restart_header_1 = offsetof(RestartHeader, gauge_since);
constexpr char restart_end[] = "end\n";

// Per-particle arrays that persist from step to step.
template <class F>
inline void for_each_persistent_array(F&& f) {
    float* const reals[] = {pa.xp,     pa.yp,     pa.zp,     pa.up,     pa.vp,     pa.wp,     pa.rhop,
                            pa.p,      pa.pm,     pa.TEp,    pa.vort_x, pa.vort_y, pa.vort_z, pa.cs,
                            pa.xo,     pa.yo,     pa.zo,     pa.uo,     pa.vo,     pa.wo,     pa.rhoo,
                            pa.TEo,    sw.vor_vz, sw.vor_wy, sw.vor_wx, sw.vor_uz, sw.vor_uy, sw.vor_vx,
                            sw.tau_xx, sw.tau_xy, sw.tau_xz, sw.tau_yy, sw.tau_yz, sw.tau_zz};
    for (float* a : reals) f(static_cast<void*>(a + 1), sizeof(float));
    f(static_cast<void*>(pa.iflag + 1), sizeof(int));
}

inline void write_restart_point(const std::string& name, const HistorySizes& h) {
    RestartHeader r{};
    r.np = cp.np;
    r.nb = cp.nb;
    r.nbf = cp.nbf;
    r.i_algorithm = cp.i_algorithm;
    r.i_BC_kind = cp.i_BC_kind;
    r.ivar_dt = cp.ivar_dt;
    r.time = dr.time;
    r.tout = dr.tout;
    r.tene = dr.tene;
    r.tdet = dr.tdet;
    r.dt = cp.dt;
    r.dt1 = dr.dt1;
    r.dt2 = dr.dt2;
    r.dt_new = dr.dt_new;
    r.dt_pred = dr.dt_pred;
    r.itime = dr.itime;
    r.ngrab = dr.ngrab;
    r.ngrab_det = dr.ngrab_det;
    r.i_fmax = dr.i_fmax;
    r.zmax = gr.zmax;
    r.ncz = gr.ncz;
    r.nct = gr.nct;
    r.kfreq = mo.kfreq;
    r.kfreq_next = mo.kfreq_next;
    r.histories = h;
    r.gauge_since = run_output.since();
    r.gauge_steps = run_output.steps();
    // Under wall_force = semi_analytical every sweep takes the gamma of the
    // sweep before: the continued run takes it from here.
    if (xt.semi && swt.ready) r.extension_arrays |= restart_held_gamma;

    fm::OutputFile f(name, fm::OutputFile::Mode::staged);
    f.write(restart_magic, sizeof restart_magic - 1);
    f.write(&restart_byte_order, sizeof restart_byte_order);
    f.write(&r, sizeof r);
    const size_t n = static_cast<size_t>(cp.np);
    for_each_persistent_array([&](void* a, size_t size) { f.write(a, size * n); });
    if (r.extension_arrays & restart_held_gamma) f.write(swt.ginv.data() + 1, sizeof(float) * n);
    f.write(restart_end, sizeof restart_end - 1);
    f.close();
}

// Reads the header of a restart point; false (with the reason) when the
// file is not one. `data` is set to the offset of its first array.
inline bool read_restart_header(const std::string& name, RestartHeader& r, std::string& why, long* data = nullptr) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) {
        why = std::strerror(errno);
        return false;
    }
    char magic[sizeof restart_magic - 1];
    bool ok = std::fread(magic, 1, sizeof magic, f) == sizeof magic;
    const bool first_layout = ok && std::memcmp(magic, restart_magic_1, sizeof magic) == 0;
    ok = ok && (first_layout || std::memcmp(magic, restart_magic, sizeof magic) == 0);
    if (!ok) why = "not a restart point of FLUXMARE_3D";
    r = RestartHeader{};
    r.gauge_steps = -1;
    if (ok && !first_layout) {
        uint32_t mark = 0;
        ok = std::fread(&mark, sizeof mark, 1, f) == 1;
        if (ok && mark != restart_byte_order) {
            ok = false;
            why = "written on a machine of the other byte order (or damaged); continue the run on a machine "
                  "like the one that wrote it";
        } else if (!ok) {
            why = "the restart point is incomplete";
        }
    }
    const size_t header = first_layout ? restart_header_1 : sizeof r;
    if (ok && std::fread(&r, header, 1, f) != 1) {
        ok = false;
        why = "the restart point is incomplete";
    }
    if (ok && data) *data = std::ftell(f);
    std::fclose(f);
    return ok;
}

// Puts the state of the restart point `name` in place of the state loaded
// from the case files. Ends the program when the point does not belong to
// this case or is incomplete.
inline RestartHeader read_restart_point(const std::string& name) {
    RestartHeader r{};
    std::string why;
    long data = 0;
    if (!read_restart_header(name, r, why, &data)) fm::die("FLUXMARE_3D: " + name + ": " + why);
    if (r.np != cp.np || r.nb != cp.nb || r.nbf != cp.nbf || r.i_algorithm != cp.i_algorithm ||
        r.i_BC_kind != cp.i_BC_kind || r.ivar_dt != cp.ivar_dt)
        fm::die("FLUXMARE_3D: " + name + ": the restart point belongs to another case (np, nb, nbf = " +
                std::to_string(r.np) + ", " + std::to_string(r.nb) + ", " + std::to_string(r.nbf) +
                "; INDAT has " + std::to_string(cp.np) + ", " + std::to_string(cp.nb) + ", " +
                std::to_string(cp.nbf) + ")");
    if (r.nct < gr.nct0 || r.ncz < 1 || static_cast<long long>(gr.nsheet) * r.ncz != r.nct || r.nct > capacity.ncell_max)
        fm::die("FLUXMARE_3D: " + name + ": the cell grid of the restart point does not fit this case");

    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) fm::die_io(name, "read", errno);
    std::fseek(f, data, SEEK_SET);
    const size_t n = static_cast<size_t>(cp.np);
    bool ok = true;
    for_each_persistent_array([&](void* a, size_t size) { ok = ok && std::fread(a, size, n, f) == n; });
    // a point without the held gamma (another wall model, or none held yet)
    // leaves the first sweep to take it from the positions
    const bool gamma = (r.extension_arrays & restart_held_gamma) != 0 && xt.semi;
    if (r.extension_arrays & restart_held_gamma) {
        std::vector<float> g(n);
        ok = ok && std::fread(g.data(), sizeof(float), n, f) == n;
        if (gamma) {
            std::copy(g.begin(), g.end(), swt.ginv.begin() + 1);
            swt.ready = true;
        }
    }
    char end[sizeof restart_end - 1];
    ok = ok && std::fread(end, 1, sizeof end, f) == sizeof end && std::memcmp(end, restart_end, sizeof end) == 0 &&
         std::fgetc(f) == EOF;
    std::fclose(f);
    if (!ok) fm::die("FLUXMARE_3D: " + name + ": the restart point is incomplete");

    dr.time = r.time;
    dr.tout = r.tout;
    dr.tene = r.tene;
    dr.tdet = r.tdet;
    cp.dt = r.dt;
    dr.dt1 = r.dt1;
    dr.dt2 = r.dt2;
    dr.dt_new = r.dt_new;
    dr.dt_pred = r.dt_pred;
    dr.itime = r.itime;
    dr.ngrab = r.ngrab;
    dr.ngrab_det = r.ngrab_det;
    dr.i_fmax = r.i_fmax;
    mo.kfreq = r.kfreq;
    mo.kfreq_next = r.kfreq_next;
    run_output.carry_schedule(r.gauge_since, r.gauge_steps);
    // Dynamic boundaries: the walls took the water's pressure in the run's
    // first sweep, before the point.
    xt.walls_set = dr.itime > 0;
    // A grid grown above its first top keeps its extra layers, which hold
    // no boundary particle.
    gr.zmax = r.zmax;
    gr.ncz = r.ncz;
    gr.nct = r.nct;
    for (int ic = gr.nct0 + 1; ic <= gr.nct; ++ic) {
        gr.nc[1][ic] = 0;
        gr.ibeg[1][ic] = gr.iend[1][ic - 1] + 1;
        gr.iend[1][ic] = gr.iend[1][ic - 1];
    }
    // The paddle's normals follow its current position.
    if (mo.iopt_wavemaker == 1 && cp.i_BC_kind == 1) updateNormals_3D(cp.nbfp1, cp.nb);
    return r;
}

// Cuts a history back to its size at the restart point.
inline void cut_history(const char* name, long long size) {
    struct stat st;
    if (::stat(name, &st) != 0 || st.st_size < size)
        fm::die(std::string("FLUXMARE_3D: ") + name +
                ": shorter than at the restart point; the run cannot be continued from it");
    if (::truncate(name, static_cast<off_t>(size)) != 0) fm::die_io(name, "cut back to the restart point", errno);
}

}  // namespace sol
