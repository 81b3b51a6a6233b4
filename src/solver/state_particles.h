// Solver state: the particle set, its saved copy, the rates and the work
// arrays of the interaction sweep. Numbered 1..np (element 0 unused).
//
// [persists] marks what is carried from one step to the next: the content
// of a restart point (restart.h saves exactly these) and of a halo.
// [scratch] is rebuilt within every step before it is read.
#pragma once

#include "state_case.h"

namespace sol {

struct Particles {
    // [persists] state of the particles (cs is rebuilt by every sweep, but
    // saved too: boundary rows below nstart keep their value)
    float *xp, *yp, *zp;
    float *up, *vp, *wp;
    float *rhop, *p, *pm;
    float *cs, *TEp;
    float *vort_x, *vort_y, *vort_z;
    int *iflag;
    // state saved at the start of a step: [persists] under the Verlet step
    // (state n-1), [scratch] of one step under the predictor-corrector
    float *xo, *yo, *zo;
    float *uo, *vo, *wo;
    float *rhoo, *TEo;
    // [scratch] rates handed to the step
    float *dxdt, *dydt, *dzdt;
    float *dudt, *dvdt, *dwdt;
    float *drhodt, *dTEdt;
    float *xcor, *ycor, *zcor;

    template <class F>
    void tables(F&& f) {
        f(xp, Rows::particles, "xp");
        f(yp, Rows::particles, "yp");
        f(zp, Rows::particles, "zp");
        f(up, Rows::particles, "up");
        f(vp, Rows::particles, "vp");
        f(wp, Rows::particles, "wp");
        f(rhop, Rows::particles, "rhop");
        f(p, Rows::particles, "p");
        f(pm, Rows::particles, "pm");
        f(cs, Rows::particles, "cs");
        f(TEp, Rows::particles, "TEp");
        f(vort_x, Rows::particles, "vort_x");
        f(vort_y, Rows::particles, "vort_y");
        f(vort_z, Rows::particles, "vort_z");
        f(iflag, Rows::particles, "iflag");
        f(xo, Rows::particles, "xo");
        f(yo, Rows::particles, "yo");
        f(zo, Rows::particles, "zo");
        f(uo, Rows::particles, "uo");
        f(vo, Rows::particles, "vo");
        f(wo, Rows::particles, "wo");
        f(rhoo, Rows::particles, "rhoo");
        f(TEo, Rows::particles, "TEo");
        f(dxdt, Rows::particles, "dxdt");
        f(dydt, Rows::particles, "dydt");
        f(dzdt, Rows::particles, "dzdt");
        f(dudt, Rows::particles, "dudt");
        f(dvdt, Rows::particles, "dvdt");
        f(dwdt, Rows::particles, "dwdt");
        f(drhodt, Rows::particles, "drhodt");
        f(dTEdt, Rows::particles, "dTEdt");
        f(xcor, Rows::particles, "xcor");
        f(ycor, Rows::particles, "ycor");
        f(zcor, Rows::particles, "zcor");
    }
};

// Sixteen sums of one slot, one cache line.
struct alignas(64) SlotSums {
    float s[16];
};

// Work arrays of the interaction sweep.
struct SweepWork {
    // [scratch] sums of one sweep (sum_wab, rhop_sum are read by the
    // density filter right after the step that formed them)
    float *pr, *pVol;
    // The first sixteen sums, in particle order (views into `rows`, set by
    // bind_rows): ax ay az ar aTE ux vx wx, dudx .. dwdy.
    float *ax, *ay, *az;
    float *ar;
    float *aTE;
    float *ux, *vx, *wx;
    float *dudx, *dudy, *dudz;
    float *dvdx, *dvdy, *dvdz;
    float *dwdx, *dwdy;
    float *dwdz;
    // While the walk runs, the same memory holds those sixteen sums by slot,
    // one line per slot (in this order), so that a pair adds its partner's
    // share as one vector; the sums are put back in particle order after it.
    SlotSums* rows;
    float *sum_wab, *rhop_sum;
    // [persists] vorticity sums of the latest snapshot step: every later
    // snapshot writes them
    float *vor_vz, *vor_wy, *vor_wx;
    float *vor_uz, *vor_uy, *vor_vx;
    // [persists] SPS stresses of the latest rate completion, read by the
    // next sweep
    float *tau_xx, *tau_xy, *tau_xz;
    float *tau_yy, *tau_yz, *tau_zz;

