/*
 * Turns the files of a case directory into memory: parameters, lists of snapshots, and the
 * particles themselves. The particle counts come from outside the snapshot files, from INDAT for
 * IPART and from the history records for the others, and read_snapshot takes exactly that many
 * lines. A caller reads a snapshot, derives a container from its boundary particles, then
 * classifies it; classification comes after reading, because each read resets the kinds to fluid.
 * The numbering carries meaning: fixed boundary particles first, then moving ones, then fluid.
 * Unreadable or malformed input ends the program through fail_file.
 */
#include "run_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "../common/freeformat.h"
#include "../common/particle_record.h"

namespace post {

namespace {

[[noreturn]] void fail_file(const std::string& file, const std::string& what) { fm::die("FLUXMAREpost: " + file + ": " + what); }

}  // namespace

// INDAT is read strictly in order, and the names passed to read do not reorder anything here.
// Values that are not needed still have to be read, into ii and x, or all later ones would shift.
CaseInfo read_indat(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail_file(path, "cannot open the case parameters (run FLUXMAREpost in a case directory)");
    fm::FreeReader r(in, path);
    CaseInfo c;
    int ii;
    float x;
    int per[3];
    r.read("i_kernel", ii);
    r.read("i_algorithm", ii);
    r.read("i_shepard", ii);
    r.read("i_visc", ii);
    r.read("i_BC_kind", c.i_BC_kind);
    r.read("i_periodicOBs X", per[0]);
    r.read("i_periodicOBs Y", per[1]);
    r.read("i_periodicOBs Z", per[2]);
    r.read("lattice", ii);
    const char* reals1[] = {"h_SWL", "B", "gamma", "coef", "eps", "rho0", "viscos_val", "visc_wall", "vlx", "vly", "vlz"};
    for (const char* n : reals1) r.read(n, x);
    r.read("dx", c.dx);
    r.read("dy", c.dy);
    r.read("dz", c.dz);
    r.read("h", c.h);
    r.read("np", c.np);
    r.read("nb", c.nb);
    r.read("nbf", c.nbf);
    r.read("ivar_dt", ii);
    r.read("dt", x);
    r.read("tmax", c.tmax);
    // Only the value 1 counts as periodic in y; classify then drops its y limits.
    c.periodic_y = per[1] == 1;
    return c;
}

std::string snapshot_name(const std::string& prefix, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d", n);
    return prefix + buf;
}

namespace {

// A history that cannot be opened gives an empty list, not an error. The file names stay empty
// here, for the callers to fill in.
std::vector<SnapshotRef> read_history(const std::string& history) {
    std::vector<SnapshotRef> v;
    std::ifstream in(history);
    if (!in) return v;
    std::string line;
    int n = 0;
    // One record per line: itime time np nb nbf h.
    while (std::getline(in, line)) {
        // Blank lines count for the messages but make no record.
        ++n;
        std::vector<std::string> tok;
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
            size_t b = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            if (i > b) tok.push_back(line.substr(b, i - b));
        }
        if (tok.empty()) continue;
        SnapshotRef s;
        double t = 0, h = 0;
        const bool ok = tok.size() == 6 && fm::parse_int(tok[0], s.itime) && fm::parse_real(tok[1], t) &&
                        fm::parse_int(tok[2], s.np) && fm::parse_int(tok[3], s.nb) &&
                        fm::parse_int(tok[4], s.nbf) && fm::parse_real(tok[5], h);
        if (!ok)
            fail_file(history, "line " + std::to_string(n) +
                                   ": expected a snapshot record \"itime time np nb nbf h\", found \"" + line +
                                   "\"");
        s.time = static_cast<float>(t);
        s.h = static_cast<float>(h);
        v.push_back(s);
    }
    // getline stops the loop in the same way at the end of the file and on a read error; bad()
    // tells them apart.
    if (in.bad()) fail_file(history, "cannot read the snapshot history");
    return v;
}

}  // namespace

std::vector<SnapshotRef> list_series(const std::string& prefix, const std::string& history) {
    std::vector<SnapshotRef> recs = read_history(history), out;
    for (size_t k = 0; k < recs.size(); ++k) {
        // The name comes from the position in the history, before missing files are dropped, so
        // the numbers never shift: if PART_0002 is missing, the list holds PART_0001 and
        // PART_0003.
        recs[k].file = snapshot_name(prefix, static_cast<int>(k) + 1);
        if (!std::filesystem::exists(recs[k].file)) {
            std::fprintf(stderr, "FLUXMAREpost: %s: line %zu lists %s, which is missing; left out\n",
                         history.c_str(), k + 1, recs[k].file.c_str());
            continue;
        }
        out.push_back(recs[k]);
    }
    return out;
}

