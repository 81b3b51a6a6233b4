// The interaction sweep: per-particle quantities, the walk over the cells
// (each pair once: a cell with the later particles of its own run and the
// thirteen cells ahead of it, and the periodic pairing of the last and first
// rows in y), and the rates for the step.
//
// Particles are visited in a cell-ordered copy of the fields their pairs
// read (refreshed by every sweep), and their sums are kept by slot in that
// order, then put back in particle order: the partners of a cell lie in a
// few runs of neighbouring slots, so their loads and sums stay in cache.
// For each particle i the candidates of its cells pass the support test 16
// (or 8) at a time and the survivors are compacted into two buffers,
// fluid-fluid and fluid-boundary pairs. A buffer is evaluated in vector
// lanes: i's sums stay in registers, the partners' shares are stored per
// lane and added to them afterwards. The kernel, the viscous term and the
// boundary model's pair function are pure functions of the pair, inlined
// into these loops.
//
// Threads: the cells are coloured so that no two cells of one colour write
// to the same particle (x and y modulo 3, z modulo 2: a cell writes only to
// itself and the cells ahead of it; the periodic pass, x and z modulo 3).
// Colours run one after the other, the cells of a colour in parallel, so
// every particle receives its contributions in the same order whatever the
// number of threads: the rates are bit-identical for any thread count.
#include <cmath>
#include <cstring>
#include <string>

#if defined(__AVX512F__) || defined(__AVX2__)
#include <immintrin.h>
#endif

#include "../common/fault.h"
#include "dynamic_boundary.h"
#include "extensions.h"
#include "pair_fields.h"
#include "parallel.h"
#include "phase_times.h"
#include "state.h"
#include "units.h"

