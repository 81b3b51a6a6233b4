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
// lanes: i's sums stay in registers (fluid-fluid pairs: in the lanes of its
// chunk), the partners' shares are stored per lane and added to them
// afterwards. The kernel, the viscous term and the boundary model's pair
// function are pure functions of the pair, inlined into these loops.
//
// Threads: the walk visits tiles, 2 x 2 cells in x and y of one plane z,
// in an order fixed by the geometry (walk_order.h) that gives every
// particle its contributions in one order: on one thread plane by plane,
// row by row in zigzag; on several in 8 phases of tiles that never write to
// the same particle (with spinning waits the phases flow into each other: a
// tile waits only for its neighbour tiles of earlier phases; the periodic
// pass: tiles of 2 x 2 last-row cells in x and z, four phases). The cells
// of a tile run in order, so the rates are bit-identical for any thread
// count.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#if defined(__AVX512F__) || defined(__AVX2__)
#include <immintrin.h>
#endif
#include <sched.h>

#include "../common/fault.h"
#include "dynamic_boundary.h"
#include "extensions.h"
#include "kernel_correction.h"
#include "mirrored_walls.h"
#include "parallel.h"
#include "particle_shifting.h"
#include "phase_times.h"
#include "semi_analytical_wall.h"
#include "state.h"
#include "threads.h"
#include "units.h"
#include "walk_order.h"