// Only the last ESCAL record is used, as there is a single EPART. The list is empty or has one
// entry.
std::vector<SnapshotRef> list_final() {
    std::vector<SnapshotRef> recs = read_history("ESCAL"), out;
    if (recs.empty()) return out;
    recs.back().file = "EPART";
    if (std::filesystem::exists("EPART")) out.push_back(recs.back());
    return out;
}

// The view points into this snapshot's vectors and owns nothing; reading another snapshot into the
// same object can leave it dangling.
fm::ParticleView Snapshot::view() const {
    fm::ParticleView v;
    v.n = np;
    v.x = f[0].data();
    v.y = f[1].data();
    v.z = f[2].data();
    v.u = f[3].data();
    v.v = f[4].data();
    v.w = f[5].data();
    v.rho = f[6].data();
    v.p = f[7].data();
    v.m = f[8].data();
    v.ox = f[9].data();
    v.oy = f[10].data();
    v.oz = f[11].data();
    v.kind = kind.data();
    return v;
}

// The whole file is loaded into buf, whose capacity survives clear(), and is then decoded line by
// line. Lines beyond the first np are ignored.
void read_snapshot(const std::string& file, int np, int nb, int nbf, Snapshot& s, std::vector<char>& buf) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) fail_file(file, std::string("cannot open the snapshot: ") + std::strerror(errno));
    buf.clear();
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) buf.insert(buf.end(), chunk, chunk + got);
    const bool bad = std::ferror(f);
    std::fclose(f);
    if (bad) fail_file(file, "cannot read the snapshot");
    // Must come before the resizes, where a negative count cast to size_t would become a huge
    // size.
    if (np < 0) fail_file(file, "negative particle count");
    s.np = np;
    s.nb = nb;
    s.nbf = nbf;
    for (auto& a : s.f) a.resize(static_cast<size_t>(np));
    s.kind.assign(static_cast<size_t>(np), fm::fluid);
    const char* p = buf.data();
    const char* end = p + buf.size();
    float v[12];
    for (int i = 0; i < np; ++i) {
        if (p >= end)
            fail_file(file, "line " + std::to_string(i + 1) + ": expected " + std::to_string(np) +
                                " particle records, found " + std::to_string(i));
        // The last record may lack its newline; the line then runs to the end of the buffer.
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* le = nl ? nl : end;
        std::string_view line(p, static_cast<size_t>(le - p));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const fm::RecordStatus st = fm::decode_record(line, v);
        if (st.kind != fm::RecordStatus::ok)
            fail_file(file, "line " + std::to_string(i + 1) + ": " + fm::record_error(st, line));
        for (int c = 0; c < 12; ++c) s.f[c][static_cast<size_t>(i)] = v[c];
        p = nl ? nl + 1 : end;
    }
}

// Only the first nb particles count, capped at np to stay inside the arrays. Without any, known
// stays false and classify skips the box test. There is no upper z limit: the box is open at the
// top.
Container container_of(const Snapshot& s, bool periodic_y) {
    Container c;
    c.periodic_y = periodic_y;
    const int nb = s.nb < s.np ? s.nb : s.np;
    if (nb < 1) return c;
    c.known = true;
    c.xmin = c.xmax = s.f[0][0];
    c.ymin = c.ymax = s.f[1][0];
    c.zmin = s.f[2][0];
    for (int i = 1; i < nb; ++i) {
        const float x = s.f[0][static_cast<size_t>(i)], y = s.f[1][static_cast<size_t>(i)],
                    z = s.f[2][static_cast<size_t>(i)];
        if (x > c.xmax) c.xmax = x;
        if (x < c.xmin) c.xmin = x;
        if (y > c.ymax) c.ymax = y;
        if (y < c.ymin) c.ymin = y;
        if (z < c.zmin) c.zmin = z;
    }
    return c;
}

// With nbf = 100 and nb = 120, particles 0 to 99 are fixed, 100 to 119 moving, and those from 120
// on are judged as fluid.
void classify(Snapshot& s, const Container& c, bool after_first_step) {
    for (int i = 0; i < s.np; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (i < s.nbf) {
            s.kind[k] = fm::fixed_boundary;
            continue;
        }
        if (i < s.nb) {
            s.kind[k] = fm::moving_boundary;
            continue;
        }
        const float x = s.f[0][k], y = s.f[1][k], z = s.f[2][k];
        bool out = false;
        if (c.known) {
            // The comparisons are strict, so a particle exactly on a limit stays in.
            out = z < c.zmin || x > c.xmax || x < c.xmin;
            if (!c.periodic_y && (y > c.ymax || y < c.ymin)) out = true;
        }
        // All three components must be exactly zero; water that is merely slow stays fluid.
        if (after_first_step && s.f[3][k] == 0.0f && s.f[4][k] == 0.0f && s.f[5][k] == 0.0f) out = true;
        s.kind[k] = out ? fm::taken_out : fm::fluid;
    }
}

}  // namespace post
