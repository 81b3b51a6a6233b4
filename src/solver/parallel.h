// Domain decomposition over MPI ranks (built with FM_MPI; without it every
// call below is a one-process stub that compiles away).
//
// Every rank keeps the global particle numbers 1..np and tables of full
// size. A rank owns the particles whose cell column (x) lies in its slab of
// whole columns; the slabs are cut so that the ranks hold about as many
// particles each, and cut again when the counts drift apart. A particle that
// is not present on a rank has iflag 0 there, so the cell lists hold only the
// owned particles and the ghosts: the owned particles of the neighbours'
// border columns, written at their own numbers before every sweep. Every
// cell of the owned columns and of the two ghost columns then holds the
// particles of the one-process run in the same order, and the sweep adds
// each owned particle's pair terms in the same order: the rates, and so the
// whole run, are those of one process.
//
// Per stage: the limits check (owned particles), migration of the particles
// whose column left the slab (their whole persistent state), the ghosts,
// the lists, the sweep, the ghosts released. Reductions give every rank the
// time step, the grid top, the count of particles taken out and the
// driver's decisions. Rank 0 gathers the owned state by particle number
// before it writes any output, and alone prints and writes files.
// Paddles, gates and the wedge are moved by every rank, so that their
// positions and normals agree everywhere.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>


#ifdef FM_MPI
#include <mpi.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

#include "../common/fault.h"
#include "../common/freeformat.h"
#include "../common/output_file.h"
#include "grid_setup.h"
#include "restart.h"
#include "state.h"
#include "units.h"
#endif