namespace sol {

namespace {

// Candidates of one particle i that passed the support test, compacted:
// particle numbers a, b and slots sa, sb of the pair (fluid-fluid: only
// sb, the partner j's slot), and pair vectors (i minus j for fluid-fluid
// pairs; fluid minus boundary, the fluid particle first, for fluid-boundary
// pairs). A buffer keeps room for one vector past its count.
constexpr int cap = 256;
struct PairBuffer {
    alignas(64) int a[cap], b[cap];
    alignas(64) int sa[cap], sb[cap];
    alignas(64) float dx[cap], dy[cap], dz[cap], rr2[cap];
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
    float gi;
};

inline IParticle load_i(int s) {
    const SlotFields& f = cc.fields[s];
    return {cc.id[s], s,     cc.x[s], cc.y[s], cc.z[s], f.u,   f.v,   f.w,   f.rho,  f.pr,
            f.rt,     f.cs,  f.pm,    f.vol,   f.txx,   f.txy, f.txz, f.tyy, f.tyz, f.tzz, f.gi};
}


// Sums of particle i over its pairs (the first sixteen in the order of a
// slot's line of sums).
struct ISums {
    float ax, ay, az, ar, te, ux, vx, wx;
    float g[9];
    float vor[6];
    float swab, rsum;
};

// One vector of pairs of a buffer: the partners' fields, their shares and
// i's terms, lane by lane. Small enough to stay in the first-level cache
// (with the buffers and the records) while a buffer is evaluated.
constexpr int lanes = 16;
struct Chunk {
    alignas(64) float f[16][lanes];  // the partners' SlotFields, field by field
    alignas(64) float g[16][lanes];  // fluid-boundary pairs: the fluid particles' SlotFields
    alignas(64) float p[16][lanes] = {};  // ... and the boundary particles' patches (WallPatch)
    // shares of the partners and terms of i (fluid-fluid pairs: i's sums
    // over the buffer so far, lane by lane), in record order: ax ay az ar
    // aTE ux vx wx and the nine velocity gradients
    alignas(64) float j[17][lanes];
    alignas(64) float i[17][lanes];
};

// Shares of a buffer of fluid-boundary pairs, and the extras' shares.
struct BShares {
    alignas(64) float ax[cap], ay[cap], az[cap], ar[cap], te[cap], arb[cap], gm[cap], teb[cap];
    alignas(64) float vor[6][lanes];
    alignas(64) float swab[lanes], rsum[lanes];
};

using v16f = float __attribute__((vector_size(64)));
// acc += the 16 floats at a
inline void add16(v16f& acc, const float* a) {
    v16f x;
    std::memcpy(&x, a, sizeof x);
    acc += x;
}

// Everything one thread needs for one cell.
struct Scratch {
    PairBuffer ff, fb;
    Chunk c;
    BShares bs;
    ISums s;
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
#elif defined(__AVX2__)
// r[k] becomes the k-th column of the 8 x 8 matrix whose rows are r.
inline void transpose8(__m256 r[8]) {
    __m256 t[8], u[8];
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm256_unpacklo_ps(r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm256_unpackhi_ps(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 2; ++i) {
        u[4 * i] = _mm256_shuffle_ps(t[4 * i], t[4 * i + 2], 0x44);
        u[4 * i + 1] = _mm256_shuffle_ps(t[4 * i], t[4 * i + 2], 0xee);
        u[4 * i + 2] = _mm256_shuffle_ps(t[4 * i + 1], t[4 * i + 3], 0x44);
        u[4 * i + 3] = _mm256_shuffle_ps(t[4 * i + 1], t[4 * i + 3], 0xee);
    }
    for (int k = 0; k < 4; ++k) {
        r[k] = _mm256_permute2f128_ps(u[k], u[4 + k], 0x20);
        r[4 + k] = _mm256_permute2f128_ps(u[k], u[4 + k], 0x31);
    }
}

// 8 x 8 block (rows row0 .. row0 + 7 of stride-16 rows, columns col0 ..
// col0 + 7) of the 16 x 16 matrix whose rows start at p[0..15], transposed.
inline void transpose8_of(const float* const* p, int row0, int col0, __m256 v[8]) {
    for (int k = 0; k < 8; ++k) v[k] = _mm256_loadu_ps(p[row0 + k] + col0);
    transpose8(v);
}

// Lane indices of the set bits of an 8-bit mask, 3 bits each, packed.
struct CompressTable {
    unsigned idx[256];
    constexpr CompressTable() : idx() {
        for (unsigned m = 0; m < 256; ++m) {
            unsigned v = 0, n = 0;
            for (unsigned l = 0; l < 8; ++l)
                if (m & (1u << l)) v |= l << (3 * n++);
            idx[m] = v;
        }
    }
};
constexpr CompressTable compress_table{};
// The permutation that moves the lanes of mask m to the front.
inline __m256i compress_perm(unsigned m) {
    const __m256i shifts = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21);
    return _mm256_and_si256(_mm256_srlv_epi32(_mm256_set1_epi32(static_cast<int>(compress_table.idx[m])), shifts),
                            _mm256_set1_epi32(7));
}
#endif

// The records of 16 floats (a cache line) of slots sl[0..15] in the table
// at R, f[k][l] the k-th float of slot sl[l]'s: 16 records read whole and
// turned into 16 vectors of one field each.
inline void fetch_records(const float* R, const int* sl, float (*f)[lanes]) {
#if defined(__AVX512F__)
    __m512 v[16];
    for (int k = 0; k < 16; ++k) v[k] = _mm512_load_ps(R + 16 * static_cast<size_t>(sl[k]));
    transpose16(v);
    for (int k = 0; k < 16; ++k) _mm512_store_ps(f[k], v[k]);
#elif defined(__AVX2__)
    const float* p[16];
    for (int k = 0; k < 16; ++k) p[k] = R + 16 * static_cast<size_t>(sl[k]);
    for (int g = 0; g < 2; ++g)      // records 8g ..
        for (int h = 0; h < 2; ++h) {  // fields 8h ..
            __m256 v[8];
            transpose8_of(p, 8 * g, 8 * h, v);
            for (int k = 0; k < 8; ++k) _mm256_store_ps(f[8 * h + k] + 8 * g, v[k]);
        }
#else
    for (int l = 0; l < lanes; ++l) {
        const float* r = R + 16 * static_cast<size_t>(sl[l]);
        for (int k = 0; k < 16; ++k) f[k][l] = r[k];
    }
#endif
}
inline const float* fields_table() { return &cc.fields[0].u; }

// The fields of the partners of pairs t0 .. t0 + 15 of a padded buffer.
inline void fetch_fields(const PairBuffer& B, int t0, Chunk& C) { fetch_records(fields_table(), B.sb + t0, C.f); }

// The records of pairs t0 .. t0 + 15 asked for ahead of their fetch, and
// the partners' lines of sums ahead of their shares (to be written).
inline void prefetch_fields(const PairBuffer& B, int t0) {
    for (int k = 0; k < lanes; ++k) {
        __builtin_prefetch(&cc.fields[B.sb[t0 + k]]);
        __builtin_prefetch(&sw.rows[B.sb[t0 + k]], 1);
    }
}

// out[k] = the 16 lanes of acc[k] added in order, for k < nk <= 16: the
// rows turned into vectors of one lane each and added lane after lane.
inline void reduce_lanes(const float (*acc)[16], int nk, float* out) {
#if defined(__AVX512F__)
    __m512 v[16];
    for (int k = 0; k < 16; ++k) v[k] = k < nk ? _mm512_load_ps(acc[k]) : _mm512_setzero_ps();
    transpose16(v);
    __m512 s = _mm512_setzero_ps();
    for (int l = 0; l < 16; ++l) s = _mm512_add_ps(s, v[l]);
    alignas(64) float r[16];
    _mm512_store_ps(r, s);
    for (int k = 0; k < nk; ++k) out[k] = r[k];
#elif defined(__AVX2__)
    const float* p[16];
    for (int k = 0; k < 16; ++k) p[k] = k < nk ? acc[k] : acc[0];
    for (int h = 0; h < 2; ++h) {  // sums 8h ..
        __m256 s = _mm256_setzero_ps();
        for (int g = 0; g < 2; ++g) {  // lanes 8g ..
            __m256 v[8];
            transpose8_of(p, 8 * h, 8 * g, v);
            for (int l = 0; l < 8; ++l) s = _mm256_add_ps(s, v[l]);
        }
        alignas(32) float r[8];
        _mm256_store_ps(r, s);
        for (int k = 0; k < 8 && 8 * h + k < nk; ++k) out[8 * h + k] = r[k];
    }
#else
    for (int k = 0; k < nk; ++k) {
        float s = 0.0f;
        for (int l = 0; l < 16; ++l) s += acc[k][l];
        out[k] = s;
    }
#endif
}

// The same of vectors.
inline void reduce_lanes(const v16f* acc, int nk, float* out) {
    alignas(64) float a[16][16];
    for (int k = 0; k < nk; ++k) std::memcpy(a[k], &acc[k], sizeof a[k]);
    reduce_lanes(a, nk, out);
}

inline float reduce_lanes(const v16f& acc) {
    float s = 0.0f;
    for (int l = 0; l < 16; ++l) s += acc[l];
    return s;
}

// The shares of pairs t0 .. t0 + c - 1 of buffer B (chunk C) added to the
// partners' sums by slot (each partner once in a buffer).
template <bool grads>
inline void shares_to_rows(const PairBuffer& B, const Chunk& C, int t0, int c) {
    SlotSums* const R = sw.rows;
#if defined(__AVX512F__)
    __m512 v[16];
    for (int k = 0; k < 8; ++k) v[k] = _mm512_load_ps(C.j[k]);
    for (int k = 0; k < 8; ++k) v[8 + k] = grads ? _mm512_load_ps(C.j[8 + k]) : _mm512_setzero_ps();
    transpose16(v);
    if (c == 16) {
        for (int k = 0; k < 16; ++k) {
            float* rec = R[B.sb[t0 + k]].s;
            _mm512_store_ps(rec, _mm512_add_ps(_mm512_load_ps(rec), v[k]));
        }
    } else {
        for (int k = 0; k < c; ++k) {
            float* rec = R[B.sb[t0 + k]].s;
            _mm512_store_ps(rec, _mm512_add_ps(_mm512_load_ps(rec), v[k]));
        }
    }
#elif defined(__AVX2__)
    const float* p[16];
    for (int k = 0; k < 16; ++k) p[k] = C.j[k];
    for (int h = 0; h < (grads ? 2 : 1); ++h)  // fields 8h ..
        for (int g = 0; g < 2 && 8 * g < c; ++g) {  // pairs 8g ..
            __m256 v[8];
            transpose8_of(p, 8 * h, 8 * g, v);
            const int e = c - 8 * g < 8 ? c - 8 * g : 8;
            for (int k = 0; k < e; ++k) {
                float* rec = R[B.sb[t0 + 8 * g + k]].s + 8 * h;
                _mm256_store_ps(rec, _mm256_add_ps(_mm256_load_ps(rec), v[k]));
            }
        }
#else
    const int nf = grads ? 16 : 8;
    for (int l = 0; l < c; ++l) {
        float* rec = R[B.sb[t0 + l]].s;
        for (int k = 0; k < nf; ++k) rec[k] += C.j[k][l];
    }
#endif
    if constexpr (grads)
        for (int k = 0; k < c; ++k) sw.dwdz[B.sb[t0 + k]] += C.j[16][k];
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
inline int padded(PairBuffer& B) {
    const int n = B.n, m = (n + lanes - 1) / lanes * lanes;
    const float h = cp.h;
    const int pad = cc.n;
#if defined(__AVX512F__)
    // (masked stores into the last vector: a loop here becomes calls of memset)
    if (m == n) return m;
    const int b0 = m - lanes;
    const __mmask16 k = static_cast<__mmask16>(0xFFFFu << (n - b0));
    const __m512i zero = _mm512_setzero_si512(), p16 = _mm512_set1_epi32(pad);
    _mm512_mask_storeu_epi32(B.a + b0, k, zero);
    _mm512_mask_storeu_epi32(B.b + b0, k, zero);
    _mm512_mask_storeu_epi32(B.sa + b0, k, p16);
    _mm512_mask_storeu_epi32(B.sb + b0, k, p16);
    _mm512_mask_storeu_ps(B.dx + b0, k, _mm512_setzero_ps());
    _mm512_mask_storeu_ps(B.dy + b0, k, _mm512_setzero_ps());
    _mm512_mask_storeu_ps(B.dz + b0, k, _mm512_set1_ps(h));
    _mm512_mask_storeu_ps(B.rr2 + b0, k, _mm512_set1_ps(h * h));
#else
    for (int t = n; t < m; ++t) {
        B.a[t] = B.b[t] = 0;
        B.sa[t] = B.sb[t] = pad;
        B.dx[t] = B.dy[t] = 0.0f;
        B.dz[t] = h;
        B.rr2[t] = h * h;
    }
#endif
    return m;
}

// The buffer is evaluated one vector of pairs at a time: the partners'
// records fetched and transposed, the pair terms in lanes, i's terms added
// to vector sums kept in registers (reduced lane by lane once the buffer is
// done), the partners' shares transposed into their records.
template <bool tensile, bool grads, bool diffusion, bool av, bool kgc, bool semi = false>
[[gnu::flatten]] inline void pair_fluid_rates(const IParticle& I, PairBuffer& B, Scratch& S) {
    const int n = B.n, m = padded(B);
    const int i = I.id;
    // (SETTINGS kernel_gradient = corrected) i's inverse moment matrix
    const float Lxx = kgc ? kc.lxx[i] : 0.0f, Lxy = kgc ? kc.lxy[i] : 0.0f, Lxz = kgc ? kc.lxz[i] : 0.0f;
    const float Lyy = kgc ? kc.lyy[i] : 0.0f, Lyz = kgc ? kc.lyz[i] : 0.0f, Lzz = kgc ? kc.lzz[i] : 0.0f;
    const float eta2 = cp.eta2, wdx = kn.Wdx[1];
    const float pmi = I.pm, voli = I.vol;
    const float rti = I.rt;
    const ExtensionConstants dx_consts = xt;
    [[maybe_unused]] const float gi = I.gi;
    Chunk& C = S.c;
    constexpr int nk = grads ? 17 : 8;
    // i's terms summed lane by lane in C.i (in memory, where the loop
    // adds them, rather than stored and added to vectors after it)
    for (int k = 0; k < nk; ++k)
        for (int t = 0; t < lanes; ++t) C.i[k][t] = 0.0f;
    alignas(64) float vm[lanes];  // the largest vr by lane
    for (int t = 0; t < lanes; ++t) vm[t] = S.vmax;
    for (int t0 = 0; t0 < m; t0 += lanes) {
        fetch_fields(B, t0, C);
        if (t0 + lanes < m) prefetch_fields(B, t0 + lanes);
        const float *Fu = C.f[0], *Fv = C.f[1], *Fw = C.f[2], *Frho = C.f[3], *Fpr = C.f[4], *Frt = C.f[5];
        const float *Fcs = C.f[6], *Fpm = C.f[7], *Fvol = C.f[8];
        const float *Ftxx = C.f[9], *Ftxy = C.f[10], *Ftxz = C.f[11], *Ftyy = C.f[12], *Ftyz = C.f[13],
                    *Ftzz = C.f[14];
        [[maybe_unused]] const float* Fgi = C.f[15];
        const int* Bsb = B.sb + t0;
        const float *Bdx = B.dx + t0, *Bdy = B.dy + t0, *Bdz = B.dz + t0, *Brr2 = B.rr2 + t0;
        float(*Jj)[lanes] = C.j;
        float(*Ji)[lanes] = C.i;
#pragma omp simd
        for (int t = 0; t < lanes; ++t) {
            PairQ q;
            q.i = i;
            q.j = cc.id[Bsb[t]];
            q.k = 1;
            q.dx = Bdx[t];
            q.dy = Bdy[t];
            q.dz = Bdz[t];
            q.rr2 = Brr2[t];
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
            vm[t] = vr > vm[t] ? vr : vm[t];
            q.dvfr = q.du * q.frx + q.dv * q.fry + q.dw * q.frz;
            float pcorr = I.pr + Fpr[t];
            if constexpr (tensile) {
                const float tt = q.Wab * wdx;
                const float t2 = tt * tt;
                pcorr += (rti + Frt[t]) * (t2 * t2);
            }
            if constexpr (av) pcorr += artificial_viscosity_pair(vr, q.cbar, q.rhoinv, dx_consts);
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
            float px = q.frx * pcorr, py = q.fry * pcorr, pz = q.frz * pcorr;
            // the velocity difference along the gradient of the pressure term
            float dvc = q.dvfr;
            if constexpr (kgc) {
                const int j = q.j;
                const Gradient gc = corrected_gradient(Lxx + kc.lxx[j], Lxy + kc.lxy[j], Lxz + kc.lxz[j],
                                                       Lyy + kc.lyy[j], Lyz + kc.lyz[j], Lzz + kc.lzz[j],
                                                       q.frx, q.fry, q.frz);
                px = gc.x * pcorr, py = gc.y * pcorr, pz = gc.z * pcorr;
                dvc = (q.du * gc.x + q.dv * gc.y) + q.dw * gc.z;
            }
            Ji[0][t] += (v.ai[0][0] + v.ai[1][0]) - px * pmj;
            Ji[1][t] += (v.ai[0][1] + v.ai[1][1]) - py * pmj;
            Ji[2][t] += (v.ai[0][2] + v.ai[1][2]) - pz * pmj;
            Jj[0][t] = px * pmi + (v.aj[0][0] + v.aj[1][0]);
            Jj[1][t] = py * pmi + (v.aj[0][1] + v.aj[1][1]);
            Jj[2][t] = pz * pmi + (v.aj[0][2] + v.aj[1][2]);

            // thermal energy and density
            if constexpr (semi) {  // SETTINGS wall_force = semi_analytical: velocities over gamma
                const float gj = Fgi[t];
                dvc = ((I.u * gi - Fu[t] * gj) * q.frx + (I.v * gi - Fv[t] * gj) * q.fry) +
                      (I.w * gi - Fw[t] * gj) * q.frz;
            }
            const float e = (0.5f * pcorr) * dvc + v.e;
            Ji[4][t] += e * pmj;
            Jj[4][t] = e * pmi;
            float ari = pmj * dvc, arj = pmi * dvc;
            if constexpr (diffusion) {
                const float f = density_diffusion_pair(I.rho, Frho[t], q.dz,
                                                       q.dx * q.frx + q.dy * q.fry + q.dz * q.frz,
                                                       q.rr2, eta2, dx_consts);
                ari += f * Fvol[t];
                arj -= f * voli;
            }
            Ji[3][t] += ari;
            Jj[3][t] = arj;

            // velocity correction
            const float uw = q.du * q.Wab, vw = q.dv * q.Wab, ww = q.dw * q.Wab;
            Ji[5][t] += -((uw * pmj) * q.rhoinv);
            Ji[6][t] += -((vw * pmj) * q.rhoinv);
            Ji[7][t] += -((ww * pmj) * q.rhoinv);
            Jj[5][t] = (uw * pmi) * q.rhoinv;
            Jj[6][t] = (vw * pmi) * q.rhoinv;
            Jj[7][t] = (ww * pmi) * q.rhoinv;

            // velocity gradients, with the partner's volume
            if constexpr (grads) {
                const float volj = Fvol[t];
                const float uj = q.du * volj, vj = q.dv * volj, wj = q.dw * volj;
                Ji[8][t] += -(uj * q.frx);
                Ji[9][t] += -(uj * q.fry);
                Ji[10][t] += -(uj * q.frz);
                Ji[11][t] += -(vj * q.frx);
                Ji[12][t] += -(vj * q.fry);
                Ji[13][t] += -(vj * q.frz);
                Ji[14][t] += -(wj * q.frx);
                Ji[15][t] += -(wj * q.fry);
                Ji[16][t] += -(wj * q.frz);
                const float ui = q.du * voli, vi = q.dv * voli, wi = q.dw * voli;
                Jj[8][t] = -(ui * q.frx);
                Jj[9][t] = -(ui * q.fry);
                Jj[10][t] = -(ui * q.frz);
                Jj[11][t] = -(vi * q.frx);
                Jj[12][t] = -(vi * q.fry);
                Jj[13][t] = -(vi * q.frz);
                Jj[14][t] = -(wi * q.frx);
                Jj[15][t] = -(wi * q.fry);
                Jj[16][t] = -(wi * q.frz);
            }
        }
        // the partners' shares
        const int c = n - t0 < lanes ? n - t0 : lanes;
        shares_to_rows<grads>(B, C, t0, c);
    }
    float vmax = S.vmax;
    for (int t = 0; t < lanes; ++t) vmax = vm[t] > vmax ? vm[t] : vmax;
    S.vmax = vmax;
    // i's sums
    ISums& s = S.s;
    float t[16];
    reduce_lanes(C.i, grads ? 16 : 8, t);
    s.ax += t[0], s.ay += t[1], s.az += t[2], s.ar += t[3], s.te += t[4];
    s.ux += t[5], s.vx += t[6], s.wx += t[7];
    if constexpr (grads) {
        for (int k = 0; k < 8; ++k) s.g[k] += t[8 + k];
        float g = 0.0f;
        for (int l = 0; l < lanes; ++l) g += C.i[16][l];
        s.g[8] += g;
    }
}

// Vorticity sums (snapshot sweeps) and Shepard sums (sweeps before the
// density filter) of the fluid-fluid pairs of particle i.
template <bool vort, bool shep>
[[gnu::flatten]] inline void pair_fluid_extras(const IParticle& I, PairBuffer& B, Scratch& S) {
    const int n = B.n, m = padded(B);
    const float pmi = I.pm, voli = I.vol, rhoi = I.rho;
    Chunk& C = S.c;
    BShares& J = S.bs;
    v16f acc[8];
    for (int k = 0; k < 8; ++k) acc[k] = v16f{};
    for (int t0 = 0; t0 < m; t0 += lanes) {
        fetch_fields(B, t0, C);
        const float *Fu = C.f[0], *Fv = C.f[1], *Fw = C.f[2], *Frho = C.f[3], *Fpm = C.f[7],
                    *Fvol = C.f[8];
        const float *Bdx = B.dx + t0, *Bdy = B.dy + t0, *Bdz = B.dz + t0, *Brr2 = B.rr2 + t0;
        float(*Ji)[lanes] = C.i;
#pragma omp simd
        for (int t = 0; t < lanes; ++t) {
            const KernelValue kv = kernel_3D(Bdx[t], Bdy[t], Bdz[t], Brr2[t], 1);
            const float pmj = Fpm[t];
            if constexpr (vort) {
                const float du = I.u - Fu[t], dv = I.v - Fv[t], dw = I.w - Fw[t];
                const float ci = pmj / rhoi, cj = pmi / Frho[t];
                const float a0 = dv * kv.frz, a1 = dw * kv.fry, a2 = dw * kv.frx;
                const float a3 = du * kv.frz, a4 = du * kv.fry, a5 = dv * kv.frx;
                Ji[0][t] = a0 * ci, Ji[1][t] = a1 * ci, Ji[2][t] = a2 * ci;
                Ji[3][t] = a3 * ci, Ji[4][t] = a4 * ci, Ji[5][t] = a5 * ci;
                J.vor[0][t] = a0 * cj, J.vor[1][t] = a1 * cj, J.vor[2][t] = a2 * cj;
                J.vor[3][t] = a3 * cj, J.vor[4][t] = a4 * cj, J.vor[5][t] = a5 * cj;
            }
            if constexpr (shep) {
                Ji[6][t] = kv.W * Fvol[t];
                Ji[7][t] = kv.W * pmj;
                J.swab[t] = kv.W * voli;
                J.rsum[t] = kv.W * pmi;
            }
        }
        for (int k = vort ? 0 : 6; k < (shep ? 8 : 6); ++k) add16(acc[k], C.i[k]);
        const int c = n - t0 < lanes ? n - t0 : lanes;
        if constexpr (vort)
            for (int l = 0; l < c; ++l) {
                const int j = B.sb[t0 + l];
                sw.vor_vz[j] += J.vor[0][l];
                sw.vor_wy[j] += J.vor[1][l];
                sw.vor_wx[j] += J.vor[2][l];
                sw.vor_uz[j] += J.vor[3][l];
                sw.vor_uy[j] += J.vor[4][l];
                sw.vor_vx[j] += J.vor[5][l];
            }
        if constexpr (shep)
            for (int l = 0; l < c; ++l) {
                const int j = B.sb[t0 + l];
                sw.sum_wab[j] += J.swab[l];
                sw.rhop_sum[j] += J.rsum[l];
            }
    }
    float t[8];
    reduce_lanes(acc, 8, t);
    ISums& s = S.s;
    if constexpr (vort)
        for (int k = 0; k < 6; ++k) s.vor[k] += t[k];
    if constexpr (shep) s.swab += t[6], s.rsum += t[7];
}

// ---- fluid-boundary pairs (fluid a first) ----
// Repulsive-force model: boundary particles lie below nstart and have no
// sums, so the lines of sums of their slots are free while the walk runs;
// they hold the particles' patches of wall (WallPatch), in slot order like
// their fields, for the pairs in vector lanes.
bool rows_hold_patches = false;

void patches_to_rows() {
    rows_hold_patches = cp.i_BC_kind == 1 && cp.nb < cp.nstart && !(xt.semi || xt.lj || xt.kajtar);
    if (!rows_hold_patches) return;
    static_assert(sizeof(WallPatch) == sizeof(SlotSums), "a patch is a line of sums");
    const int n = cc.n, nb = cp.nb;
#pragma omp parallel for schedule(static) num_threads(threads_in_use)
    for (int s = 0; s <= n; ++s) {  // (slot n: particle 0, of the unused lanes)
        const int b = cc.id[s];
        if (b > nb) continue;
        const WallPatch g = b == 0 ? WallPatch{}
                                   : WallPatch{bg.xn[b],     bg.yn[b],     bg.zn[b],     bg.xt1[b],  bg.yt1[b],
                                               bg.zt1[b],    bg.xt2[b],    bg.yt2[b],    bg.zt2[b],  bg.dist1p[b],
                                               bg.dist1m[b], bg.dist2p[b], bg.dist2m[b], pa.zp[b],   {0.0f, 0.0f}};
        std::memcpy(static_cast<void*>(&sw.rows[s]), &g, sizeof g);
    }
}

// One vector of pairs at a time: both particles' records fetched from their
// slots and transposed, the pair quantities and the boundary model's pair
// (plain: without the wall-force terms of SETTINGS, in vector lanes) lane
// by lane, its results kept by pair for the scatter below.
template <bool tensile, bool plain, bool kgc>
[[gnu::flatten]] inline void pair_boundary_rates(PairBuffer& B, Scratch& S) {
    const int n = B.n, m = padded(B);
    const float eta2 = cp.eta2, wdx = kn.Wdx[1];
    const ExtensionConstants xc = xt;
    const bool av = xc.art_visc && cp.i_BC_kind == 2;  // dynamic boundaries only
    const bool patches = plain && rows_hold_patches;
    const bool wte = xc.wall_te;
    BShares& J = S.bs;
    Chunk& C = S.c;
    alignas(64) float vm[lanes];  // the largest vr by lane
    for (int t = 0; t < lanes; ++t) vm[t] = S.vmax;
    for (int t0 = 0; t0 < m; t0 += lanes) {
        fetch_records(fields_table(), B.sa + t0, C.g);
        fetch_records(fields_table(), B.sb + t0, C.f);
        if (patches) fetch_records(sw.rows[0].s, B.sb + t0, C.p);
        if (t0 + lanes < m)
            for (int k = 0; k < lanes; ++k) {
                __builtin_prefetch(&cc.fields[B.sa[t0 + lanes + k]]);
                __builtin_prefetch(&cc.fields[B.sb[t0 + lanes + k]]);
                if (patches) __builtin_prefetch(&sw.rows[B.sb[t0 + lanes + k]]);
            }
        alignas(64) float za[lanes];  // the fluid particles' heights
        for (int t = 0; t < lanes; ++t) za[t] = cc.z[B.sa[t0 + t]];
        // a's fields (G) and b's (F), field by field
        const float *Gu = C.g[0], *Gv = C.g[1], *Gw = C.g[2], *Grho = C.g[3], *Gpr = C.g[4], *Grt = C.g[5];
        const float *Gcs = C.g[6], *Gpm = C.g[7], *Gvol = C.g[8];
        const float *Gtxx = C.g[9], *Gtxy = C.g[10], *Gtxz = C.g[11], *Gtyy = C.g[12], *Gtyz = C.g[13],
                    *Gtzz = C.g[14];
        const float *Fu = C.f[0], *Fv = C.f[1], *Fw = C.f[2], *Frho = C.f[3], *Fpr = C.f[4], *Frt = C.f[5];
        const float *Fcs = C.f[6], *Fpm = C.f[7];
        const float *Ftxx = C.f[9], *Ftxy = C.f[10], *Ftxz = C.f[11], *Ftyy = C.f[12], *Ftyz = C.f[13],
                    *Ftzz = C.f[14];
        const int *Ba = B.a + t0, *Bb = B.b + t0;
        const float *Bdx = B.dx + t0, *Bdy = B.dy + t0, *Bdz = B.dz + t0, *Brr2 = B.rr2 + t0;
        // the results in arrays of this function (stores the compiler knows
        // leave the case's constants alone), copied to the buffer's after
        alignas(64) float Jax[lanes], Jay[lanes], Jaz[lanes], Jar[lanes], Jte[lanes], Jarb[lanes], Jgm[lanes], Jteb[lanes];
#pragma omp simd
        for (int t = 0; t < lanes; ++t) {
            const int a = Ba[t];
            PairQ q;
            q.i = a;
            q.j = Bb[t];
            q.k = 1;
            q.dx = Bdx[t];
            q.dy = Bdy[t];
            q.dz = Bdz[t];
            q.rr2 = Brr2[t];
            q.du = Gu[t] - Fu[t];
            q.dv = Gv[t] - Fv[t];
            q.dw = Gw[t] - Fw[t];
            const KernelValue kv = kernel_3D(q.dx, q.dy, q.dz, q.rr2, 1);
            q.Wab = kv.W;
            q.frx = kv.frx;
            q.fry = kv.fry;
            q.frz = kv.frz;
            const float rsum = Grho[t] + Frho[t];
            q.rhobar = rsum * 0.5f;
            q.rhoinv = 2.0f / rsum;
            q.cbar = (Gcs[t] + Fcs[t]) * 0.5f;
            q.dot = q.dx * q.du + q.dy * q.dv + q.dz * q.dw;
            const float vr = q.dot / (q.rr2 + eta2);
            vm[t] = vr > vm[t] ? vr : vm[t];
            q.dvfr = q.du * q.frx + q.dv * q.fry + q.dw * q.frz;
            float pcorr = Gpr[t] + Fpr[t];
            if constexpr (tensile) {
                const float tt = q.Wab * wdx;
                const float t2 = tt * tt;
                pcorr += (Grt[t] + Frt[t]) * (t2 * t2);
            }
            if (av) pcorr += artificial_viscosity_pair(vr, q.cbar, q.rhoinv, xc);
            q.pcorr = pcorr;
            q.pmi = Gpm[t];
            q.pmj = Fpm[t];
            if (viscosity_stresses) {
                q.txx = Gtxx[t] + Ftxx[t];
                q.txy = Gtxy[t] + Ftxy[t];
                q.txz = Gtxz[t] + Ftxz[t];
                q.tyy = Gtyy[t] + Ftyy[t];
                q.tyz = Gtyz[t] + Ftyz[t];
                q.tzz = Gtzz[t] + Ftzz[t];
            }
            BoundaryPair r;
            if constexpr (plain) {
                PairSides sd;
                sd.cs_a = Gcs[t];
                sd.z_a = za[t];
                sd.vol_a = Gvol[t];
                sd.u_b = Fu[t];
                sd.v_b = Fv[t];
                sd.w_b = Fw[t];
                const float(*Pp)[lanes] = C.p;
                sd.patch = WallPatch{Pp[0][t],  Pp[1][t],  Pp[2][t],  Pp[3][t],  Pp[4][t],  Pp[5][t],
                                     Pp[6][t],  Pp[7][t],  Pp[8][t],  Pp[9][t],  Pp[10][t], Pp[11][t],
                                     Pp[12][t], Pp[13][t], {0.0f, 0.0f}};
                r = celij_BC_3D_plain(q, sd);
            } else {
                r = celij_BC_3D(q);
            }
            if constexpr (kgc) {  // SETTINGS kernel_gradient = corrected: the wall's pressure force on a with L_a grad W
                const Gradient gc = corrected_gradient(2.0f * kc.lxx[a], 2.0f * kc.lxy[a], 2.0f * kc.lxz[a],
                                                       2.0f * kc.lyy[a], 2.0f * kc.lyz[a], 2.0f * kc.lzz[a],
                                                       q.frx, q.fry, q.frz);
                const float f = q.pcorr * q.pmj;
                r.ax -= (gc.x - q.frx) * f;
                r.ay -= (gc.y - q.fry) * f;
                r.az -= (gc.z - q.frz) * f;
                // the density rates and the pressure's share of the thermal
                // energy with the same gradient, so that the pair's work is paid
                const float ddv = ((q.du * gc.x + q.dv * gc.y) + q.dw * gc.z) - q.dvfr;
                const float de = (0.5f * q.pcorr) * ddv;
                r.ar_a += q.pmj * ddv;
                r.ar_b += q.pmi * ddv;
                r.te_a += de * q.pmj;
                r.te_b += de * q.pmi;
            }
            Jax[t] = r.ax;
            Jay[t] = r.ay;
            Jaz[t] = r.az;
            Jar[t] = r.ar_a;
            Jte[t] = r.te_a;
            Jarb[t] = r.ar_b;
            Jgm[t] = r.deficit;
            if (wte) Jteb[t] = r.te_b;
        }
        const float* const res[7] = {Jax, Jay, Jaz, Jar, Jte, Jarb, Jgm};
        float* const to[7] = {J.ax, J.ay, J.az, J.ar, J.te, J.arb, J.gm};
        for (int k = 0; k < 7; ++k) std::memcpy(to[k] + t0, res[k], sizeof Jax);
        if (wte) std::memcpy(J.teb + t0, Jteb, sizeof Jteb);
    }
    float vmax = S.vmax;
    for (int t = 0; t < lanes; ++t) vmax = vm[t] > vmax ? vm[t] : vmax;
    S.vmax = vmax;
    // a particle may appear more than once in a buffer: one pair at a time
    const int ns = cp.nstart;
    SlotSums* const R = sw.rows;
    for (int t = 0; t < n; ++t) {
        float* ra = R[B.sa[t]].s;
        ra[0] += J.ax[t];
        ra[1] += J.ay[t];
        ra[2] += J.az[t];
        ra[3] += J.ar[t];
        ra[4] += J.te[t];
        if (B.b[t] >= ns) R[B.sb[t]].s[3] += J.arb[t];
    }
    if (wte)  // SETTINGS wall_energy = thermal: the walls' share of the thermal-energy rate
        for (int t = 0; t < n; ++t)
            if (B.b[t] >= ns) R[B.sb[t]].s[4] += J.teb[t];
    if (xc.semi) {  // SETTINGS wall_force = semi_analytical
        float* const D = swt.deficit.data();
        for (int t = 0; t < n; ++t) D[B.a[t]] += J.gm[t];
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
    // (SETTINGS density_diffusion, artificial_viscosity, kernel_gradient, wall_force)
    if (xt.semi) {
        if (x.diffusion)
            xt.art_visc ? pair_fluid_rates<tensile, grads, true, true, false, true>(I, S.ff, S)
                        : pair_fluid_rates<tensile, grads, true, false, false, true>(I, S.ff, S);
        else
            xt.art_visc ? pair_fluid_rates<tensile, grads, false, true, false, true>(I, S.ff, S)
                        : pair_fluid_rates<tensile, grads, false, false, false, true>(I, S.ff, S);
    } else if (kc.on) {
        if (x.diffusion)
            xt.art_visc ? pair_fluid_rates<tensile, grads, true, true, true>(I, S.ff, S)
                        : pair_fluid_rates<tensile, grads, true, false, true>(I, S.ff, S);
        else
            xt.art_visc ? pair_fluid_rates<tensile, grads, false, true, true>(I, S.ff, S)
                        : pair_fluid_rates<tensile, grads, false, false, true>(I, S.ff, S);
    } else if (x.diffusion)
        xt.art_visc ? pair_fluid_rates<tensile, grads, true, true, false>(I, S.ff, S)
                    : pair_fluid_rates<tensile, grads, true, false, false>(I, S.ff, S);
    else
        xt.art_visc ? pair_fluid_rates<tensile, grads, false, true, false>(I, S.ff, S)
                    : pair_fluid_rates<tensile, grads, false, false, false>(I, S.ff, S);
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
    // (SETTINGS wall_force: the model's pair with its wall-force term)
    // (SETTINGS kernel_gradient = corrected)
    if (xt.semi || xt.lj || xt.kajtar)
        kc.on ? pair_boundary_rates<tensile, false, true>(S.fb, S) : pair_boundary_rates<tensile, false, false>(S.fb, S);
    else
        kc.on ? pair_boundary_rates<tensile, true, true>(S.fb, S) : pair_boundary_rates<tensile, true, false>(S.fb, S);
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
inline void pair_candidates(const IParticle& I, int b, int e, float fourh2, Scratch& S,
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
        // The loop below runs in blocks that cannot fill a buffer, with the
        // counts in registers and no call inside; the buffers are emptied
        // between blocks, exactly where a full one would be.
        for (int s = b; s < e;) {
            if (ff.n > cap - 16) flush_fluid<tensile, grads>(I, S, x);
            if (fb.n > cap - 16) flush_boundary<tensile>(S, x);
            int nf = ff.n, nbd = fb.n;
            const int room = (cap - 16 - (nf > nbd ? nf : nbd)) / 16 + 1;  // iterations without a flush
            const int stop = e - s > 16 * room ? s + 16 * room : e;
            for (; s < stop; s += 16) {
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
                // the pairs of mask k onto the boundary buffer, a the fluid particle, b the boundary one
                auto push_boundary = [&fb, &nbd](__mmask16 k, __m512i a, __m512i b, __m512i sa, __m512i sb,
                                                 __m512 dx, __m512 dy, __m512 dz, __m512 rr2) {
                    if (!k) return;
                    const int n = nbd;
                    _mm512_storeu_si512(fb.a + n, _mm512_maskz_compress_epi32(k, a));
                    _mm512_storeu_si512(fb.b + n, _mm512_maskz_compress_epi32(k, b));
                    _mm512_storeu_si512(fb.sa + n, _mm512_maskz_compress_epi32(k, sa));
                    _mm512_storeu_si512(fb.sb + n, _mm512_maskz_compress_epi32(k, sb));
                    _mm512_storeu_ps(fb.dx + n, _mm512_maskz_compress_ps(k, dx));
                    _mm512_storeu_ps(fb.dy + n, _mm512_maskz_compress_ps(k, dy));
                    _mm512_storeu_ps(fb.dz + n, _mm512_maskz_compress_ps(k, dz));
                    _mm512_storeu_ps(fb.rr2 + n, _mm512_maskz_compress_ps(k, rr2));
                    nbd = n + __builtin_popcount(k);
                };
                if constexpr (i_fluid) {
                    if (jf) {
                        const int k = nf;
                        _mm512_storeu_si512(ff.sb + k, _mm512_maskz_compress_epi32(jf, ss));
                        _mm512_storeu_ps(ff.dx + k, _mm512_maskz_compress_ps(jf, dx));
                        _mm512_storeu_ps(ff.dy + k, _mm512_maskz_compress_ps(jf, dy));
                        _mm512_storeu_ps(ff.dz + k, _mm512_maskz_compress_ps(jf, dz));
                        _mm512_storeu_ps(ff.rr2 + k, _mm512_maskz_compress_ps(jf, rr2));
                        nf = k + __builtin_popcount(jf);
                    }
                    push_boundary(ok & ~jf, i16, js, si16, ss, dx, dy, dz, rr2);
                } else {
                    push_boundary(jf, js, i16, ss, si16, dx, dy, dz, rr2);
                }
            }
            ff.n = nf, fb.n = nbd;
        }
        return;
    }
#elif defined(__AVX2__)
    if constexpr (!periodic) {
        const __m256 xi8 = _mm256_set1_ps(xi), yi8 = _mm256_set1_ps(yi), zi8 = _mm256_set1_ps(zi);
        const __m256 lo = _mm256_set1_ps(1e-18f), hi = _mm256_set1_ps(fourh2);
        const __m256i nb8 = _mm256_set1_epi32(nb), i8 = _mm256_set1_epi32(i);
        const __m256i si8 = _mm256_set1_epi32(si);
        const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        // the lanes of mask k moved to the front and stored at p (a whole vector)
        auto put = [](float* p, __m256 v, __m256i perm) {
            _mm256_storeu_ps(p, _mm256_permutevar8x32_ps(v, perm));
        };
        auto puti = [](int* p, __m256i v, __m256i perm) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permutevar8x32_epi32(v, perm));
        };
        // in blocks that cannot fill a buffer, as above
        for (int s = b; s < e;) {
            if (ff.n > cap - 16) flush_fluid<tensile, grads>(I, S, x);
            if (fb.n > cap - 16) flush_boundary<tensile>(S, x);
            int nf = ff.n, nbd = fb.n;
            const int room = (cap - 16 - (nf > nbd ? nf : nbd)) / 8 + 1;  // iterations without a flush
            const int stop = e - s > 8 * room ? s + 8 * room : e;
            for (; s < stop; s += 8) {
                const int left = e - s;
                const __m256i m = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), iota);
                const __m256 xs = _mm256_maskload_ps(X + s, m);
                const __m256 ys = _mm256_maskload_ps(Y + s, m);
                const __m256 zs = _mm256_maskload_ps(Z + s, m);
                const __m256 dx = i_fluid ? _mm256_sub_ps(xi8, xs) : _mm256_sub_ps(xs, xi8);
                const __m256 dy = i_fluid ? _mm256_sub_ps(yi8, ys) : _mm256_sub_ps(ys, yi8);
                const __m256 dz = i_fluid ? _mm256_sub_ps(zi8, zs) : _mm256_sub_ps(zs, zi8);
                const __m256 rr2 = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)),
                                                 _mm256_mul_ps(dz, dz));
                const __m256 pass =
                    _mm256_and_ps(_mm256_cmp_ps(rr2, lo, _CMP_GT_OQ), _mm256_cmp_ps(rr2, hi, _CMP_LT_OQ));
                const unsigned ok = static_cast<unsigned>(_mm256_movemask_ps(pass)) &
                                    static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(m)));
                if (!ok) continue;
                const __m256i js = _mm256_maskload_epi32(ID + s, m);
                const unsigned jfl = static_cast<unsigned>(
                    _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(js, nb8))));
                const unsigned jf = ok & jfl;
                const __m256i ss = _mm256_add_epi32(_mm256_set1_epi32(s), iota);
                // the pairs of mask k onto the boundary buffer, a the fluid particle, b the boundary one
                auto push_boundary = [&fb, &nbd, &put, &puti](unsigned k, __m256i a, __m256i b, __m256i sa,
                                                              __m256i sb, __m256 dx, __m256 dy, __m256 dz,
                                                              __m256 rr2) {
                    if (!k) return;
                    const int n = nbd;
                    const __m256i pm = compress_perm(k);
                    puti(fb.a + n, a, pm);
                    puti(fb.b + n, b, pm);
                    puti(fb.sa + n, sa, pm);
                    puti(fb.sb + n, sb, pm);
                    put(fb.dx + n, dx, pm);
                    put(fb.dy + n, dy, pm);
                    put(fb.dz + n, dz, pm);
                    put(fb.rr2 + n, rr2, pm);
                    nbd = n + __builtin_popcount(k);
                };
                if constexpr (i_fluid) {
                    if (jf) {
                        const int k = nf;
                        const __m256i pm = compress_perm(jf);
                        puti(ff.sb + k, ss, pm);
                        put(ff.dx + k, dx, pm);
                        put(ff.dy + k, dy, pm);
                        put(ff.dz + k, dz, pm);
                        put(ff.rr2 + k, rr2, pm);
                        nf = k + __builtin_popcount(jf);
                    }
                    push_boundary(ok & ~jfl, i8, js, si8, ss, dx, dy, dz, rr2);
                } else {
                    push_boundary(jf, js, i8, ss, si8, dx, dy, dz, rr2);
                }
            }
            ff.n = nf, fb.n = nbd;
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
            ff.sb[k] = s;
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
    const int first = first_slot(ic);
    for (int s = first, e = first_slot(ic + 1); s < e; ++s) {
        const IParticle I = load_i(s);
        const bool fluid = I.id > nb;
        S.s = ISums{};
        S.ff.n = S.fb.n = 0;
        if (fluid) {
            if (!periodic) pair_candidates<true, false, tensile, grads>(I, s + 1, own_end, fourh2, S, x);
            for (int k = 0; k < nr; ++k)
                pair_candidates<true, periodic, tensile, grads>(I, r[k].b, r[k].e, fourh2, S, x);
        } else {
            if (!periodic) pair_candidates<false, false, tensile, grads>(I, s + 1, own_end, fourh2, S, x);
            for (int k = 0; k < nr; ++k)
                pair_candidates<false, periodic, tensile, grads>(I, r[k].b, r[k].e, fourh2, S, x);
        }
        flush_fluid<tensile, grads>(I, S, x);
        flush_boundary<tensile>(S, x);
        // (the gathering pass keeps its sums in particle order)
        if (!fluid || x.gather) continue;
        const int i = s;  // sums by slot
        const ISums& t = S.s;
        float* const ri = sw.rows[i].s;
        float ti[16];  // the sums of the slot's line, in order
        static_assert(offsetof(ISums, g) == 8 * sizeof(float) && sizeof(ISums) >= sizeof ti);
        std::memcpy(ti, &t, sizeof ti);
#pragma omp simd
        for (int k = 0; k < 16; ++k) ri[k] += ti[k];
        if (grads) sw.dwdz[i] += t.g[8];
        if (x.vort) {
            sw.vor_vz[i] += t.vor[0], sw.vor_wy[i] += t.vor[1], sw.vor_wx[i] += t.vor[2];
            sw.vor_uz[i] += t.vor[3], sw.vor_uy[i] += t.vor[4], sw.vor_vx[i] += t.vor[5];
        }
        if (x.shep) {
            sw.sum_wab[i] += t.swab;
            sw.rhop_sum[i] += t.rsum;
        }
    }
}