namespace sol {

namespace {

// Candidates of one particle i that passed the support test, compacted:
// particle numbers a, b and slots sa, sb of the pair (fluid-fluid: only b
// and sb, the partner j), and pair vectors (i minus j for fluid-fluid
// pairs; fluid minus boundary, the fluid particle first, for fluid-boundary
// pairs). A buffer keeps room for one vector past its count.
constexpr int cap = 256;
struct PairBuffer {
    alignas(64) int a[cap], b[cap];
    alignas(64) int sa[cap], sb[cap];
    alignas(64) int lj[cap];  // fluid-fluid: the partner's record in LocalSums
    alignas(64) float dx[cap], dy[cap], dz[cap], rr2[cap];
    alignas(64) float f[16][cap];  // fluid-fluid: the partner's SlotFields, field by field
    int n;
};

SlotCopy& cc = slot_copy;

// First slot of cell c (1..nct), and the end of the copy for c = nct + 1.
inline int first_slot(int c) { return cc.cstart[c - 1]; }
static_assert(cap % 16 == 0);

// Particle i (slot s) as its pairs need it.
struct IParticle {
    int id, slot;
    float x, y, z, u, v, w, rho, pr, rt, cs, pm, vol;
    float txx, txy, txz, tyy, tyz, tzz;
};

inline IParticle load_i(int s) {
    const SlotFields& f = cc.fields[s];
    return {cc.id[s], s,     cc.x[s], cc.y[s], cc.z[s], f.u,   f.v,   f.w,   f.rho,  f.pr,
            f.rt,     f.cs,  f.pm,    f.vol,   f.txx,   f.txy, f.txz, f.tyy, f.tyz, f.tzz};
}


// Sums of particle i over its pairs.
struct ISums {
    float ax, ay, az, ar, te, ux, vx, wx;
    float g[9];
    float vor[6];
    float swab, rsum;
};

// Shares of the partners of one buffer, in buffer order.
struct JShares {
    alignas(64) float ax[cap], ay[cap], az[cap], ar[cap], te[cap], ux[cap], vx[cap], wx[cap];
    alignas(64) float g[9][cap];
    alignas(64) float vor[6][cap];
    alignas(64) float swab[cap], rsum[cap];
    alignas(64) float arb[cap];
    // i's terms per lane, summed after the loop
    alignas(64) float iax[cap], iay[cap], iaz[cap], iar[cap], ite[cap], iux[cap], ivx[cap], iwx[cap];
    alignas(64) float ig[9][cap];
};

// Sum of a[0..m), m a multiple of 16: whole vectors, then the 16 lanes in
// order (the same order whatever the thread).
using v16f = float __attribute__((vector_size(64)));
inline float lane_sum(const float* a, int m) {
    v16f acc = {};
    for (int t = 0; t < m; t += 16) {
        v16f x;
        std::memcpy(&x, a + t, sizeof x);
        acc += x;
    }
    float s = 0.0f;
    for (int k = 0; k < 16; ++k) s += acc[k];
    return s;
}

// The partners' shares of the fluid-fluid rates of one cell, one record of
// 16 sums per partner slot (ax, ay, az, ar, aTE, ux, vx, wx and the first
// eight velocity gradients; the ninth in g9), added to the sums by slot once
// the cell is done: the shares of a pair buffer are added in whole vectors
// to records in cache. The records cover the runs of slots the cell's pairs
// reach (run q: slots b[q] .. b[q] + len[q] - 1 in records off[q] ...); a
// cell that reaches more slots than the records hold adds its shares
// directly (on = false).
constexpr int lcap = 2048;
struct LocalSums {
    alignas(64) float r[lcap][16];
    alignas(64) float g9[lcap];
    int b[6], off[6], len[6];
    int nr, n;
    bool on;
};

// Everything one thread needs for one cell.
struct Scratch {
    PairBuffer ff, fb;
    JShares js;
    ISums s;
    LocalSums L;
    float vmax;
};

#if defined(__AVX512F__)
// r[k] becomes the k-th column of the 16 x 16 matrix whose rows are r.
inline void transpose16(__m512 r[16]) {
    __m512 t[16];
    for (int i = 0; i < 8; ++i) {
        t[2 * i] = _mm512_unpacklo_ps(r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm512_unpackhi_ps(r[2 * i], r[2 * i + 1]);
    }
    auto lo = [](__m512 a, __m512 b) {
        return _mm512_castpd_ps(_mm512_unpacklo_pd(_mm512_castps_pd(a), _mm512_castps_pd(b)));
    };
    auto hi = [](__m512 a, __m512 b) {
        return _mm512_castpd_ps(_mm512_unpackhi_pd(_mm512_castps_pd(a), _mm512_castps_pd(b)));
    };
    for (int i = 0; i < 4; ++i) {
        r[4 * i] = lo(t[4 * i], t[4 * i + 2]);
        r[4 * i + 1] = hi(t[4 * i], t[4 * i + 2]);
        r[4 * i + 2] = lo(t[4 * i + 1], t[4 * i + 3]);
        r[4 * i + 3] = hi(t[4 * i + 1], t[4 * i + 3]);
    }
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k) {
            t[8 * i + k] = _mm512_shuffle_f32x4(r[8 * i + k], r[8 * i + 4 + k], 0x88);
            t[8 * i + 4 + k] = _mm512_shuffle_f32x4(r[8 * i + k], r[8 * i + 4 + k], 0xdd);
        }
    for (int k = 0; k < 8; ++k) {
        r[k] = _mm512_shuffle_f32x4(t[k], t[8 + k], 0x88);
        r[8 + k] = _mm512_shuffle_f32x4(t[k], t[8 + k], 0xdd);
    }
}
#endif

// The fields of the partners of a padded buffer of m pairs, B.f[k][t] the
// k-th field of SlotFields for pair t: 16 records read whole and turned
// into 16 vectors of one field each.
inline void fetch_fields(PairBuffer& B, int m) {
#if defined(__AVX512F__)
    for (int t0 = 0; t0 < m; t0 += 16) {
        __m512 v[16];
        for (int k = 0; k < 16; ++k) v[k] = _mm512_load_ps(&cc.fields[B.sb[t0 + k]].u);
        transpose16(v);
        for (int k = 0; k < 16; ++k) _mm512_store_ps(B.f[k] + t0, v[k]);
    }
#else
    for (int t = 0; t < m; ++t) {
        const float* r = &cc.fields[B.sb[t]].u;
        for (int k = 0; k < 16; ++k) B.f[k][t] = r[k];
    }
#endif
}

// lane_sum of each of the nk <= 16 arrays a[k] into out[k]: the vector
// sums of all arrays turned into vectors of one lane each and added lane
// after lane, which is the order of lane_sum.
inline void lane_sums(const float* const* a, int nk, int m, float* out) {
#if defined(__AVX512F__)
    __m512 v[16];
    for (int k = 0; k < 16; ++k) {
        v[k] = _mm512_setzero_ps();
        if (k < nk)
            for (int t = 0; t < m; t += 16) v[k] = _mm512_add_ps(v[k], _mm512_load_ps(a[k] + t));
    }
    transpose16(v);
    __m512 s = _mm512_setzero_ps();
    for (int l = 0; l < 16; ++l) s = _mm512_add_ps(s, v[l]);
    alignas(64) float r[16];
    _mm512_store_ps(r, s);
    for (int k = 0; k < nk; ++k) out[k] = r[k];
#else
    for (int k = 0; k < nk; ++k) out[k] = lane_sum(a[k], m);
#endif
}

// The shares of the n partners of buffer B added to their records.
template <bool grads>
inline void shares_to_records(const PairBuffer& B, const JShares& J, int n, LocalSums& L) {
#if defined(__AVX512F__)
    for (int t0 = 0; t0 < n; t0 += 16) {
        __m512 v[16];
        const float* f[8] = {J.ax, J.ay, J.az, J.ar, J.te, J.ux, J.vx, J.wx};
        for (int k = 0; k < 8; ++k) v[k] = _mm512_load_ps(f[k] + t0);
        for (int k = 0; k < 8; ++k) v[8 + k] = grads ? _mm512_load_ps(J.g[k] + t0) : _mm512_setzero_ps();
        transpose16(v);
        const int c = n - t0 < 16 ? n - t0 : 16;
        for (int k = 0; k < c; ++k) {
            float* rec = L.r[B.lj[t0 + k]];
            _mm512_store_ps(rec, _mm512_add_ps(_mm512_load_ps(rec), v[k]));
        }
        if constexpr (grads)
            for (int k = 0; k < c; ++k) L.g9[B.lj[t0 + k]] += J.g[8][t0 + k];
    }
#else
    for (int t = 0; t < n; ++t) {
        float* rec = L.r[B.lj[t]];
        rec[0] += J.ax[t], rec[1] += J.ay[t], rec[2] += J.az[t], rec[3] += J.ar[t];
        rec[4] += J.te[t], rec[5] += J.ux[t], rec[6] += J.vx[t], rec[7] += J.wx[t];
        if constexpr (grads) {
            for (int k = 0; k < 8; ++k) rec[8 + k] += J.g[k][t];
            L.g9[B.lj[t]] += J.g[8][t];
        }
    }
#endif
}

// The records of one cell added to the sums by slot.
template <bool grads>
inline void records_to_sums(const LocalSums& L) {
    float* f[17] = {sw.ax,   sw.ay,   sw.az,   sw.ar,   sw.aTE,  sw.ux,   sw.vx,   sw.wx,  sw.dudx,
                    sw.dudy, sw.dudz, sw.dvdx, sw.dvdy, sw.dvdz, sw.dwdx, sw.dwdy, sw.dwdz};
    const int nf = grads ? 16 : 8;
    for (int q = 0; q < L.nr; ++q) {
        const int b = L.b[q], off = L.off[q], len = L.len[q];
#if defined(__AVX512F__)
        for (int k0 = 0; k0 < len; k0 += 16) {
            const int c = len - k0 < 16 ? len - k0 : 16;
            const __mmask16 m = c == 16 ? __mmask16(0xFFFF) : __mmask16((1u << c) - 1u);
            __m512 v[16];
            for (int k = 0; k < 16; ++k) v[k] = _mm512_load_ps(L.r[off + k0 + (k < c ? k : 0)]);
            transpose16(v);
            const int s = b + k0;
            for (int g = 0; g < nf; ++g)
                _mm512_mask_storeu_ps(f[g] + s, m, _mm512_add_ps(_mm512_maskz_loadu_ps(m, f[g] + s), v[g]));
            if constexpr (grads)
                _mm512_mask_storeu_ps(f[16] + s, m,
                                      _mm512_add_ps(_mm512_maskz_loadu_ps(m, f[16] + s),
                                                    _mm512_maskz_loadu_ps(m, L.g9 + off + k0)));
        }
#else
        for (int k = 0; k < len; ++k) {
            const float* rec = L.r[off + k];
            for (int g = 0; g < nf; ++g) f[g][b + k] += rec[g];
            if constexpr (grads) f[16][b + k] += L.g9[off + k];
        }
#endif
    }
}

// What this sweep computes besides the rates every step needs.
struct Extras {
    bool grads, vort, shep, tensile;
    bool diffusion;  // density diffusion (SETTINGS density_diffusion)
    bool gather;     // dynamic boundaries, once a run: only the walls' pressure
};

// The tensile share of particle n's pressure factor.
inline float tensile_share(float p, float pr) { return p > 0.0f ? 0.01f * pr : 0.2f * std::fabs(pr); }

// ---- fluid-fluid pairs of particle i ----
// Lanes past the last pair of a buffer, up to a whole vector, are filled
// with a pair of i and particle 0 (slot n of the copy), which has no mass,
// volume, pressure or velocity: it adds nothing to i and is not given its
// share.
constexpr int lanes = 16;
inline int padded(PairBuffer& B) {
    const int n = B.n, m = (n + lanes - 1) / lanes * lanes;
    const float h = cp.h;
    const int pad = cc.n;
    for (int t = n; t < m; ++t) {
        B.a[t] = B.b[t] = 0;
        B.sa[t] = B.sb[t] = pad;
        B.lj[t] = 0;
        B.dx[t] = B.dy[t] = 0.0f;
        B.dz[t] = h;
        B.rr2[t] = h * h;
    }
    return m;
}

template <bool tensile, bool grads, bool diffusion>
[[gnu::flatten]] inline void pair_fluid_rates(const IParticle& I, PairBuffer& B, Scratch& S) {
    const int n = B.n, m = padded(B);
    const int i = I.id;
    const float eta2 = cp.eta2, wdx = kn.Wdx[1];
    const float pmi = I.pm, voli = I.vol;
    const float rti = I.rt;
    const ExtensionConstants dx_consts = xt;
    JShares& J = S.js;
    fetch_fields(B, m);
    const float *Fu = B.f[0], *Fv = B.f[1], *Fw = B.f[2], *Frho = B.f[3], *Fpr = B.f[4], *Frt = B.f[5];
    const float *Fcs = B.f[6], *Fpm = B.f[7], *Fvol = B.f[8];
    const float *Ftxx = B.f[9], *Ftxy = B.f[10], *Ftxz = B.f[11], *Ftyy = B.f[12], *Ftyz = B.f[13],
                *Ftzz = B.f[14];
    float vmax = S.vmax;
#pragma omp simd reduction(max : vmax)
    for (int t = 0; t < m; ++t) {
        PairQ q;
        q.i = i;
        q.j = B.b[t];
        q.k = 1;
        q.dx = B.dx[t];
        q.dy = B.dy[t];
        q.dz = B.dz[t];
        q.rr2 = B.rr2[t];
        q.du = I.u - Fu[t];
        q.dv = I.v - Fv[t];
        q.dw = I.w - Fw[t];
        const KernelValue kv = kernel_3D(q.dx, q.dy, q.dz, q.rr2, 1);
        q.Wab = kv.W;
        q.frx = kv.frx;
        q.fry = kv.fry;
        q.frz = kv.frz;
        const float rsum = I.rho + Frho[t];
        q.rhobar = rsum * 0.5f;
        q.rhoinv = 2.0f / rsum;
        q.cbar = (I.cs + Fcs[t]) * 0.5f;
        q.dot = q.dx * q.du + q.dy * q.dv + q.dz * q.dw;
        const float vr = q.dot / (q.rr2 + eta2);
        vmax = vr > vmax ? vr : vmax;
        q.dvfr = q.du * q.frx + q.dv * q.fry + q.dw * q.frz;
        float pcorr = I.pr + Fpr[t];
        if constexpr (tensile) {
            const float tt = q.Wab * wdx;
            const float t2 = tt * tt;
            pcorr += (rti + Frt[t]) * (t2 * t2);
        }
        if (dx_consts.art_visc) pcorr += artificial_viscosity_pair(vr, q.cbar, q.rhoinv, dx_consts);
        q.pcorr = pcorr;
        const float pmj = Fpm[t];
        q.pmi = pmi;
        q.pmj = pmj;
        if (viscosity_stresses) {
            q.txx = I.txx + Ftxx[t];
            q.txy = I.txy + Ftxy[t];
            q.txz = I.txz + Ftxz[t];
            q.tyy = I.tyy + Ftyy[t];
            q.tyz = I.tyz + Ftyz[t];
            q.tzz = I.tzz + Ftzz[t];
        }

        // pressure and viscous term
        const ViscousPair v = viscosity_3D(q);
        const float px = q.frx * pcorr, py = q.fry * pcorr, pz = q.frz * pcorr;
        J.iax[t] = (v.ai[0][0] + v.ai[1][0]) - px * pmj;
        J.iay[t] = (v.ai[0][1] + v.ai[1][1]) - py * pmj;
        J.iaz[t] = (v.ai[0][2] + v.ai[1][2]) - pz * pmj;
        J.ax[t] = px * pmi + (v.aj[0][0] + v.aj[1][0]);
        J.ay[t] = py * pmi + (v.aj[0][1] + v.aj[1][1]);
        J.az[t] = pz * pmi + (v.aj[0][2] + v.aj[1][2]);

        // thermal energy and density
        const float e = (0.5f * pcorr) * q.dvfr + v.e;
        J.ite[t] = e * pmj;
        J.te[t] = e * pmi;
        J.iar[t] = pmj * q.dvfr;
        J.ar[t] = pmi * q.dvfr;
        if constexpr (diffusion) {
            const float f = density_diffusion_pair(I.rho, Frho[t], q.dz,
                                                   q.dx * q.frx + q.dy * q.fry + q.dz * q.frz,
                                                   q.rr2, eta2, dx_consts);
            J.iar[t] += f * Fvol[t];
            J.ar[t] -= f * voli;
        }

        // velocity correction
        const float uw = q.du * q.Wab, vw = q.dv * q.Wab, ww = q.dw * q.Wab;
        J.iux[t] = -((uw * pmj) * q.rhoinv);
        J.ivx[t] = -((vw * pmj) * q.rhoinv);
        J.iwx[t] = -((ww * pmj) * q.rhoinv);
        J.ux[t] = (uw * pmi) * q.rhoinv;
        J.vx[t] = (vw * pmi) * q.rhoinv;
        J.wx[t] = (ww * pmi) * q.rhoinv;

        // velocity gradients, with the partner's volume
        if constexpr (grads) {
            const float volj = Fvol[t];
            const float uj = q.du * volj, vj = q.dv * volj, wj = q.dw * volj;
            J.ig[0][t] = -(uj * q.frx);
            J.ig[1][t] = -(uj * q.fry);
            J.ig[2][t] = -(uj * q.frz);
            J.ig[3][t] = -(vj * q.frx);
            J.ig[4][t] = -(vj * q.fry);
            J.ig[5][t] = -(vj * q.frz);
            J.ig[6][t] = -(wj * q.frx);
            J.ig[7][t] = -(wj * q.fry);
            J.ig[8][t] = -(wj * q.frz);
            const float ui = q.du * voli, vi = q.dv * voli, wi = q.dw * voli;
            J.g[0][t] = -(ui * q.frx);
            J.g[1][t] = -(ui * q.fry);
            J.g[2][t] = -(ui * q.frz);
            J.g[3][t] = -(vi * q.frx);
            J.g[4][t] = -(vi * q.fry);
            J.g[5][t] = -(vi * q.frz);
            J.g[6][t] = -(wi * q.frx);
            J.g[7][t] = -(wi * q.fry);
            J.g[8][t] = -(wi * q.frz);
        }
    }
    // i's sums (the padded lanes hold zeros)
    ISums& s = S.s;
    {
        const float* a[16] = {J.iax,    J.iay,    J.iaz,    J.iar,    J.ite,    J.iux,
                              J.ivx,    J.iwx,    J.ig[0],  J.ig[1],  J.ig[2],  J.ig[3],
                              J.ig[4],  J.ig[5],  J.ig[6],  J.ig[7]};
        float t[16];
        lane_sums(a, grads ? 16 : 8, m, t);
        s.ax += t[0], s.ay += t[1], s.az += t[2], s.ar += t[3], s.te += t[4];
        s.ux += t[5], s.vx += t[6], s.wx += t[7];
        if constexpr (grads) {
            for (int k = 0; k < 8; ++k) s.g[k] += t[8 + k];
            s.g[8] += lane_sum(J.ig[8], m);
        }
    }
    S.vmax = vmax;

    // the partners' shares (each partner once in a buffer): to the records
    // of the cell, or by slot
    if (S.L.on) {
        shares_to_records<grads>(B, J, n, S.L);
        return;
    }
    for (int t = 0; t < n; ++t) {
        const int j = B.sb[t];
        sw.ax[j] += J.ax[t];
        sw.ay[j] += J.ay[t];
        sw.az[j] += J.az[t];
        sw.aTE[j] += J.te[t];
        sw.ar[j] += J.ar[t];
        sw.ux[j] += J.ux[t];
        sw.vx[j] += J.vx[t];
        sw.wx[j] += J.wx[t];
    }
    if constexpr (grads) {
        for (int t = 0; t < n; ++t) {
            const int j = B.sb[t];
            sw.dudx[j] += J.g[0][t];
            sw.dudy[j] += J.g[1][t];
            sw.dudz[j] += J.g[2][t];
            sw.dvdx[j] += J.g[3][t];
            sw.dvdy[j] += J.g[4][t];
            sw.dvdz[j] += J.g[5][t];
            sw.dwdx[j] += J.g[6][t];
            sw.dwdy[j] += J.g[7][t];
            sw.dwdz[j] += J.g[8][t];
        }
    }
}

// Vorticity sums (snapshot sweeps) and Shepard sums (sweeps before the
// density filter) of the fluid-fluid pairs of particle i.
template <bool vort, bool shep>
[[gnu::flatten]] inline void pair_fluid_extras(const IParticle& I, PairBuffer& B, Scratch& S) {
    const int n = B.n, m = padded(B);
    const float pmi = I.pm, voli = I.vol, rhoi = I.rho;
    JShares& J = S.js;
    // the partners' fields, fetched by pair_fluid_rates
    const float *Fu = B.f[0], *Fv = B.f[1], *Fw = B.f[2], *Frho = B.f[3], *Fpm = B.f[7], *Fvol = B.f[8];
    float v0 = 0, v1 = 0, v2 = 0, v3 = 0, v4 = 0, v5 = 0, swab = 0, rsum = 0;
#pragma omp simd reduction(+ : v0, v1, v2, v3, v4, v5, swab, rsum)
    for (int t = 0; t < m; ++t) {
        const KernelValue kv = kernel_3D(B.dx[t], B.dy[t], B.dz[t], B.rr2[t], 1);
        const float pmj = Fpm[t];
        if constexpr (vort) {
            const float du = I.u - Fu[t], dv = I.v - Fv[t], dw = I.w - Fw[t];
            const float ci = pmj / rhoi, cj = pmi / Frho[t];
            const float a0 = dv * kv.frz, a1 = dw * kv.fry, a2 = dw * kv.frx;
            const float a3 = du * kv.frz, a4 = du * kv.fry, a5 = dv * kv.frx;
            v0 += a0 * ci, v1 += a1 * ci, v2 += a2 * ci, v3 += a3 * ci, v4 += a4 * ci, v5 += a5 * ci;
            J.vor[0][t] = a0 * cj, J.vor[1][t] = a1 * cj, J.vor[2][t] = a2 * cj;
            J.vor[3][t] = a3 * cj, J.vor[4][t] = a4 * cj, J.vor[5][t] = a5 * cj;
        }
        if constexpr (shep) {
            swab += kv.W * Fvol[t];
            rsum += kv.W * pmj;
            J.swab[t] = kv.W * voli;
            J.rsum[t] = kv.W * pmi;
        }
    }
    ISums& s = S.s;
    if constexpr (vort) {
        s.vor[0] += v0, s.vor[1] += v1, s.vor[2] += v2, s.vor[3] += v3, s.vor[4] += v4, s.vor[5] += v5;
        for (int t = 0; t < n; ++t) {
            const int j = B.sb[t];
            sw.vor_vz[j] += J.vor[0][t];
            sw.vor_wy[j] += J.vor[1][t];
            sw.vor_wx[j] += J.vor[2][t];
            sw.vor_uz[j] += J.vor[3][t];
            sw.vor_uy[j] += J.vor[4][t];
            sw.vor_vx[j] += J.vor[5][t];
        }
    }
    if constexpr (shep) {
        s.swab += swab, s.rsum += rsum;
        for (int t = 0; t < n; ++t) {
            const int j = B.sb[t];
            sw.sum_wab[j] += J.swab[t];
            sw.rhop_sum[j] += J.rsum[t];
        }
    }
}

// ---- fluid-boundary pairs (fluid a first) ----
template <bool tensile>
[[gnu::flatten]] inline void pair_boundary_rates(PairBuffer& B, Scratch& S) {
    const int n = B.n, m = padded(B);
    const float eta2 = cp.eta2, wdx = kn.Wdx[1];
    const ExtensionConstants xc = xt;
    const bool av = xc.art_visc && cp.i_BC_kind == 2;  // dynamic boundaries only
    JShares& J = S.js;
    float vmax = S.vmax;
#pragma omp simd reduction(max : vmax)
    for (int t = 0; t < m; ++t) {
        const int a = B.a[t], b = B.b[t];
        PairQ q;
        q.i = a;
        q.j = b;
        q.k = 1;
        q.dx = B.dx[t];
        q.dy = B.dy[t];
        q.dz = B.dz[t];
        q.rr2 = B.rr2[t];
        q.du = pa.up[a] - pa.up[b];
        q.dv = pa.vp[a] - pa.vp[b];
        q.dw = pa.wp[a] - pa.wp[b];
        const KernelValue kv = kernel_3D(q.dx, q.dy, q.dz, q.rr2, 1);
        q.Wab = kv.W;
        q.frx = kv.frx;
        q.fry = kv.fry;
        q.frz = kv.frz;
        const float rsum = pa.rhop[a] + pa.rhop[b];
        q.rhobar = rsum * 0.5f;
        q.rhoinv = 2.0f / rsum;
        q.cbar = (pa.cs[a] + pa.cs[b]) * 0.5f;
        q.dot = q.dx * q.du + q.dy * q.dv + q.dz * q.dw;
        const float vr = q.dot / (q.rr2 + eta2);
        vmax = vr > vmax ? vr : vmax;
        q.dvfr = q.du * q.frx + q.dv * q.fry + q.dw * q.frz;
        float pcorr = sw.pr[a] + sw.pr[b];
        if constexpr (tensile) {
            const float tt = q.Wab * wdx;
            const float t2 = tt * tt;
            pcorr += (tensile_share(pa.p[a], sw.pr[a]) + tensile_share(pa.p[b], sw.pr[b])) *
                     (t2 * t2);
        }
        if (av) pcorr += artificial_viscosity_pair(vr, q.cbar, q.rhoinv, xc);
        q.pcorr = pcorr;
        pair_fields(q);
        const BoundaryPair r = celij_BC_3D(q);
        J.ax[t] = r.ax;
        J.ay[t] = r.ay;
        J.az[t] = r.az;
        J.ar[t] = r.ar_a;
        J.te[t] = r.te_a;
        J.arb[t] = r.ar_b;
    }
    S.vmax = vmax;
    // a particle may appear more than once in a buffer: one pair at a time
    const int ns = cp.nstart;
    for (int t = 0; t < n; ++t) {
        const int a = B.sa[t], b = B.sb[t];
        sw.ax[a] += J.ax[t];
        sw.ay[a] += J.ay[t];
        sw.az[a] += J.az[t];
        sw.ar[a] += J.ar[t];
        sw.aTE[a] += J.te[t];
        if (B.b[t] >= ns) sw.ar[b] += J.arb[t];
    }
}

// Shepard sums of fluid-boundary pairs whose both particles have sums.
[[gnu::flatten]] inline void pair_boundary_shepard(const PairBuffer& B) {
    const int ns = cp.nstart;
    for (int t = 0; t < B.n; ++t) {
        const int a = B.a[t], b = B.b[t];
        if (a < ns || b < ns) continue;
        const float W = kernel_3D(B.dx[t], B.dy[t], B.dz[t], B.rr2[t], 1).W;
        const int sa = B.sa[t], sb = B.sb[t];
        sw.sum_wab[sa] += W * sw.pVol[b];
        sw.rhop_sum[sa] += W * pa.pm[b];
        sw.sum_wab[sb] += W * sw.pVol[a];
        sw.rhop_sum[sb] += W * pa.pm[a];
    }
}

// Evaluates and empties the buffers of particle i.
template <bool tensile, bool grads>
inline void flush_fluid(const IParticle& I, Scratch& S, const Extras& x) {
    if (S.ff.n == 0) return;
    if (x.gather) {  // fluid pairs play no part
        S.ff.n = 0;
        return;
    }
    if (x.diffusion)
        pair_fluid_rates<tensile, grads, true>(I, S.ff, S);
    else
        pair_fluid_rates<tensile, grads, false>(I, S.ff, S);
    if (x.vort && x.shep)
        pair_fluid_extras<true, true>(I, S.ff, S);
    else if (x.vort)
        pair_fluid_extras<true, false>(I, S.ff, S);
    else if (x.shep)
        pair_fluid_extras<false, true>(I, S.ff, S);
    S.ff.n = 0;
}

// Dynamic boundaries, before the first sweep of a run: each wall particle
// gathers the pressure of the water around it.
[[gnu::flatten]] inline void pair_boundary_gather(const PairBuffer& B) {
    for (int t = 0; t < B.n; ++t) {
        const float W = kernel_3D(B.dx[t], B.dy[t], B.dz[t], B.rr2[t], 1).W;
        gather_wall_pressure(B.b[t], B.a[t], B.dz[t], W);
    }
}

template <bool tensile>
inline void flush_boundary(Scratch& S, const Extras& x) {
    if (S.fb.n == 0) return;
    if (x.gather) {
        pair_boundary_gather(S.fb);
        S.fb.n = 0;
        return;
    }
    pair_boundary_rates<tensile>(S.fb, S);
    if (x.shep) pair_boundary_shepard(S.fb);
    S.fb.n = 0;
}

// ---- support test ----
// Candidates of slots [b, e) for particle i at (xi, yi, zi): those with
// 1e-18 < r^2 < 4h^2 that are not both boundary particles go to the
// fluid-fluid or the fluid-boundary buffer. A boundary i's pairs are stored
// from the fluid side (vector j minus i). periodic: the slots are images
// beyond the last row in y (dy corrected as across the y faces). Survivors
// are compressed in registers and stored as whole vectors (a buffer keeps
// room for one vector past its count).
template <bool i_fluid, bool periodic, bool tensile, bool grads>
inline void pair_candidates(const IParticle& I, int b, int e, int loff, float fourh2, Scratch& S,
                            const Extras& x) {
    const int nb = cp.nb, i = I.id, si = I.slot;
    const float xi = I.x, yi = I.y, zi = I.z;
    PairBuffer& ff = S.ff;
    PairBuffer& fb = S.fb;
    const float* X = cc.x;
    const float* Y = cc.y;
    const float* Z = cc.z;
    const int* ID = cc.id;
#if defined(__AVX512F__)
    if constexpr (!periodic) {
        const __m512 xi16 = _mm512_set1_ps(xi), yi16 = _mm512_set1_ps(yi), zi16 = _mm512_set1_ps(zi);
        const __m512 lo = _mm512_set1_ps(1e-18f), hi = _mm512_set1_ps(fourh2);
        const __m512i nb16 = _mm512_set1_epi32(nb), i16 = _mm512_set1_epi32(i);
        const __m512i si16 = _mm512_set1_epi32(si);
        const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        for (int s = b; s < e; s += 16) {
            if (ff.n > cap - 16) flush_fluid<tensile, grads>(I, S, x);
            if (fb.n > cap - 16) flush_boundary<tensile>(S, x);
            const int left = e - s;
            const __mmask16 m = left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1u);
            const __m512 xs = _mm512_maskz_loadu_ps(m, X + s);
            const __m512 ys = _mm512_maskz_loadu_ps(m, Y + s);
            const __m512 zs = _mm512_maskz_loadu_ps(m, Z + s);
            const __m512 dx = i_fluid ? _mm512_sub_ps(xi16, xs) : _mm512_sub_ps(xs, xi16);
            const __m512 dy = i_fluid ? _mm512_sub_ps(yi16, ys) : _mm512_sub_ps(ys, yi16);
            const __m512 dz = i_fluid ? _mm512_sub_ps(zi16, zs) : _mm512_sub_ps(zs, zi16);
            const __m512 rr2 = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(dx, dx), _mm512_mul_ps(dy, dy)),
                                             _mm512_mul_ps(dz, dz));
            const __mmask16 ok = _mm512_mask_cmp_ps_mask(m, rr2, lo, _CMP_GT_OQ) &
                                 _mm512_cmp_ps_mask(rr2, hi, _CMP_LT_OQ);
            if (!ok) continue;
            const __m512i js = _mm512_maskz_loadu_epi32(ok, ID + s);
            const __mmask16 jf = _mm512_mask_cmpgt_epi32_mask(ok, js, nb16);
            const __m512i ss = _mm512_add_epi32(_mm512_set1_epi32(s), iota);
            if constexpr (i_fluid) {
                if (jf) {
                    const int k = ff.n;
                    _mm512_storeu_si512(ff.b + k, _mm512_maskz_compress_epi32(jf, js));
                    _mm512_storeu_si512(ff.sb + k, _mm512_maskz_compress_epi32(jf, ss));
                    _mm512_storeu_si512(ff.lj + k, _mm512_maskz_compress_epi32(
                                                       jf, _mm512_add_epi32(ss, _mm512_set1_epi32(loff))));
                    _mm512_storeu_ps(ff.dx + k, _mm512_maskz_compress_ps(jf, dx));
                    _mm512_storeu_ps(ff.dy + k, _mm512_maskz_compress_ps(jf, dy));
                    _mm512_storeu_ps(ff.dz + k, _mm512_maskz_compress_ps(jf, dz));
                    _mm512_storeu_ps(ff.rr2 + k, _mm512_maskz_compress_ps(jf, rr2));
                    ff.n = k + __builtin_popcount(jf);
                }
                const __mmask16 jb = ok & ~jf;
                if (jb) {
                    const int k = fb.n;
                    _mm512_storeu_si512(fb.a + k, _mm512_maskz_compress_epi32(jb, i16));
                    _mm512_storeu_si512(fb.b + k, _mm512_maskz_compress_epi32(jb, js));
                    _mm512_storeu_si512(fb.sa + k, _mm512_maskz_compress_epi32(jb, si16));
                    _mm512_storeu_si512(fb.sb + k, _mm512_maskz_compress_epi32(jb, ss));
                    _mm512_storeu_ps(fb.dx + k, _mm512_maskz_compress_ps(jb, dx));
                    _mm512_storeu_ps(fb.dy + k, _mm512_maskz_compress_ps(jb, dy));
                    _mm512_storeu_ps(fb.dz + k, _mm512_maskz_compress_ps(jb, dz));
                    _mm512_storeu_ps(fb.rr2 + k, _mm512_maskz_compress_ps(jb, rr2));
                    fb.n = k + __builtin_popcount(jb);
                }
            } else {
                if (jf) {
                    const int k = fb.n;
                    _mm512_storeu_si512(fb.a + k, _mm512_maskz_compress_epi32(jf, js));
                    _mm512_storeu_si512(fb.b + k, _mm512_maskz_compress_epi32(jf, i16));
                    _mm512_storeu_si512(fb.sa + k, _mm512_maskz_compress_epi32(jf, ss));
                    _mm512_storeu_si512(fb.sb + k, _mm512_maskz_compress_epi32(jf, si16));
                    _mm512_storeu_ps(fb.dx + k, _mm512_maskz_compress_ps(jf, dx));
                    _mm512_storeu_ps(fb.dy + k, _mm512_maskz_compress_ps(jf, dy));
                    _mm512_storeu_ps(fb.dz + k, _mm512_maskz_compress_ps(jf, dz));
                    _mm512_storeu_ps(fb.rr2 + k, _mm512_maskz_compress_ps(jf, rr2));
                    fb.n = k + __builtin_popcount(jf);
                }
            }
        }
        return;
    }
