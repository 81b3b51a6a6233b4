// Case files: INDAT (35 parameters, one per line), IPART (one fixed-format
// record of 12 fields of 16 characters per particle) and matlabin.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../common/fixedformat.h"
#include "../common/freeformat.h"
#include "gen_routines.h"
#include "gen_state.h"

namespace gen {

namespace {

std::FILE* create(const char* name) {
    std::FILE* f = std::fopen(name, "w");
    if (!f) fm::die(std::string("FLUXMAREgen_3D: cannot create the file ") + name);
    return f;
}

// Closes a case file; a file that could not be written whole is removed,
// so that no truncated case is left behind.
void finish(std::FILE* f, const char* name) {
    bool bad = std::ferror(f) != 0;
    if (std::fclose(f) != 0) bad = true;
    if (bad) {
        std::remove(name);
        fm::die(std::string("FLUXMAREgen_3D: cannot write the file ") + name);
    }
}

// The 16-character field of fm::e16 with one conversion instead of three
// (IPART holds up to 2.7 million fields).
void field16(char* out, float v) {
    if (!std::isfinite(v) || v == 0.0f) {
        fm::e16(out, v);
        return;
    }
    char sci[32];
    std::snprintf(sci, sizeof sci, "%.7e", std::fabs(static_cast<double>(v)));
    // sci = "D.DDDDDDDe+XX": a float's decimal exponent has two digits.
    const int e10 = std::atoi(sci + 10) + 1;
    char* p = out;
    *p++ = ' ';
    if (v > 0.0f) *p++ = ' ';
    else *p++ = '-';
    *p++ = '0';
    *p++ = '.';
    *p++ = sci[0];
    std::memcpy(p, sci + 2, 7);
    p += 7;
    *p++ = 'E';
    *p++ = e10 < 0 ? '-' : '+';
    const int a = std::abs(e10);
    *p++ = static_cast<char>('0' + a / 10);
    *p++ = static_cast<char>('0' + a % 10);
    *p = '\0';
}

template <class T>
void put(std::FILE* f, T v) {
    fm::put_line(f, v);
}

}  // namespace

void write_INDAT() {
    std::FILE* f = create("INDAT");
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
    finish(f, "INDAT");
}

void write_IPART() {
    std::FILE* f = create("IPART");
    static char buf[1 << 16];
    std::setvbuf(f, buf, _IOFBF, sizeof buf);
    // The vorticity fields are always zero.
    char zero[17];
    fm::e16(zero, 0.0f);
    char rec[12 * 16 + 2];
    for (int k = 9; k < 12; ++k) std::memcpy(rec + 16 * k, zero, 16);
    rec[192] = '\n';
    for (int i = 1; i <= gc.np; ++i) {
        const float v[9] = {gp.xp[i], gp.yp[i], gp.zp[i], gp.up[i], gp.vp[i],
                            gp.wp[i], gp.rhop[i], gp.p[i], gp.pm[i]};
        char field[17];
        for (int k = 0; k < 9; ++k) {
            field16(field, v[k]);
            std::memcpy(rec + 16 * k, field, 16);
        }
        std::fwrite(rec, 1, 193, f);
    }
    finish(f, "IPART");
}

void write_matlabin() {
    std::FILE* f = create("matlabin");
    put(f, gc.np);
    put(f, gc.vlx);
    put(f, gc.vly);
    put(f, gc.vlz);
    put(f, gc.out);
    put(f, gc.nb);
    put(f, gc.nbf);
    finish(f, "matlabin");
}

}  // namespace gen