// Sums of the sweep kept by slot while it runs besides the sixteen of a
// slot's line (sw.rows).
template <class F>
void for_each_sum(const Extras& x, F&& f) {
    if (x.grads) f(sw.dwdz);
    if (x.shep) f(sw.sum_wab), f(sw.rhop_sum);
    if (x.vort)
        for (float* a : {sw.vor_vz, sw.vor_wy, sw.vor_wx, sw.vor_uz, sw.vor_uy, sw.vor_vx}) f(a);
}
constexpr int max_sums = 9;

// Slots of cell c: its boundary run and its fluid run.
inline int slots_of_cell(int c) {
    const int n1 = gr.nc[1][c], n2 = gr.nc[2][c];
    return (n1 > 0 ? n1 : 0) + (n2 > 0 ? n2 : 0);
}

// What each thread of the setup counts in its share of the cells: their
// slots (a line of its own per thread).
struct alignas(64) ThreadCounts {
    int slots;
};
ThreadCounts thread_counts[max_counting_threads];

// The fields of particle i into slot s.
inline void copy_to_slot(int i, int s, bool tensile, bool stresses) {
    cc.x[s] = pa.xp[i];
    cc.y[s] = pa.yp[i];
    cc.z[s] = pa.zp[i];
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
    f.gi = xt.semi ? swt.ginv[i] : 0.0f;
}