#endif
    const float four_h = 4.0f * cp.h;
    const double ymin_c = cp.ymin_container_d, ymax_c = cp.ymax_container_d;
    for (int s = b; s < e; ++s) {
        if (ff.n > cap - 1) flush_fluid<tensile, grads>(I, S, x);
        if (fb.n > cap - 1) flush_boundary<tensile>(S, x);
        const int j = ID[s];
        const bool jfluid = j > nb;
        if (!i_fluid && !jfluid) continue;
        float dx = xi - X[s];
        float dy = yi - Y[s];
        float dz = zi - Z[s];
        if (periodic && dy > four_h)
            dy = -(static_cast<float>(Y[s] - ymin_c) + static_cast<float>(ymax_c - yi));
        const float rr2 = dx * dx + dy * dy + dz * dz;
        if (!(rr2 > 1e-18f && rr2 < fourh2)) continue;
        if (i_fluid && jfluid) {
            const int k = ff.n++;
            ff.b[k] = j;
            ff.sb[k] = s;
            ff.lj[k] = s + loff;
            ff.dx[k] = dx, ff.dy[k] = dy, ff.dz[k] = dz, ff.rr2[k] = rr2;
        } else {
            const int k = fb.n++;
            if (i_fluid) {
                fb.a[k] = i, fb.b[k] = j;
                fb.sa[k] = si, fb.sb[k] = s;
            } else {
                fb.a[k] = j, fb.b[k] = i;
                fb.sa[k] = s, fb.sb[k] = si;
                dx = -dx, dy = -dy, dz = -dz;
            }
            fb.dx[k] = dx, fb.dy[k] = dy, fb.dz[k] = dz, fb.rr2[k] = rr2;
        }
    }
}