    template <class F>
    void tables(F&& f) {
        f(pr, Rows::particles, "pr");
        f(pVol, Rows::particles, "pVol");
        f(rows, Rows::slots, "sums by slot");
        f(dwdz, Rows::particles, "dwdz");
        f(sum_wab, Rows::particles, "sum_wab");
        f(rhop_sum, Rows::particles, "rhop_sum");
        f(vor_vz, Rows::particles, "vor_vz");
        f(vor_wy, Rows::particles, "vor_wy");
        f(vor_wx, Rows::particles, "vor_wx");
        f(vor_uz, Rows::particles, "vor_uz");
        f(vor_uy, Rows::particles, "vor_uy");
        f(vor_vx, Rows::particles, "vor_vx");
        f(tau_xx, Rows::particles, "tau_xx");
        f(tau_xy, Rows::particles, "tau_xy");
        f(tau_xz, Rows::particles, "tau_xz");
        f(tau_yy, Rows::particles, "tau_yy");
        f(tau_yz, Rows::particles, "tau_yz");
        f(tau_zz, Rows::particles, "tau_zz");
    }

    // The views of the first sixteen sums into `rows` (of at least
    // particle_rows rows), particle_rows floats each.
    void bind_rows(std::size_t particle_rows) {
        float* const b = rows[0].s;
        float** const v[16] = {&ax, &ay, &az, &ar, &aTE, &ux, &vx, &wx,
                               &dudx, &dudy, &dudz, &dvdx, &dvdy, &dvdz, &dwdx, &dwdy};
        for (int k = 0; k < 16; ++k) *v[k] = b + k * particle_rows;
    }
};

// [scratch] The interaction sweep's copy of the listed particles in cell
// order (per cell its boundary run, then its fluid run, each in list
// order): slots 0..n-1, cell c holding slots cstart[c-1] .. cstart[c]-1, so
// that a row of cells along x is one run of slots. Per slot the fields its
// pairs read, in one record of a cache line (SlotFields). Slot n is a
// particle without mass, volume, pressure or velocity that fills the unused
// lanes of the pair loops. During the sweep the sums of SweepWork are kept
// by slot, then put back in particle order through the records (free after
// the walk); slot_of gives each particle its slot (-1: none, or no sums
// wanted).
struct alignas(64) SlotFields {
    float u, v, w, rho;
    float pr;    // p / rho^2
    float rt;    // share of the tensile correction (kernels that ask for it)
    float cs, pm, vol;
    float txx, txy, txz, tyy, tyz, tzz;  // SPS stresses tau/rho
    float gi;    // wall_force = semi_analytical: 1 / gamma of the latest sweep
};
struct SlotCopy {
    float *x, *y, *z;
    int* id;
    SlotFields* fields;
    int* slot_of;
    int* cstart;
    int* tile_done;  // the walk on several threads: the sweep that last finished each tile
    int n;

    template <class F>
    void tables(F&& f) {
        f(x, Rows::slots, "slot x");
        f(y, Rows::slots, "slot y");
        f(z, Rows::slots, "slot z");
        f(id, Rows::slots, "slot particle");
        f(fields, Rows::slots, "slot fields");
        f(slot_of, Rows::particles, "slot of each particle");
        f(cstart, Rows::cells, "cell first slot");
        f(tile_done, Rows::cells, "tile done");
    }
};
inline Particles pa;
inline SweepWork sw;
inline SlotCopy slot_copy;

// SETTINGS kernel_gradient = corrected: each water particle's inverse
// moment matrix L (symmetric; kernel_correction.h), set before the first
// sweep of a step. Row 0 stays zero (the filler of unused pair lanes).
struct KernelCorrection {
    float *lxx, *lxy, *lxz, *lyy, *lyz, *lzz;
    bool on;
    int step;  // the step they were last formed in (dr.itime)

    template <class F>
    void tables(F&& f) {
        f(lxx, Rows::particles, "L_xx");
        f(lxy, Rows::particles, "L_xy");
        f(lxz, Rows::particles, "L_xz");
        f(lyy, Rows::particles, "L_yy");
        f(lyz, Rows::particles, "L_yz");
        f(lzz, Rows::particles, "L_zz");
    }
};
inline KernelCorrection kc;

// Saves particle i's state as the state at the start of a step.
inline void save_start_state(int i) {
    pa.xo[i] = pa.xp[i];
    pa.yo[i] = pa.yp[i];
    pa.zo[i] = pa.zp[i];
    pa.uo[i] = pa.up[i];
    pa.vo[i] = pa.vp[i];
    pa.wo[i] = pa.wp[i];
    pa.rhoo[i] = pa.rhop[i];
    pa.TEo[i] = pa.TEp[i];
}

// The closing of water particle i's rates after a sweep: gravity (none for
// a particle out of the domain, iflag 0) and the position rate, velocity
// plus velocity correction.
inline void add_gravity_and_position_rates(int i, float grx, float gry, float grz) {
    const float f = static_cast<float>(pa.iflag[i]);
    pa.dudt[i] += grx * f;
    pa.dvdt[i] += gry * f;
    pa.dwdt[i] += grz * f;
    pa.dxdt[i] = pa.up[i] + pa.xcor[i];
    pa.dydt[i] = pa.vp[i] + pa.ycor[i];
    pa.dzdt[i] = pa.wp[i] + pa.zcor[i];
}

}  // namespace sol