// Everything the walk needs, in one parallel region: the per-particle
// quantities of the sweep (the sums it does not form this time set to
// zero); the first slot of each cell (each thread counts the slots of its
// share of the cells, which go after those of the threads before it); the
// cell-ordered copy of the listed particles (each thread the cells that
// begin in its share of the slots), the slot of each particle, the sums by
// slot set to zero, and the fields of the slots (gathered by slot, or in
// large cases stored from each thread's share of the particles).
void setup_sweep(const Extras& x) {
    const int n0 = cp.nstart, np = cp.np, nct = gr.nct;
    const float rho0 = cp.rho0, cs0 = cp.cs0;
    const bool stresses = viscosity_stresses, tensile = x.tensile;
    // from this many particles their fields are copied in particle order
    // (measured on one thread: the setup of 1.7M particles took half the
    // time of a gather by slot, of 315k 10-30 % less, of 88k more; a test
    // build sets it lower to check that copy on a small cloud)
#ifndef FM_FIELDS_BY_PARTICLE_FROM
#define FM_FIELDS_BY_PARTICLE_FROM (1 << 17)
#endif
    constexpr int by_particle_from = FM_FIELDS_BY_PARTICLE_FROM;
    const bool by_particle = np >= by_particle_from;
    int* const slot_of = cc.slot_of;
#pragma omp parallel num_threads(counting_threads())
    {
        const int t = thread_number(), nt = region_threads();
        // per-particle quantities; no particle has a slot yet
        const Share ps = share_of(0, np + 1, t, nt);
        for (int i = ps.lo; i < ps.hi; ++i) slot_of[i] = -1;
        const int lo = ps.lo > n0 ? ps.lo : n0, hi = ps.hi;
#pragma omp simd
        for (int i = lo; i < hi; ++i) {
            const float rho = pa.rhop[i];
            sw.pr[i] = pa.p[i] / (rho * rho);
            const float r = rho / rho0;
            pa.cs[i] = cs0 * ((r * r) * r);
            sw.pVol[i] = pa.pm[i] / rho;
        }
        // (the gradients of the slot lines come back as zeros)
        if (!x.grads && hi > lo) std::memset(static_cast<void*>(sw.dwdz + lo), 0, sizeof(float) * static_cast<size_t>(hi - lo));
        if (!x.shep)
            for (float* a : {sw.sum_wab, sw.rhop_sum})
                if (hi > lo) std::memset(static_cast<void*>(a + lo), 0, sizeof(float) * static_cast<size_t>(hi - lo));
        if (x.vort)
            for (float* a : {pa.vort_x, pa.vort_y, pa.vort_z})
                if (hi > lo) std::memset(static_cast<void*>(a + lo), 0, sizeof(float) * static_cast<size_t>(hi - lo));

        // slots of this thread's cells
        const Share cs = share_of(1, nct, t, nt);
        int mine = 0;
        for (int c = cs.lo; c < cs.hi; ++c) mine += slots_of_cell(c);
        thread_counts[t].slots = mine;
#pragma omp barrier
        int run = 0, total = 0;
        for (int u = 0; u < nt; ++u) {
            if (u == t) run = total;
            total += thread_counts[u].slots;
        }
        for (int c = cs.lo; c < cs.hi; ++c) {
            cc.cstart[c - 1] = run;
            run += slots_of_cell(c);
        }
        if (t == 0) {
            cc.cstart[nct] = total;
            cc.n = total;
        }
#pragma omp barrier
        // the copy of the cells that begin in this thread's share of the slots
        const Share ss = share_of(0, total, t, nt);
        const int* const cst = cc.cstart;
        const int cb = static_cast<int>(std::lower_bound(cst, cst + nct, ss.lo) - cst) + 1;
        const int ce = static_cast<int>(std::lower_bound(cst, cst + nct, ss.hi) - cst) + 1;
        // the particles of these slots; the slot of each particle from
        // nstart on
        const int s_lo = cst[cb - 1], s_hi = cst[ce - 1];
        for (int c = cb; c < ce; ++c) {
            int s = cst[c - 1];
            for (int l = 1; l <= 2; ++l) {
                const int n = gr.nc[l][c];
                const int* il = gr.ilist[l] + gr.ibeg[l][c];
                for (int q = 0; q < n; ++q, ++s) {
                    const int i = il[q];
                    cc.id[s] = i;
                    if (i >= n0) slot_of[i] = s;
                }
            }
        }
        // the fields gathered by slot (the loads of a particle some slots
        // ahead asked for early): of every particle in a case small enough
        // for its fields to stay in cache, else of the boundary particles
        // below nstart only
        const int gather_below = by_particle ? n0 : np + 1;
        constexpr int ahead = 12;
        for (int s = s_lo; s < s_hi; ++s) {
            const int i = cc.id[s];
            if (i >= gather_below) continue;
            if (s + ahead < s_hi) {
                const int j = cc.id[s + ahead];
                for (const float* a : {pa.xp, pa.yp, pa.zp, pa.up, pa.vp, pa.wp, pa.rhop, pa.cs, pa.pm, sw.pr, sw.pVol})
                    __builtin_prefetch(a + j);
                if (tensile) __builtin_prefetch(pa.p + j);
                if (stresses)
                    for (const float* a : {sw.tau_xx, sw.tau_xy, sw.tau_xz, sw.tau_yy, sw.tau_yz, sw.tau_zz})
                        __builtin_prefetch(a + j);
            }
            copy_to_slot(i, s, tensile, stresses);
        }
        if (s_hi > s_lo) {
            std::memset(static_cast<void*>(sw.rows + s_lo), 0, sizeof(SlotSums) * static_cast<size_t>(s_hi - s_lo));
            for_each_sum(x, [&](float* a) {
                std::memset(static_cast<void*>(a + s_lo), 0, sizeof(float) * static_cast<size_t>(s_hi - s_lo));
            });
        }
        if (t == nt - 1) {
            // slot n: particle 0, which fills the unused lanes
            cc.id[total] = 0;
            cc.x[total] = cc.y[total] = cc.z[total] = 0.0f;
            cc.fields[total] = SlotFields{};
            cc.fields[total].rho = rho0;
        }
        if (by_particle) {
            // the fields of the other particles, read in particle order and
            // stored into their slots (a gather by slot would fetch from
            // memory a line of each field for every few particles)
#pragma omp barrier
            for (int i = lo; i < hi; ++i) {
                const int s = slot_of[i];
                if (s >= 0) copy_to_slot(i, s, tensile, stresses);
            }
        }
    }
    // particle 0 fills the unused lanes of the boundary pair loops
    pa.pm[0] = 0.0f;
    pa.rhop[0] = cp.rho0;
    pa.p[0] = pa.cs[0] = pa.up[0] = pa.vp[0] = pa.wp[0] = 0.0f;
    sw.pr[0] = sw.pVol[0] = 0.0f;
    sw.tau_xx[0] = sw.tau_xy[0] = sw.tau_xz[0] = sw.tau_yy[0] = sw.tau_yz[0] = sw.tau_zz[0] = 0.0f;
}