struct Range {
    int b, e;
};

// Slots of the cells ix-1..ix+1 (those that exist) of the row whose cell at
// ix is c.
inline Range row_of(int c, int ix) {
    return {first_slot(c - (ix > 1 ? 1 : 0)), first_slot(c + (ix < gr.ncx ? 1 : 0) + 1)};
}

// All pairs of the particles of cell ic = (ix, iy, iz) with the later
// particles of its own cell and the particles of the thirteen cells ahead
// (periodic: with the images of the first-row cells next to it).
template <bool periodic, bool tensile, bool grads>
void pair_cell_sweep(int ic, int ix, int iy, int iz, Scratch& S, const Extras& x) {
    const int ncx = gr.ncx, ncy = gr.ncy, ncz = gr.ncz, ns = gr.nsheet;
    Range r[5];
    int nr = 0;
    int own_end = 0;
    if constexpr (!periodic) {
        own_end = first_slot(ix < ncx ? ic + 2 : ic + 1);
        if (iy < ncy) r[nr++] = row_of(ic + ncx, ix);
        if (iz < ncz) {
            if (iy > 1) r[nr++] = row_of(ic + ns - ncx, ix);
            r[nr++] = row_of(ic + ns, ix);
            if (iy < ncy) r[nr++] = row_of(ic + ns + ncx, ix);
        }
    } else {
        const int c1 = ix + (iz - 1) * ns;  // (ix, 1, iz)
        if (iz > 1) r[nr++] = row_of(c1 - ns, ix);
        r[nr++] = row_of(c1, ix);
        if (iz < ncz) r[nr++] = row_of(c1 + ns, ix);
    }
    const float fourh2 = kn.fourh2[1];
    const int nb = cp.nb;
    // the records of the runs of slots this cell's pairs reach
    LocalSums& L = S.L;
    L.nr = 0;
    int total = 0;
    auto run = [&](int b, int e) {
        L.b[L.nr] = b, L.off[L.nr] = total, L.len[L.nr] = e - b;
        total += e - b;
        return L.off[L.nr++] - b;  // record of slot s: s + this
    };
    int loff[6];
    const int first = first_slot(ic);
    if (!periodic) loff[5] = run(first, own_end);
    for (int k = 0; k < nr; ++k) loff[k] = run(r[k].b, r[k].e);
    L.on = total <= lcap && !x.gather;
    if (L.on) {
        std::memset(static_cast<void*>(L.r), 0, sizeof(float) * 16 * static_cast<size_t>(total));
        if (grads) std::memset(static_cast<void*>(L.g9), 0, sizeof(float) * static_cast<size_t>(total));
    }
    for (int s = first, e = first_slot(ic + 1); s < e; ++s) {
        const IParticle I = load_i(s);
        const bool fluid = I.id > nb;
        S.s = ISums{};
        S.ff.n = S.fb.n = 0;
        if (fluid) {
            if (!periodic) pair_candidates<true, false, tensile, grads>(I, s + 1, own_end, loff[5], fourh2, S, x);
            for (int k = 0; k < nr; ++k)
                pair_candidates<true, periodic, tensile, grads>(I, r[k].b, r[k].e, loff[k], fourh2, S, x);
        } else {
            if (!periodic) pair_candidates<false, false, tensile, grads>(I, s + 1, own_end, loff[5], fourh2, S, x);
            for (int k = 0; k < nr; ++k)
                pair_candidates<false, periodic, tensile, grads>(I, r[k].b, r[k].e, loff[k], fourh2, S, x);
        }
        flush_fluid<tensile, grads>(I, S, x);
        flush_boundary<tensile>(S, x);
        // (the gathering pass keeps its sums in particle order)
        if (!fluid || x.gather) continue;
        const int i = s;  // sums by slot
        const ISums& t = S.s;
        sw.ax[i] += t.ax;
        sw.ay[i] += t.ay;
        sw.az[i] += t.az;
        sw.ar[i] += t.ar;
        sw.aTE[i] += t.te;
        sw.ux[i] += t.ux;
        sw.vx[i] += t.vx;
        sw.wx[i] += t.wx;
        if (grads) {
            sw.dudx[i] += t.g[0], sw.dudy[i] += t.g[1], sw.dudz[i] += t.g[2];
            sw.dvdx[i] += t.g[3], sw.dvdy[i] += t.g[4], sw.dvdz[i] += t.g[5];
            sw.dwdx[i] += t.g[6], sw.dwdy[i] += t.g[7], sw.dwdz[i] += t.g[8];
        }
        if (x.vort) {
            sw.vor_vz[i] += t.vor[0], sw.vor_wy[i] += t.vor[1], sw.vor_wx[i] += t.vor[2];
            sw.vor_uz[i] += t.vor[3], sw.vor_uy[i] += t.vor[4], sw.vor_vx[i] += t.vor[5];
        }
        if (x.shep) {
            sw.sum_wab[i] += t.swab;
            sw.rhop_sum[i] += t.rsum;
        }
    }
    if (L.on) records_to_sums<grads>(L);
}