namespace sol::par {

// What the options and SETTINGS ask of the decomposition (set by the
// driver once they are read; parallel_options.h declares them).
struct Asked {
    bool stats = false;        // --mpi-stats
    bool faces = false;        // --mpi-faces given
    std::string face_list;     // its value
    double rebalance = 0.1;    // mpi_rebalance_share
};
inline Asked asked;

#ifndef FM_MPI

constexpr int rank() { return 0; }
constexpr int ranks() { return 1; }
constexpr bool root() { return true; }
constexpr bool owned(int) { return true; }
inline void start(int, char**) {}
template <class F>
inline void load_case(F&& load) {
    load();
}
inline void decompose() {}
inline void exchange() {}
inline void release_ghosts() {}
inline void refresh_ghosts() {}
inline void gather() {}
inline void gathered_done() {}
inline void after_step(int) {}
inline float max_of(float v) { return v; }
inline int max_of(int v) { return v; }
inline long long sum_of(long long v) { return v; }
inline bool highest(float) { return true; }
inline void wait_for_end() {}
inline void step_limits(float&, int&, float&, float&) {}
inline void values_of(int, float*, int) {}
inline std::string agree_on_fault(const std::string& fault, int) { return fault; }
inline std::string agree_on_text(const std::string& s) { return s; }
inline void finish() {}

#else

// ------------------------------------------------------------ the state

struct Decomposition {
    int rank = 0, ranks = 1;
    int ncx = 0;
    std::vector<int> first_col, last_col;  // per rank, 1-based columns
    std::vector<int> col_owner;            // per column 0..ncx+1
    unsigned char* own = nullptr;          // per particle: owned here
    std::vector<int> ghosts;               // particles present here as ghosts
    std::vector<uint32_t> out_left, out_right, in_left, in_right;  // ghost records
    std::vector<std::vector<uint32_t>> mig_out;                    // migration records per rank
    std::vector<uint32_t> mig_in, mig_flat;
    std::vector<int> counts, displs, rcounts, rdispls;
    int saved_stderr = -1;
    bool decomposed = false;
    // counters (--mpi-stats)
    double comm_seconds = 0.0, wall_begin = 0.0;
    long long steps = 0, owned_sum = 0, halo_particles = 0, halo_bytes = 0, migrate_bytes = 0;
    long long moving_migrated = 0;  // moving-boundary particles received
    int rebalances = 0;
};

inline Decomposition dd;

inline int rank() { return dd.rank; }
inline int ranks() { return dd.ranks; }
inline bool root() { return dd.rank == 0; }
inline bool owned(int i) { return dd.own[i] != 0; }

// Every wait on other ranks tests its requests, spinning for a few tens of
// microseconds and then sleeping between tests: ranks that wait for others
// (more ranks than cores, rank 0 writing a snapshot) leave their cores to
// the ranks that work.
inline void settle(MPI_Request* r, int n) {
    int done = 0;
    MPI_Testall(n, r, &done, MPI_STATUSES_IGNORE);
    const double t0 = MPI_Wtime();
    while (!done) {
        if (MPI_Wtime() - t0 > 3.0e-5) {
            const timespec pause{0, 50000};
            ::nanosleep(&pause, nullptr);
        }
        MPI_Testall(n, r, &done, MPI_STATUSES_IGNORE);
    }
}
inline void allreduce(const void* s, void* r, int n, MPI_Datatype t, MPI_Op op, MPI_Comm c) {
    MPI_Request q;
    MPI_Iallreduce(s, r, n, t, op, c, &q);
    settle(&q, 1);
}
inline void bcast(void* b, int n, MPI_Datatype t, int from, MPI_Comm c) {
    MPI_Request q;
    MPI_Ibcast(b, n, t, from, c, &q);
    settle(&q, 1);
}
inline void barrier(MPI_Comm c) {
    MPI_Request q;
    MPI_Ibarrier(c, &q);
    settle(&q, 1);
}
inline void sendrecv(const void* sb, int sn, MPI_Datatype st, int to, int stag, void* rb, int rn, MPI_Datatype rt,
                     int from, int rtag, MPI_Comm c, MPI_Status*) {
    MPI_Request q[2];
    MPI_Irecv(rb, rn, rt, from, rtag, c, &q[0]);
    MPI_Isend(sb, sn, st, to, stag, c, &q[1]);
    settle(q, 2);
}
inline void alltoall(const void* s, int sn, MPI_Datatype st, void* r, int rn, MPI_Datatype rt, MPI_Comm c) {
    MPI_Request q;
    MPI_Ialltoall(s, sn, st, r, rn, rt, c, &q);
    settle(&q, 1);
}
inline void alltoallv(const void* s, const int* sc, const int* sd, MPI_Datatype st, void* r, const int* rc,
                      const int* rd, MPI_Datatype rt, MPI_Comm c) {
    MPI_Request q;
    MPI_Ialltoallv(s, sc, sd, st, r, rc, rd, rt, c, &q);
    settle(&q, 1);
}
inline void gather(const void* s, int sn, MPI_Datatype st, void* r, int rn, MPI_Datatype rt, int to, MPI_Comm c) {
    MPI_Request q;
    MPI_Igather(s, sn, st, r, rn, rt, to, c, &q);
    settle(&q, 1);
}
inline void gatherv(const void* s, int sn, MPI_Datatype st, void* r, const int* rc, const int* rd, MPI_Datatype rt,
                    int to, MPI_Comm c) {
    MPI_Request q;
    MPI_Igatherv(s, sn, st, r, rc, rd, rt, to, c, &q);
    settle(&q, 1);
}

// Time inside MPI calls.
struct CommClock {
    double t0 = MPI_Wtime();
    ~CommClock() { dd.comm_seconds += MPI_Wtime() - t0; }
};

inline float max_of(float v) {
    CommClock c;
    allreduce(MPI_IN_PLACE, &v, 1, MPI_FLOAT, MPI_MAX, MPI_COMM_WORLD);
    return v;
}
inline int max_of(int v) {
    CommClock c;
    allreduce(MPI_IN_PLACE, &v, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    return v;
}
inline long long sum_of(long long v) {
    CommClock c;
    allreduce(MPI_IN_PLACE, &v, 1, MPI_LONG_LONG, MPI_SUM, MPI_COMM_WORLD);
    return v;
}
// True on the lowest rank whose v is the largest of all ranks.
inline bool highest(float v) {
    struct {
        float v;
        int r;
    } in{v, dd.rank}, out{};
    CommClock c;
    allreduce(&in, &out, 1, MPI_FLOAT_INT, MPI_MAXLOC, MPI_COMM_WORLD);
    return out.r == dd.rank;
}

// A rank that leaves the message of a fault to another: it waits until the
// end of that rank ends it too.
[[noreturn]] inline void wait_for_end() {
    barrier(MPI_COMM_WORLD);
    std::exit(1);
}

// A text of the given rank, on every rank.
inline std::string text_from(int from, const std::string& s) {
    CommClock c;
    int n = static_cast<int>(s.size());
    bcast(&n, 1, MPI_INT, from, MPI_COMM_WORLD);
    std::string t = s;
    t.resize(static_cast<size_t>(n));
    if (n > 0) bcast(t.data(), n, MPI_CHAR, from, MPI_COMM_WORLD);
    return t;
}
inline std::string agree_on_text(const std::string& s) { return text_from(0, s); }

// ------------------------------------------------------------ start, end

// Before anything else: MPI up; the console of every rank but 0 silenced
// (its standard error kept for a message that names the rank).
inline void start(int argc, char** argv) {
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    MPI_Comm_rank(MPI_COMM_WORLD, &dd.rank);
    MPI_Comm_size(MPI_COMM_WORLD, &dd.ranks);
    dd.wall_begin = MPI_Wtime();
    fm::early_end_hook() = [] { MPI_Finalize(); };
    if (dd.rank != 0) {
        // An option or SETTINGS line refused alike by every rank: rank 0
        // tells it; the others must not end first (mpirun would end rank 0
        // before its message), they wait to be ended with it.
        if (dd.ranks > 1) fm::on_quit(wait_for_end);
        const int null = ::open("/dev/null", O_WRONLY);
        dd.saved_stderr = ::dup(STDERR_FILENO);
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
}

inline void finish();

// ------------------------------------------------------------ columns, slabs

inline int column_of(int i) { return grid_axis_index((pa.xp[i] - gr.xmin) * cp.one_over_2h, gr.ncx) + 1; }

// Slabs of whole columns with about equal weights w[1..ncx], at least one
// column each.
inline void cut_slabs(const std::vector<long long>& w) {
    const int R = dd.ranks, n = dd.ncx;
    long long total = 0;
    for (int c = 1; c <= n; ++c) total += w[static_cast<size_t>(c)];
    dd.first_col.assign(static_cast<size_t>(R), 1);
    dd.last_col.assign(static_cast<size_t>(R), n);
    long long run = 0;
    int c = 1;
    for (int r = 0; r < R; ++r) {
        dd.first_col[static_cast<size_t>(r)] = c;
        if (r == R - 1) {
            dd.last_col[static_cast<size_t>(r)] = n;
            break;
        }
        // take columns while the running weight stays below this rank's share,
        // leaving a column for each rank after it
        const long long target = total * (r + 1) / R;
        int last = c;
        run += w[static_cast<size_t>(c)];
        while (last + 1 <= n - (R - 1 - r) && run + w[static_cast<size_t>(last + 1)] / 2 <= target) {
            ++last;
            run += w[static_cast<size_t>(last)];
        }
        dd.last_col[static_cast<size_t>(r)] = last;
        c = last + 1;
    }
    dd.col_owner.assign(static_cast<size_t>(n) + 2, 0);
    for (int r = 0; r < R; ++r)
        for (int k = dd.first_col[static_cast<size_t>(r)]; k <= dd.last_col[static_cast<size_t>(r)]; ++k)
            dd.col_owner[static_cast<size_t>(k)] = r;
    dd.col_owner[static_cast<size_t>(n) + 1] = R - 1;
}

// A refusal found alike by every rank: rank 0 tells it, the others wait for
// the end.
[[noreturn]] inline void refuse(const std::string& msg) {
    fm::process_label().clear();
    if (dd.rank == 0) fm::die(msg);
    barrier(MPI_COMM_WORLD);
    std::exit(1);
}

// Slabs between the faces of --mpi-faces.
inline void slabs_from_faces(const std::string& text) {
    const int R = dd.ranks, n = dd.ncx;
    std::vector<int> bound;  // last column of each slab but the last
    size_t at = 0;
    const std::string what = "FLUXMARE_3D: --mpi-faces " + text + ": ";
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        char* end = nullptr;
        const double x = std::strtod(item.c_str(), &end);
        if (item.empty() || end != item.c_str() + item.size() || !std::isfinite(x))
            refuse(what + "expected a real number, found \"" + item + "\"");
        const double b = std::nearbyint((x - gr.xmin) * cp.one_over_2h);
        if (b < 1.0 || b > n - 1.0)
            refuse(what + "the face at x = " + item + " m lies outside the grid's inner column boundaries (x from " +
                   fm::fmt_real(gr.xmin + 2.0f * cp.h) + " to " + fm::fmt_real(gr.xmin + 2.0f * cp.h * (n - 1)) +
                   " m)");
        if (!bound.empty() && static_cast<int>(b) <= bound.back())
            refuse(what + "the faces must lie in increasing order, at least a cell column (" +
                   fm::fmt_real(2.0f * cp.h) + " m) apart");
        bound.push_back(static_cast<int>(b));
        at = comma + 1;
    }
    if (static_cast<int>(bound.size()) != R - 1)
        refuse(what + "expected " + std::to_string(R - 1) + " faces for " + std::to_string(R) + " ranks, found " +
               std::to_string(bound.size()));
    dd.first_col.assign(static_cast<size_t>(R), 1);
    dd.last_col.assign(static_cast<size_t>(R), n);
    for (int r = 0; r < R - 1; ++r) {
        dd.last_col[static_cast<size_t>(r)] = bound[static_cast<size_t>(r)];
        dd.first_col[static_cast<size_t>(r) + 1] = bound[static_cast<size_t>(r)] + 1;
    }
    dd.col_owner.assign(static_cast<size_t>(n) + 2, 0);
    for (int r = 0; r < R; ++r)
        for (int k = dd.first_col[static_cast<size_t>(r)]; k <= dd.last_col[static_cast<size_t>(r)]; ++k)
            dd.col_owner[static_cast<size_t>(k)] = r;
    dd.col_owner[static_cast<size_t>(n) + 1] = R - 1;
}

// The case is loaded by rank 0 first, so that a faulty case is refused once
// with the plain message; the other ranks load it after rank 0 succeeded
// (a rank 0 that fails ends, and mpirun ends the others), with their
// standard error their own again: a rank that then fails to load what rank
// 0 loaded says so, naming itself.
template <class F>
inline void load_case(F&& load) {
    int ok = 0;
    if (dd.rank == 0) {
        load();
        ok = 1;
    }
    bcast(&ok, 1, MPI_INT, 0, MPI_COMM_WORLD);
    if (dd.rank != 0) {
        fm::process_label() = "rank " + std::to_string(dd.rank);
        if (dd.saved_stderr >= 0) {
            ::dup2(dd.saved_stderr, STDERR_FILENO);
            ::close(dd.saved_stderr);
            dd.saved_stderr = -1;
        }
        load();
        fm::process_label().clear();
    }
    dd.ncx = gr.ncx;
    if (dd.ranks > 1 && gr.ncx < dd.ranks)
        refuse("FLUXMARE_3D: " + std::to_string(dd.ranks) + " ranks need at least as many cell columns along x; "
               "this grid has ncx = " + std::to_string(gr.ncx));
    if (dd.ranks > 1 && asked.faces) slabs_from_faces(asked.face_list);
    // from here on a refusal names the rank that meets it
    if (dd.ranks > 1) fm::process_label() = "rank " + std::to_string(dd.rank);
}

// ------------------------------------------------------------ records

// Words of a particle's whole persistent state (migration, gathering).
inline int state_words() {
    int n = 0;
    for_each_persistent_array([&](void*, size_t) { ++n; });
    return n;
}

inline void pack_state(std::vector<uint32_t>& b, int i) {
    b.push_back(static_cast<uint32_t>(i));
    for_each_persistent_array([&](void* a, size_t size) {
        uint32_t w;
        std::memcpy(&w, static_cast<char*>(a) + (i - 1) * size, sizeof w);
        b.push_back(w);
    });
}

// Unpacks n records; returns the particle numbers through f.
template <class F>
inline void unpack_states(const uint32_t* p, size_t words, F&& f) {
    const size_t rec = static_cast<size_t>(state_words()) + 1;
    for (size_t at = 0; at + rec <= words; at += rec) {
        const int i = static_cast<int>(p[at]);
        size_t k = at + 1;
        for_each_persistent_array([&](void* a, size_t size) {
            std::memcpy(static_cast<char*>(a) + (i - 1) * size, &p[k++], sizeof(uint32_t));
        });
        f(i);
    }
}

// What the sweep reads of a ghost.
template <class F>
inline void for_each_ghost_array(F&& f) {
    float* const reals[] = {pa.xp, pa.yp, pa.zp, pa.up, pa.vp, pa.wp, pa.rhop, pa.p, pa.pm, pa.cs};
    for (float* a : reals) f(a);
    if (viscosity_gradients) {
        float* const tau[] = {sw.tau_xx, sw.tau_xy, sw.tau_xz, sw.tau_yy, sw.tau_yz, sw.tau_zz};
        for (float* a : tau) f(a);
    }
}

inline int ghost_words() {
    int n = 1;
    for_each_ghost_array([&](float*) { ++n; });
    return n;
}

inline void pack_ghost(std::vector<uint32_t>& b, int i) {
    b.push_back(static_cast<uint32_t>(i));
    for_each_ghost_array([&](float* a) {
        uint32_t w;
        std::memcpy(&w, a + i, sizeof w);
        b.push_back(w);
    });
}

inline void unpack_ghosts(const std::vector<uint32_t>& b) {
    const size_t rec = static_cast<size_t>(ghost_words());
    for (size_t at = 0; at + rec <= b.size(); at += rec) {
        const int i = static_cast<int>(b[at]);
        size_t k = at + 1;
        for_each_ghost_array([&](float* a) { std::memcpy(a + i, &b[k++], sizeof(uint32_t)); });
        pa.iflag[i] = 1;
        dd.ghosts.push_back(i);
    }
}

// Sends `out` to rank `to` and receives from rank `from` into `in`
// (MPI_PROC_NULL: nothing).
inline void shift(const std::vector<uint32_t>& out, int to, std::vector<uint32_t>& in, int from) {
    CommClock c;
    int n_out = static_cast<int>(out.size()), n_in = 0;
    sendrecv(&n_out, 1, MPI_INT, to, 11, &n_in, 1, MPI_INT, from, 11, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    in.resize(static_cast<size_t>(n_in));
    sendrecv(out.data(), n_out, MPI_UINT32_T, to, 12, in.data(), n_in, MPI_UINT32_T, from, 12, MPI_COMM_WORLD,
                 MPI_STATUS_IGNORE);
}

// ------------------------------------------------------------ per stage

inline void release_ghosts() {
    if (dd.ranks == 1) return;
    for (int i : dd.ghosts) pa.iflag[i] = 0;
    dd.ghosts.clear();
}

// Owned particles of the border columns to the neighbours; theirs in.
inline void send_ghosts() {
    const int r = dd.rank;
    const int lo = dd.first_col[static_cast<size_t>(r)], hi = dd.last_col[static_cast<size_t>(r)];
    dd.out_left.clear();
    dd.out_right.clear();
    const int np = cp.np;
    for (int i = 1; i <= np; ++i) {
        if (!dd.own[i] || pa.iflag[i] == 0) continue;
        const int c = column_of(i);
        if (c <= lo && r > 0) pack_ghost(dd.out_left, i);
        if (c >= hi && r < dd.ranks - 1) pack_ghost(dd.out_right, i);
    }
    const int left = r > 0 ? r - 1 : MPI_PROC_NULL, right = r < dd.ranks - 1 ? r + 1 : MPI_PROC_NULL;
    shift(dd.out_right, right, dd.in_left, left);
    shift(dd.out_left, left, dd.in_right, right);
    unpack_ghosts(dd.in_left);
    unpack_ghosts(dd.in_right);
    const long long sent = static_cast<long long>(dd.out_left.size() + dd.out_right.size());
    dd.halo_particles += sent / ghost_words();
    dd.halo_bytes += sent * 4;
}

// Owned particles whose column is now another rank's go there with their
// whole persistent state.
inline void migrate() {
    const int R = dd.ranks, me = dd.rank;
    dd.mig_out.resize(static_cast<size_t>(R));
    for (auto& b : dd.mig_out) b.clear();
    const int np = cp.np;
    for (int i = 1; i <= np; ++i) {
        if (!dd.own[i]) continue;
        const int to = dd.col_owner[static_cast<size_t>(column_of(i))];
        if (to == me) continue;
        pack_state(dd.mig_out[static_cast<size_t>(to)], i);
        dd.own[i] = 0;
        pa.iflag[i] = 0;
    }
    dd.counts.assign(static_cast<size_t>(R), 0);
    dd.displs.assign(static_cast<size_t>(R), 0);
    size_t total = 0;
    for (int r = 0; r < R; ++r) {
        dd.counts[static_cast<size_t>(r)] = static_cast<int>(dd.mig_out[static_cast<size_t>(r)].size());
        dd.displs[static_cast<size_t>(r)] = static_cast<int>(total);
        total += dd.mig_out[static_cast<size_t>(r)].size();
    }
    dd.mig_flat.clear();
    for (auto& b : dd.mig_out) dd.mig_flat.insert(dd.mig_flat.end(), b.begin(), b.end());
    dd.rcounts.assign(static_cast<size_t>(R), 0);
    dd.rdispls.assign(static_cast<size_t>(R), 0);
    CommClock c;
    alltoall(dd.counts.data(), 1, MPI_INT, dd.rcounts.data(), 1, MPI_INT, MPI_COMM_WORLD);
    size_t in = 0;
    for (int r = 0; r < R; ++r) {
        dd.rdispls[static_cast<size_t>(r)] = static_cast<int>(in);
        in += static_cast<size_t>(dd.rcounts[static_cast<size_t>(r)]);
    }
    dd.mig_in.resize(in);
    alltoallv(dd.mig_flat.data(), dd.counts.data(), dd.displs.data(), MPI_UINT32_T, dd.mig_in.data(),
                  dd.rcounts.data(), dd.rdispls.data(), MPI_UINT32_T, MPI_COMM_WORLD);
    unpack_states(dd.mig_in.data(), dd.mig_in.size(), [](int i) {
        dd.own[i] = 1;
        if (i >= cp.nbfp1 && i <= cp.nb) ++dd.moving_migrated;
    });
    dd.migrate_bytes += static_cast<long long>(total) * 4;
}

// Before the lists of a stage: migration, then the ghosts.
inline void exchange() {
    if (dd.ranks == 1) return;
    release_ghosts();
    migrate();
    send_ghosts();
}

// After the ghosts' owners changed their state within a sweep (dynamic
// boundaries: the walls' first densities): the same ghosts again.
inline void refresh_ghosts() {
    if (dd.ranks == 1) return;
    release_ghosts();
    send_ghosts();
}

// List 1 of the fixed boundary particles present here (owned and ghosts).
inline void build_boundary_list() {
    send_ghosts();
    ini_divide_3D(1);
    divide_3D(1, cp.nbf, 1);
    keep_list_3D();
    release_ghosts();
}

// Particles per column of the owned (all: at the start) active particles,
// summed over the ranks.
inline std::vector<long long> column_weights(bool all_here) {
    std::vector<long long> w(static_cast<size_t>(dd.ncx) + 2, 0);
    for (int i = 1; i <= cp.np; ++i)
        if (pa.iflag[i] != 0 && (all_here || dd.own[i])) ++w[static_cast<size_t>(column_of(i))];
    if (!all_here) {
        CommClock c;
        allreduce(MPI_IN_PLACE, w.data(), static_cast<int>(w.size()), MPI_LONG_LONG, MPI_SUM, MPI_COMM_WORLD);
    }
    return w;
}

// Once the state of the run is loaded (every rank holds all of it): the
// slabs, the owned particles, list 1.
inline void decompose() {
    if (!dd.own) {
        static std::vector<unsigned char> own;
        own.assign(static_cast<size_t>(cp.np) + 2, 0);
        dd.own = own.data();
    }
    dd.ncx = gr.ncx;
    if (dd.ranks == 1) {
        std::fill(dd.own, dd.own + cp.np + 1, static_cast<unsigned char>(1));
        dd.decomposed = true;
        return;
    }
    if (asked.faces)
        slabs_from_faces(asked.face_list);
    else
        cut_slabs(column_weights(true));
    for (int i = 1; i <= cp.np; ++i) {
        dd.own[i] = dd.col_owner[static_cast<size_t>(column_of(i))] == dd.rank ? 1 : 0;
        if (!dd.own[i]) pa.iflag[i] = 0;
    }
    dd.ghosts.clear();
    build_boundary_list();
    dd.decomposed = true;
}

// Between steps: the slabs cut again when a rank holds more than the set
// share above the mean.
inline void rebalance_if_needed() {
    if (asked.faces) return;
    long long mine = 0;
    for (int i = 1; i <= cp.np; ++i) mine += dd.own[i] && pa.iflag[i] != 0;
    long long most = mine, all = mine;
    {
        CommClock c;
        allreduce(MPI_IN_PLACE, &most, 1, MPI_LONG_LONG, MPI_MAX, MPI_COMM_WORLD);
        allreduce(MPI_IN_PLACE, &all, 1, MPI_LONG_LONG, MPI_SUM, MPI_COMM_WORLD);
    }
    const double mean = static_cast<double>(all) / dd.ranks;
    if (static_cast<double>(most) <= mean * (1.0 + asked.rebalance)) return;
    const std::vector<int> before = dd.first_col;
    cut_slabs(column_weights(false));
    if (dd.first_col == before) return;
    ++dd.rebalances;
    release_ghosts();
    migrate();
    build_boundary_list();
}

inline void after_step(int itime) {
    ++dd.steps;
    long long mine = 0;
    for (int i = 1; i <= cp.np; ++i) mine += dd.own[i];
    dd.owned_sum += mine;
    if (dd.ranks == 1) return;
    if (itime % 50 == 0) rebalance_if_needed();
}

// ------------------------------------------------------------ reductions of the step

// The variable step's limits over all ranks: the largest acceleration
// (ties: the highest particle number) and speed of sound, the viscous rate.
inline void step_limits(float& fmax, int& imax, float& cs_max, float& visc) {
    if (dd.ranks == 1) return;
    struct {
        float f;
        int k;
    } in{fmax, -imax}, out{};
    CommClock c;
    // MAXLOC keeps the lowest second member among equal firsts: the highest number
    allreduce(&in, &out, 1, MPI_FLOAT_INT, MPI_MAXLOC, MPI_COMM_WORLD);
    fmax = out.f;
    imax = -out.k;
    float v[2] = {cs_max, visc};
    allreduce(MPI_IN_PLACE, v, 2, MPI_FLOAT, MPI_MAX, MPI_COMM_WORLD);
    cs_max = v[0];
    visc = v[1];
}

// n values of particle i (v, as this rank holds them) replaced by its
// owner's; unchanged when no rank owns it.
inline void values_of(int i, float* v, int n) {
    if (dd.ranks == 1) return;
    const bool mine = i >= 1 && i <= cp.np && dd.own[i];
    int who = mine ? dd.rank : -1;
    CommClock c;
    allreduce(MPI_IN_PLACE, &who, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    if (who >= 0) bcast(v, n, MPI_FLOAT, who, MPI_COMM_WORLD);
}

// A fault of the run found on some rank, on every rank: the lowest rank
// with the most urgent kind (1 first) tells it.
inline std::string agree_on_fault(const std::string& fault, int kind) {
    if (dd.ranks == 1) return fault;
    struct {
        int kind, rank;
    } in{fault.empty() ? 1 << 30 : kind, dd.rank}, out{};
    {
        CommClock c;
        allreduce(&in, &out, 1, MPI_2INT, MPI_MINLOC, MPI_COMM_WORLD);
    }
    if (out.kind == 1 << 30) return std::string();
    return text_from(out.rank, fault);
}

// ------------------------------------------------------------ gathering for output

// Rank 0 receives the whole persistent state of every particle.
inline void gather() {
    if (dd.ranks == 1) return;
    std::vector<uint32_t>& b = dd.mig_flat;
    b.clear();
    if (dd.rank != 0)
        for (int i = 1; i <= cp.np; ++i)
            if (dd.own[i]) pack_state(b, i);
    int n = static_cast<int>(b.size());
    CommClock c;
    dd.rcounts.assign(static_cast<size_t>(dd.ranks), 0);
    gather(&n, 1, MPI_INT, dd.rcounts.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
    size_t total = 0;
    dd.rdispls.assign(static_cast<size_t>(dd.ranks), 0);
    for (int r = 0; r < dd.ranks; ++r) {
        dd.rdispls[static_cast<size_t>(r)] = static_cast<int>(total);
        total += static_cast<size_t>(dd.rcounts[static_cast<size_t>(r)]);
    }
    if (dd.rank == 0) dd.mig_in.resize(total);
    gatherv(b.data(), n, MPI_UINT32_T, dd.mig_in.data(), dd.rcounts.data(), dd.rdispls.data(), MPI_UINT32_T, 0,
                MPI_COMM_WORLD);
    if (dd.rank == 0) unpack_states(dd.mig_in.data(), total, [](int) {});
}

// After rank 0 has written from the gathered state: the particles it does
// not own are absent again.
inline void gathered_done() {
    if (dd.ranks == 1 || dd.rank != 0) return;
    for (int i = 1; i <= cp.np; ++i)
        if (!dd.own[i]) pa.iflag[i] = 0;
}

// ------------------------------------------------------------ the end

inline void write_stats() {
    const double wall = MPI_Wtime() - dd.wall_begin;
    const double steps = dd.steps > 0 ? static_cast<double>(dd.steps) : 1.0;
    const bool cut = !dd.first_col.empty();
    double row[10] = {static_cast<double>(dd.steps),
                      dd.owned_sum / steps,
                      dd.halo_particles / steps,
                      dd.halo_bytes / steps,
                      dd.migrate_bytes / steps,
                      dd.comm_seconds,
                      wall,
                      cut ? static_cast<double>(dd.first_col[static_cast<size_t>(dd.rank)]) : 1.0,
                      cut ? static_cast<double>(dd.last_col[static_cast<size_t>(dd.rank)]) : static_cast<double>(gr.ncx),
                      static_cast<double>(dd.moving_migrated)};
    std::vector<double> all(static_cast<size_t>(10 * dd.ranks));
    gather(row, 10, MPI_DOUBLE, all.data(), 10, MPI_DOUBLE, 0, MPI_COMM_WORLD);
    if (dd.rank != 0) return;
    fm::OutputFile f("MPI_STATS");
    f.text("rank steps owned_mean halo_sent_particles_per_step halo_bytes_sent_per_step migrate_bytes_per_step "
           "comm_seconds wall_seconds first_column last_column moving_migrated\n");
    for (int r = 0; r < dd.ranks; ++r) {
        const double* v = all.data() + 10 * r;
        char line[256];
        std::snprintf(line, sizeof line, "%d %.0f %.1f %.1f %.1f %.1f %.4f %.4f %.0f %.0f %.0f\n", r, v[0], v[1], v[2],
                      v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
        f.text(line);
    }
    char line[64];
    std::snprintf(line, sizeof line, "# rebalances %d\n", dd.rebalances);
    f.text(line);
    f.close();
}

inline void finish() {
    if (asked.stats) write_stats();
    MPI_Finalize();
}

#endif

}  // namespace sol::par