// The rows of the particles of share ps into the sums a[0..ng) in particle
// order; particles without a slot get zero.
inline void rows_to_sums(float* const* a, int ng, Share ps, const int* slot_of, const float* R) {
    int i = ps.lo;
#if defined(__AVX512F__)
    for (; i + 16 <= ps.hi; i += 16) {
        __m512 v[16];
        for (int m = 0; m < 16; ++m)
            v[m] = slot_of[i + m] >= 0 ? _mm512_load_ps(R + 16 * static_cast<size_t>(i + m)) : _mm512_setzero_ps();
        transpose16(v);
        for (int j = 0; j < ng; ++j) _mm512_storeu_ps(a[j] + i, v[j]);
    }
#endif
    for (; i < ps.hi; ++i) {
        const bool has = slot_of[i] >= 0;
        const float* r = R + 16 * static_cast<size_t>(i);
        for (int j = 0; j < ng; ++j) a[j][i] = has ? r[j] : 0.0f;
    }
}

// The lines of sums of the slots of share ss, each as one row of 16 in R
// at its particle; slots of particles below n0 have none.
inline void lines_to_rows(Share ss, const int* id, int n0, float* R) {
    const SlotSums* const L = sw.rows;
    for (int k = ss.lo; k < ss.hi; ++k) {
        const int i = id[k];
        if (i >= n0) std::memcpy(R + 16 * static_cast<size_t>(i), L[k].s, sizeof(SlotSums));
    }
}