// Sums of the sweep, kept by slot while it runs.
template <class F>
void for_each_sum(const Extras& x, F&& f) {
    for (float* a : {sw.ax, sw.ay, sw.az, sw.ar, sw.aTE, sw.ux, sw.vx, sw.wx}) f(a);
    if (x.grads)
        for (float* a : {sw.dudx, sw.dudy, sw.dudz, sw.dvdx, sw.dvdy, sw.dvdz, sw.dwdx, sw.dwdy, sw.dwdz})
            f(a);
    if (x.shep) f(sw.sum_wab), f(sw.rhop_sum);
    if (x.vort)
        for (float* a : {sw.vor_vz, sw.vor_wy, sw.vor_wx, sw.vor_uz, sw.vor_uy, sw.vor_vx}) f(a);
}

// The cell-ordered copy of the listed particles and their fields, and the
// sums by slot set to zero.
void copy_cells(const Extras& x) {
    const int nct = gr.nct;
    int run = 0;
    for (int c = 1; c <= nct; ++c) {
        cc.cstart[c - 1] = run;
        const int n1 = gr.nc[1][c], n2 = gr.nc[2][c];
        run += (n1 > 0 ? n1 : 0) + (n2 > 0 ? n2 : 0);
    }
    cc.cstart[nct] = run;
    cc.n = run;
    const bool stresses = viscosity_stresses, tensile = x.tensile;
#pragma omp parallel for schedule(static) num_threads(threads_in_use)
    for (int c = 1; c <= nct; ++c) {
        int s = cc.cstart[c - 1];
        for (int l = 1; l <= 2; ++l) {
            const int n = gr.nc[l][c];
            const int* il = gr.ilist[l] + gr.ibeg[l][c];
            for (int t = 0; t < n; ++t) {
                const int i = il[t];
                cc.x[s] = pa.xp[i];
                cc.y[s] = pa.yp[i];
                cc.z[s] = pa.zp[i];
                cc.id[s] = i;
                SlotFields& f = cc.fields[s];
                f.u = pa.up[i];
                f.v = pa.vp[i];
                f.w = pa.wp[i];
                f.rho = pa.rhop[i];
                f.pr = sw.pr[i];
                f.rt = tensile ? tensile_share(pa.p[i], sw.pr[i]) : 0.0f;
                f.cs = pa.cs[i];
                f.pm = pa.pm[i];
                f.vol = sw.pVol[i];
                if (stresses) {
                    f.txx = sw.tau_xx[i];
                    f.txy = sw.tau_xy[i];
                    f.txz = sw.tau_xz[i];
                    f.tyy = sw.tau_yy[i];
                    f.tyz = sw.tau_yz[i];
                    f.tzz = sw.tau_zz[i];
                } else {
                    f.txx = f.txy = f.txz = f.tyy = f.tyz = f.tzz = 0.0f;
                }
                f.unused = 0.0f;
                ++s;
            }
        }
    }
    // slot n: particle 0, which fills the unused lanes
    const int z = run;
    cc.id[z] = 0;
    cc.x[z] = cc.y[z] = cc.z[z] = 0.0f;
    cc.fields[z] = SlotFields{};
    cc.fields[z].rho = cp.rho0;
    for_each_sum(x, [&](float* a) {
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
        for (int k = 0; k < run; ++k) a[k] = 0.0f;
    });
}

