// Case files: INDAT (35 parameters, one per line), IPART (one fixed-format
// record of 12 fields of 16 characters per particle) and matlabin.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../common/freeformat.h"
#include "../common/output_file.h"
#include "../common/particle_record.h"
#include "gen_routines.h"
#include "gen_state.h"

namespace gen {

namespace {

template <class T>
void put(fm::OutputFile& f, T v) {
    f.line(v);
}

}  // namespace

// The values carry no labels, so a reader can tell them apart only by their position. Inserting,
// dropping or swapping a line shifts the meaning of those after it. The periodic flags use
// elements 1 to 3; element 0 is not written.
void write_INDAT() {
    fm::OutputFile f("INDAT", fm::OutputFile::Mode::staged);
    put(f, gc.i_kernel);
    put(f, gc.i_algorithm);
    put(f, gc.i_shepard);
    put(f, gc.i_visc);
    put(f, gc.i_BC_kind);
    put(f, gc.i_periodicOBs[1]);
    put(f, gc.i_periodicOBs[2]);
    put(f, gc.i_periodicOBs[3]);
    put(f, gc.lattice);
    put(f, gc.h_SWL);
    put(f, gc.B);
    put(f, gc.gamma);
    put(f, gc.coef);
    put(f, gc.eps);
    put(f, gc.rho0);
    put(f, gc.viscos_val);
    put(f, gc.visc_wall);
    put(f, gc.vlx);
    put(f, gc.vly);
    put(f, gc.vlz);
    put(f, gc.dx);
    put(f, gc.dy);
    put(f, gc.dz);
    put(f, gc.h);
    put(f, gc.np);
    put(f, gc.nb);
    put(f, gc.nbf);
    put(f, gc.ivar_dt);
    put(f, gc.dt);
    put(f, gc.tmax);
    put(f, gc.out);
    put(f, gc.trec_ini);
    put(f, gc.dtrec_det);
    put(f, gc.t_ini_det);
    put(f, gc.t_end_det);
    f.close();
}

// Particles go out in index order from 1 to np, so record i is particle i and the boundary
// particles come ahead of the water.
void write_IPART() {
    fm::OutputFile f("IPART", fm::OutputFile::Mode::staged);
    // Records go out in blocks; the vorticity fields are always zero.
    constexpr int per_block = 512;
    // Each record takes record_width + 1 bytes, and record n of a block starts at that multiple.
    // Being static keeps the block off the stack.
    static char buf[(fm::record_width + 1) * per_block];
    int n = 0;
    for (int i = 1; i <= gc.np; ++i) {
        const float v[fm::record_fields] = {gp.xp[i], gp.yp[i],   gp.zp[i], gp.up[i], gp.vp[i], gp.wp[i],
                                            gp.rhop[i], gp.p[i], gp.pm[i], 0.0f,     0.0f,     0.0f};
        fm::encode_record(buf + (fm::record_width + 1) * n, v);
        if (++n == per_block) {
            f.write(buf, sizeof buf);
            n = 0;
        }
    }
    // Writes the last, partly filled block. With np = 1000 one block of 512 has gone out and 488
    // records remain; with np = 1024 the count is back at 0 and no bytes are left to write.
    f.write(buf, static_cast<size_t>((fm::record_width + 1) * n));
    f.close();
}

// Also unlabelled and read by position, but in its own order: np comes before the tank size here,
// after it in INDAT.
void write_matlabin() {
    fm::OutputFile f("matlabin", fm::OutputFile::Mode::staged);
    put(f, gc.np);
    put(f, gc.vlx);
    put(f, gc.vly);
    put(f, gc.vlz);
    put(f, gc.out);
    put(f, gc.nb);
    put(f, gc.nbf);
    f.close();
}

}  // namespace gen