// After the walk, in one parallel region: the sums by slot put back in
// particle order (particles without a slot, and boundary particles below
// nstart, get zero) through the slot records (free after the walk). The
// slots' lines of sixteen sums: each thread writes those of its share of
// the slots as rows at their particles, then after a barrier reads the rows
// of its share of the particles (the particle-order sums take the lines'
// memory). The other sums: each thread copies its share of their slot-order
// runs aside, then after a barrier gathers those of its particles. Then the
// rates handed over.
void sums_to_particles(const Extras& x) {
    const int n0 = cp.nstart, np = cp.np, n = cc.n;
    const float eps = cp.eps;
    static_assert(sizeof(SlotFields) == 16 * sizeof(float), "a slot record is a row of 16 sums");
    float* sums[max_sums];
    int nsum = 0;
    for_each_sum(x, [&](float* a) { sums[nsum++] = a; });
    float* const lines[16] = {sw.ax,   sw.ay,   sw.az,   sw.ar,   sw.aTE,  sw.ux,   sw.vx,   sw.wx,
                              sw.dudx, sw.dudy, sw.dudz, sw.dvdx, sw.dvdy, sw.dvdz, sw.dwdx, sw.dwdy};
    float* const R = &cc.fields[0].u;
    const int* const id = cc.id;
    const int* const slot_of = cc.slot_of;
#pragma omp parallel num_threads(counting_threads())
    {
        const int t = thread_number(), nt = region_threads();
        const Share ss = share_of(0, n, t, nt), ps = share_of(0, np + 1, t, nt);
        lines_to_rows(ss, id, n0, R);
#pragma omp barrier
        rows_to_sums(lines, 16, ps, slot_of, R);
        if (nsum > 0) {
            // the other sums: their slot-order runs copied aside into the
            // records, then gathered by particle
#pragma omp barrier
            for (int g = 0; g < nsum; ++g)
                if (ss.hi > ss.lo)
                    std::memcpy(R + static_cast<size_t>(g) * (n + 1) + ss.lo, sums[g] + ss.lo,
                                sizeof(float) * static_cast<size_t>(ss.hi - ss.lo));
#pragma omp barrier
            for (int g = 0; g < nsum; ++g) {
                float* const a = sums[g];
                const float* const from = R + static_cast<size_t>(g) * (n + 1);
                for (int i = ps.lo; i < ps.hi; ++i) {
                    const int s = slot_of[i];
                    a[i] = s >= 0 ? from[s] : 0.0f;
                }
            }
        }
        const int lo = ps.lo > n0 ? ps.lo : n0;
#pragma omp simd
        for (int i = lo; i < ps.hi; ++i) {
            pa.dudt[i] = sw.ax[i];
            pa.dvdt[i] = sw.ay[i];
            pa.dwdt[i] = sw.az[i];
            pa.drhodt[i] = sw.ar[i];
            pa.dTEdt[i] = sw.aTE[i];
            pa.xcor[i] = eps * sw.ux[i];
            pa.ycor[i] = eps * sw.vx[i];
            pa.zcor[i] = eps * sw.wx[i];
        }
    }
}