// The sums by slot put back in particle order; particles without a slot
// (not listed), and boundary particles below nstart, get zero.
void sums_to_particles(const Extras& x) {
    const int n0 = cp.nstart, np = cp.np, n = cc.n;
    float* t = cc.spare;
    for_each_sum(x, [&](float* a) {
#pragma omp parallel num_threads(threads_in_use)
        {
#pragma omp for simd schedule(static)
            for (int i = 0; i <= np; ++i) t[i] = 0.0f;
#pragma omp for schedule(static)
            for (int k = 0; k < n; ++k) {
                const int i = cc.id[k];
                if (i >= n0) t[i] = a[k];
            }
#pragma omp for simd schedule(static)
            for (int i = 0; i <= np; ++i) a[i] = t[i];
        }
    });
}

// Non-empty cells by colour: 0..17 the stencil (x and y modulo 3, z modulo
// 2), 18..26 the periodic pass over the last row (x and z modulo 3).
void colour_cells(bool periodic) {
    int count[27] = {};
    const int ncx = gr.ncx, ncy = gr.ncy, ncz = gr.ncz;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            int run = 0;
            for (int k = 0; k < 27; ++k) {
                if (k == 18) run = 0;  // the periodic cells have a table of their own
                cc.colour_begin[k] = run;
                run += count[k];
                cc.colour_end[k] = run;
                count[k] = cc.colour_begin[k];
            }
        }
        int ic = 0;
        for (int iz = 1; iz <= ncz; ++iz)
            for (int iy = 1; iy <= ncy; ++iy)
                for (int ix = 1; ix <= ncx; ++ix) {
                    ++ic;
                    if (first_slot(ic + 1) == first_slot(ic)) continue;
                    const int k = (ix - 1) % 3 + 3 * ((iy - 1) % 3) + 9 * ((iz - 1) % 2);
                    if (pass == 0) ++count[k];
                    else cc.cells[count[k]++] = ic;
                    if (periodic && iy == ncy) {
                        const int kp = 18 + (ix - 1) % 3 + 3 * ((iz - 1) % 3);
                        if (pass == 0) ++count[kp];
                        else cc.pcells[count[kp]++] = ic;
                    }
                }
    }
}

template <bool tensile, bool grads>
void sweep_all(const Extras& x, bool periodic) {
    float vmax = dr.visc_dt;
#pragma omp parallel reduction(max : vmax) num_threads(threads_in_use)
    {
        Scratch S;
        S.vmax = vmax;
        for (int k = 0; k < 27; ++k) {
            if (k >= 18 && !periodic) break;
#pragma omp for schedule(dynamic, 2)
            for (int p = cc.colour_begin[k]; p < cc.colour_end[k]; ++p) {
                const int ic = k < 18 ? cc.cells[p] : cc.pcells[p];
                const int ix = (ic - 1) % gr.ncx + 1, iy = (ic - 1) / gr.ncx % gr.ncy + 1;
                const int iz = (ic - 1) / gr.nsheet + 1;
                if (k < 18)
                    pair_cell_sweep<false, tensile, grads>(ic, ix, iy, iz, S, x);
                else
                    pair_cell_sweep<true, tensile, grads>(ic, ix, iy, iz, S, x);
            }
        }
        vmax = S.vmax > vmax ? S.vmax : vmax;
    }
    dr.visc_dt = vmax;
}

}  // namespace

namespace {

// Per-particle quantities of the sweep; the sums it does not form this
// time are zero.
void prepare_sweep(const Extras& x) {
    const int n0 = cp.nstart, np = cp.np;
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = n0; i <= np; ++i) {
        const float rho = pa.rhop[i];
        sw.pr[i] = pa.p[i] / (rho * rho);
        const float r = rho / cp.rho0;
        pa.cs[i] = cp.cs0 * ((r * r) * r);
        sw.pVol[i] = pa.pm[i] / rho;
    }
    if (!x.grads) {
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
        for (int i = n0; i <= np; ++i) {
            sw.dudx[i] = sw.dudy[i] = sw.dudz[i] = 0.0f;
            sw.dvdx[i] = sw.dvdy[i] = sw.dvdz[i] = 0.0f;
            sw.dwdx[i] = sw.dwdy[i] = sw.dwdz[i] = 0.0f;
        }
    }
    if (!x.shep) {
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
        for (int i = n0; i <= np; ++i) sw.sum_wab[i] = sw.rhop_sum[i] = 0.0f;
    }
    if (x.vort) {
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
        for (int i = n0; i <= np; ++i) pa.vort_x[i] = pa.vort_y[i] = pa.vort_z[i] = 0.0f;
    }
    // particle 0 fills the unused lanes of the boundary pair loops
    pa.pm[0] = 0.0f;
    pa.rhop[0] = cp.rho0;
    pa.p[0] = pa.cs[0] = pa.up[0] = pa.vp[0] = pa.wp[0] = 0.0f;
    sw.pr[0] = sw.pVol[0] = 0.0f;
    sw.tau_xx[0] = sw.tau_xy[0] = sw.tau_xz[0] = sw.tau_yy[0] = sw.tau_yz[0] = sw.tau_zz[0] = 0.0f;
}