// The end of a phase of the walk, where its threads wait for each other;
// with --timings each thread also adds up its time at work and waiting.
struct PhaseClock {
    bool on = phase_times.on;
    double work = 0.0, wait = 0.0;
    phase_clock::time_point t0{};
    void start() {
        if (on) t0 = phase_clock::now();
    }
    void end() {
        if (!on) {
#pragma omp barrier
            return;
        }
        const phase_clock::time_point t1 = phase_clock::now();
#pragma omp barrier
        work += std::chrono::duration<double>(t1 - t0).count();
        wait += std::chrono::duration<double>(phase_clock::now() - t1).count();
    }
};

// Tiles of the walk: 2 x 2 cells (x and y; the periodic pass: x and z).
constexpr int tile = 2;
inline int tiles_along(int ncells) { return (ncells + tile - 1) / tile; }
// Items p, p + 2, ... below n.
inline int every_other(int p, int n) { return n > p ? (n - p + 1) / 2 : 0; }

// The tile (tx, ty) of plane iz (tiles from 0), its cells in cell order.
template <bool tensile, bool grads>
inline void tile_sweep(int tx, int ty, int iz, Scratch& S, const Extras& x) {
    const int ncx = gr.ncx, ncy = gr.ncy, ns = gr.nsheet;
    const int x0 = tile * tx + 1, y0 = tile * ty + 1;
    const int x1 = std::min(x0 + tile, ncx + 1), y1 = std::min(y0 + tile, ncy + 1);
    for (int iy = y0; iy < y1; ++iy)
        for (int ix = x0; ix < x1; ++ix) {
            const int ic = ix + (iy - 1) * ncx + (iz - 1) * ns;
            if (first_slot(ic + 1) > first_slot(ic)) pair_cell_sweep<false, tensile, grads>(ic, ix, iy, iz, S, x);
        }
}

// The stencil pass on one thread: planes, rows and columns of tiles in
// zigzag order.
template <bool tensile, bool grads>
void stencil_alone(Scratch& S, const Extras& x) {
    const int nz = gr.ncz, nty = tiles_along(gr.ncy), ntx = tiles_along(gr.ncx);
    for (int sz = 0; sz <= nz; ++sz) {
        const int pz = zigzag(sz, nz);
        if (pz < 0) continue;
        for (int sy = 0; sy <= nty; ++sy) {
            const int ty = zigzag(sy, nty);
            if (ty < 0) continue;
            for (int sx = 0; sx <= ntx; ++sx) {
                const int tx = zigzag(sx, ntx);
                if (tx >= 0) tile_sweep<tensile, grads>(tx, ty, pz + 1, S, x);
            }
        }
    }
}

// One phase of the stencil pass on many threads: the tiles of parities
// (px, py) in the planes pz (from 0) of a step, in parallel.
template <bool tensile, bool grads>
void stencil_phase(int px, int py, Wave::Items pz, Scratch& S, const Extras& x, PhaseClock& clock) {
    const int ntx = every_other(px, tiles_along(gr.ncx)), nty = every_other(py, tiles_along(gr.ncy));
    const int nxy = ntx * nty, n = nxy * pz.n;
    clock.start();
#pragma omp for schedule(dynamic, 1) nowait
    for (int q = 0; q < n; ++q) {
        const int r = q % nxy;
        tile_sweep<tensile, grads>(px + 2 * (r % ntx), py + 2 * (r / ntx), pz[q / nxy] + 1, S, x);
    }
    clock.end();
}

// The stencil pass on several spinning threads: the tiles of the 8 phases
// handed out one at a time in the phases' order, without a wait between
// phases; a tile starts once the tiles beside it (in plane, row and column
// of tiles) of earlier phases are done, so every particle still takes its
// sums in the order of the phases. A tile's phase: plane parity, then row
// parity, then column parity. Time spent waiting for a tile is returned.
inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

struct TileFlow {
    int ntx, nty, ntz, epoch;
    int first[9];  // the first item of each phase, in handing-out order
    int next;      // the next item to hand out
    static int phase(int tx, int ty, int tz) { return 4 * (tz & 1) + 2 * (ty & 1) + (tx & 1); }
};
TileFlow flow;