void walk_cells(const Extras& x, bool periodic) {
    if (x.tensile) {
        if (x.grads) sweep_all<true, true>(x, periodic);
        else sweep_all<true, false>(x, periodic);
    } else {
        if (x.grads) sweep_all<false, true>(x, periodic);
        else sweep_all<false, false>(x, periodic);
    }
}

}  // namespace

void ac_3D() {
    const int n0 = cp.nstart, np = cp.np;
    xt.diffusion = density_diffusion_setting.value() > 0.0;
    xt.diff_coef = static_cast<float>(density_diffusion_setting.value()) * cp.h * cp.cs0;
    xt.diff_hydro = cp.rho0 * dr.grz / (cp.cs0 * cp.cs0);
    xt.kajtar = wall_force_setting.value() == "kajtar";
    xt.kaj_K = static_cast<float>(wall_force_scale_setting.value()) * dr.g * cp.h_SWL;
    xt.one_over_h = 1.0f / cp.h;
    xt.lj = wall_force_setting.value() == "lennard_jones";
    xt.lj_D = static_cast<float>(wall_force_lj_scale_setting.value()) * dr.g * cp.h_SWL;
    xt.lj_dx = cp.dx, xt.lj_dy = 0.5f * cp.dy, xt.lj_dz = cp.dz;
    xt.walls_every_sweep = wall_pressure_setting.value() == "extrapolated";
    xt.art_visc = artificial_viscosity_setting.value() > 0.0;
    xt.av_coef = static_cast<float>(artificial_viscosity_setting.value()) * cp.h;

    const bool periodic = cp.i_periodicOBs[2] == 1;
    Extras x{viscosity_gradients, dr.ipoute == 1, shepard_due_3D(), kernel_tensile, xt.diffusion, false};
    {
        PhaseTimer t(ph_sweep_setup);
        prepare_sweep(x);
        copy_cells(x);
        colour_cells(periodic);
    }
    {
        PhaseTimer t(ph_sweep);
        // Dynamic boundaries: before the first sweep of a run (with
        // wall_pressure = extrapolated, before every sweep), a pass that only
        // gives the wall particles the pressure of the water beside them (its
        // sums in particle order).
        if (cp.i_BC_kind == 2 && cp.nb >= 1 && (!xt.walls_set || xt.walls_every_sweep)) {
            Extras g = x;
            g.gather = true;
            g.vort = g.shep = false;
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
            for (int i = 0; i <= np; ++i) sw.ux[i] = sw.vx[i] = 0.0f;
            walk_cells(g, periodic);
            xt.walls_set = true;
            set_wall_densities();
            par::refresh_ghosts();
            prepare_sweep(x);
            copy_cells(x);
        }
        walk_cells(x, periodic);
    }

    PhaseTimer t(ph_closing);
    sums_to_particles(x);
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = n0; i <= np; ++i) {
        pa.dudt[i] = sw.ax[i];
        pa.dvdt[i] = sw.ay[i];
        pa.dwdt[i] = sw.az[i];
        pa.drhodt[i] = sw.ar[i];
        pa.dTEdt[i] = sw.aTE[i];
        pa.xcor[i] = cp.eps * sw.ux[i];
        pa.ycor[i] = cp.eps * sw.vx[i];
        pa.zcor[i] = cp.eps * sw.wx[i];
    }
}

}  // namespace sol