template <bool tensile, bool grads>
double stencil_flow(Scratch& S, const Extras& x, bool timed) {
    const TileFlow& f = flow;
    int* const done = cc.tile_done;
    double waited = 0.0;
    for (;;) {
        const int q = __atomic_fetch_add(&flow.next, 1, __ATOMIC_RELAXED);
        if (q >= f.first[8]) break;
        int ph = 0;
        while (q >= f.first[ph + 1]) ++ph;
        const int px = ph & 1, py = (ph >> 1) & 1, pz = ph >> 2;
        const int ntx = every_other(px, f.ntx), nty = every_other(py, f.nty), nxy = ntx * nty;
        const int r = (q - f.first[ph]) % nxy;
        const int tx = px + 2 * (r % ntx), ty = py + 2 * (r / ntx), tz = pz + 2 * ((q - f.first[ph]) / nxy);
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int ux = tx + dx, uy = ty + dy, uz = tz + dz;
                    if (ux < 0 || uy < 0 || uz < 0 || ux >= f.ntx || uy >= f.nty || uz >= f.ntz ||
                        TileFlow::phase(ux, uy, uz) >= ph)
                        continue;
                    const int* const d = done + ux + f.ntx * (uy + f.nty * uz);
                    if (__atomic_load_n(d, __ATOMIC_ACQUIRE) == f.epoch) continue;
                    const phase_clock::time_point w0 = timed ? phase_clock::now() : phase_clock::time_point{};
                    // (spinning, and after a while giving the processor up between looks: the
                    // thread of that tile may be waiting for one)
                    for (int k = 0; __atomic_load_n(d, __ATOMIC_ACQUIRE) != f.epoch; ++k)
                        if (k < 4096) spin_pause();
                        else sched_yield();
                    if (timed) waited += std::chrono::duration<double>(phase_clock::now() - w0).count();
                }
        tile_sweep<tensile, grads>(tx, ty, tz + 1, S, x);
        __atomic_store_n(done + tx + f.ntx * (ty + f.nty * tz), f.epoch, __ATOMIC_RELEASE);
    }
    return waited;
}

// Sets up the handing-out of the tiles for a sweep of stencil_flow.
void start_flow() {
    TileFlow& f = flow;
    f.ntx = tiles_along(gr.ncx), f.nty = tiles_along(gr.ncy), f.ntz = gr.ncz;
    if (++f.epoch <= 0) {  // (after 2^31 sweeps: the flags again from zero)
        std::memset(static_cast<void*>(cc.tile_done), 0, sizeof(int) * static_cast<size_t>(f.ntx * f.nty * f.ntz));
        f.epoch = 1;
    }
    f.first[0] = 0;
    for (int ph = 0; ph < 8; ++ph)
        f.first[ph + 1] = f.first[ph] + every_other(ph & 1, f.ntx) * every_other((ph >> 1) & 1, f.nty) *
                                            every_other(ph >> 2, f.ntz);
    f.next = 0;
}

// One phase of the periodic pass: the tiles of parities (px, pz) of the
// last row in y.
template <bool tensile, bool grads>
void periodic_phase(int px, int pz, Scratch& S, const Extras& x, PhaseClock& clock) {
    const int ncx = gr.ncx, ncy = gr.ncy, ncz = gr.ncz, ns = gr.nsheet;
    const int ntx = every_other(px, tiles_along(ncx)), n = ntx * every_other(pz, tiles_along(ncz));
    clock.start();
#pragma omp for schedule(dynamic, 1) nowait
    for (int q = 0; q < n; ++q) {
        const int x0 = tile * (px + 2 * (q % ntx)) + 1, z0 = tile * (pz + 2 * (q / ntx)) + 1;
        const int x1 = std::min(x0 + tile, ncx + 1), z1 = std::min(z0 + tile, ncz + 1);
        for (int iz = z0; iz < z1; ++iz)
            for (int ix = x0; ix < x1; ++ix) {
                const int ic = ix + (ncy - 1) * ncx + (iz - 1) * ns;
                if (first_slot(ic + 1) > first_slot(ic)) pair_cell_sweep<true, tensile, grads>(ic, ix, ncy, iz, S, x);
            }
    }
    clock.end();
}

template <bool tensile, bool grads>
void sweep_all(const Extras& x, bool periodic) {
    float vmax = dr.visc_dt;
    const bool alone = threads_in_use <= 1;
    // spinning threads: the tiles flow through the phases; sleeping ones
    // (a busy machine) wait for each other at the end of each phase
    const bool flows = !alone && threads_spin();
    // (on several threads the planes in two steps of parity: waves of a few
    // planes at a time, with their extra phases, were no faster)
    const Wave planes(gr.ncz, gr.ncz);
    if (flows) start_flow();
#pragma omp parallel reduction(max : vmax) num_threads(threads_in_use)
    {
        Scratch S;
        PhaseClock clock;
        S.vmax = vmax;
        if (alone) {
#pragma omp single nowait
            stencil_alone<tensile, grads>(S, x);
        } else if (flows) {
            clock.start();
            const double waited = stencil_flow<tensile, grads>(S, x, clock.on);
            clock.end();
            clock.work -= waited, clock.wait += waited;
        } else {
            for (int t = 0; t < planes.steps; ++t) {
                const Wave::Items pz = planes.at(t);
                if (pz.n > 0)
                    for (int k = 0; k < 4; ++k) stencil_phase<tensile, grads>(k % 2, k / 2, pz, S, x, clock);
            }
        }
        if (periodic)
            for (int k = 0; k < 4; ++k) periodic_phase<tensile, grads>(k % 2, k / 2, S, x, clock);
        vmax = S.vmax > vmax ? S.vmax : vmax;
        if (clock.on) {
#pragma omp critical(walk_clock)
            phase_times.walk_work += clock.work, phase_times.walk_wait += clock.wait;
        }
    }
    dr.visc_dt = vmax;
}

}  // namespace

namespace {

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
    const int np = cp.np;
    xt.diffusion = density_diffusion_setting.value() > 0.0;
    xt.diff_coef = static_cast<float>(density_diffusion_setting.value()) * cp.h * cp.cs0;
    xt.diff_hydro = cp.rho0 * dr.grz / (cp.cs0 * cp.cs0);
    xt.kajtar = wall_force_setting.value() == "kajtar";
    xt.kaj_K = static_cast<float>(wall_force_scale_setting.value()) * dr.g * cp.h_SWL;
    xt.one_over_h = 1.0f / cp.h;
    // (semi_analytical keeps the Lennard-Jones force as the wall's short-range backstop)
    xt.lj = wall_force_setting.value() == "lennard_jones" || wall_force_setting.value() == "semi_analytical";
    xt.lj_D = static_cast<float>(wall_force_lj_scale_setting.value()) * dr.g * cp.h_SWL;
    xt.lj_dx = cp.dx, xt.lj_dy = 0.5f * cp.dy, xt.lj_dz = cp.dz;
    xt.walls_every_sweep = wall_pressure_setting.value() == "extrapolated";
    xt.art_visc = artificial_viscosity_setting.value() > 0.0;
    xt.av_coef = static_cast<float>(artificial_viscosity_setting.value()) * cp.h;
    xt.wall_te = cp.i_BC_kind == 2 && wall_energy_setting.value() == "thermal";

    const bool periodic = cp.i_periodicOBs[2] == 1;
    Extras x{viscosity_gradients, dr.ipoute == 1, shepard_due_3D(), kernel_tensile, xt.diffusion, false};
    {
        PhaseTimer t(ph_sweep_setup);
        // particle shifting: once a step, before its first sweep, then the
        // fluid's cell list again
        if (shift_particles()) {
            ini_divide_3D(2);
            divide_3D(cp.nbp1, cp.np, 2);
        }
        // mirrored walls: once a step, before its first sweep
        if (xt.mirrored && xt.mirrored_step != dr.itime) {
            mirrored_wall_densities();
            xt.mirrored_step = dr.itime;
        }
        // corrected kernel gradient: the moment matrices, once a step
        if (kc.on && kc.step != dr.itime) {
            kernel_correction_matrices();
            kc.step = dr.itime;
        }
        setup_sweep(x);
        patches_to_rows();
    }
    {
        PhaseTimer t(ph_sweep);
        // Dynamic boundaries: before the first sweep of a run (with
        // wall_pressure = extrapolated, before every sweep), a pass that only
        // gives the wall particles the pressure of the water beside them (its
        // sums in particle order).
        if (cp.i_BC_kind == 2 && cp.nb >= 1 && !xt.mirrored && (!xt.walls_set || xt.walls_every_sweep)) {
            Extras g = x;
            g.gather = true;
            g.vort = g.shep = false;
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
            for (int i = 0; i <= np; ++i) sw.ux[i] = sw.vx[i] = 0.0f;
            walk_cells(g, periodic);
            xt.walls_set = true;
            set_wall_densities();
            par::refresh_ghosts();
            setup_sweep(x);
            patches_to_rows();
        }
        if (xt.semi && !swt.ready) {  // gamma of the first sweep's positions
            semi_wall_clear();
            walk_cells(x, periodic);
            semi_wall_gamma();
            setup_sweep(x);
        }
        if (xt.semi) semi_wall_clear();
        walk_cells(x, periodic);
    }

    PhaseTimer t(ph_closing);
    sums_to_particles(x);
    if (xt.semi) semi_wall_renormalise();
    // mirrored walls keep the density of their ghost points through the step
    if (xt.mirrored)
        for (int b = 1; b <= cp.nbf; ++b) pa.drhodt[b] = 0.0f;
}

}  // namespace sol
