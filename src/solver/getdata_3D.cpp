// Case loading: INDAT, IPART, NORMALS.init and the files of the moving
// objects; capacity checks, derived constants, kernel tables and grid.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../common/fixedformat.h"
#include "../common/freeformat.h"
#include "../common/particle_record.h"
#include "../common/rounding.h"
#include "eos.h"
#include "grid_setup.h"
#include "kernel_tables.h"
#include "state.h"
#include "threads.h"
#include "units.h"

namespace sol {

namespace {

// A case file that is missing, a directory or empty is reported as such
// before anything is read from it.
void check_case_file(const char* name) {
    struct stat st;
    if (::stat(name, &st) != 0) {
        const int e = errno;
        fm::die(std::string(name) + ": line 1: cannot open the case file: " + std::strerror(e));
    }
    if (S_ISDIR(st.st_mode)) fm::die(std::string(name) + ": is a directory, expected a case file");
    if (S_ISREG(st.st_mode) && st.st_size == 0) fm::die(std::string(name) + ": the case file is empty");
}

struct CaseFile {
    std::ifstream in;
    fm::FreeReader rd;
    explicit CaseFile(const char* name) : in((check_case_file(name), name)), rd(in, name) {
        if (!in) {
            const int e = errno;
            fm::die(std::string(name) + ": line 1: cannot open the case file: " + std::strerror(e));
        }
    }
};

// Refuses a case whose option is not served by the unit the solver is
// linked with (a wrong kernel unit would give W = 0 everywhere).
void check_linked(const LinkedUnit& u, int value) {
    if (!u.accepts(value))
        fm::die("INDAT: " + std::string(u.option) + " = " + std::to_string(value) +
                " is not served by the linked unit " + u.unit +
                "; build the solver from this case's FLUXMARE.mak");
}

// After a capacity message: one line on standard error naming the option
// that lifts the capacity, then the end of the program.
[[noreturn]] void capacity_hint(const char* count, int n, int cap) {
    const std::string c = std::string(count) + " = " + std::to_string(n);
    if (capacity.lifted)
        fm::die("INDAT: line " + std::string(count[1] == 'p' ? "25" : "26") + ": " + c +
                " is more than the capacity of " + std::to_string(cap - 1) + " set by " + capacity.lifted_by +
                "; give a larger --max-particles N");
    fm::die("INDAT: line " + std::string(count[1] == 'p' ? "25" : "26") + ": " + c +
            " is beyond the default capacity (" + count + " < " + std::to_string(cap) +
            "); run FLUXMARE_3D --max-particles N (N >= np) or set max_particles = N in SETTINGS");
}

void read_indat() {
    CaseFile f("INDAT");
    fm::FreeReader& r = f.rd;
    r.read("i_kernel", cp.i_kernel);
    r.read("i_algorithm", cp.i_algorithm);
    r.read("i_shepard", cp.i_shepard);
    r.read("i_visc", cp.i_visc);
    r.read("i_BC_kind", cp.i_BC_kind);
    r.read("i_periodicOBs(1)", cp.i_periodicOBs[1]);
    r.read("i_periodicOBs(2)", cp.i_periodicOBs[2]);
    r.read("i_periodicOBs(3)", cp.i_periodicOBs[3]);
    r.read("lattice", cp.lattice);
    r.read("h_SWL", cp.h_SWL);
    r.read("B", cp.B);
    r.read("gamma", cp.gamma);
    r.read("coef", cp.coef);
    r.read("eps", cp.eps);
    r.read("rho0", cp.rho0);
    r.read("viscos_val", cp.viscos_val);
    r.read("visc_wall", cp.visc_wall);
    r.read("vlx", cp.vlx);
    r.read("vly", cp.vly);
    r.read("vlz", cp.vlz);
    r.read("dx", cp.dx);
    r.read("dy", cp.dy);
    r.read("dz", cp.dz);
    r.read("h", cp.h);
    r.read("np", cp.np);
    r.read("nb", cp.nb);
    r.read("nbf", cp.nbf);
    r.read("ivar_dt", cp.ivar_dt);
    r.read("dt", cp.dt);
    r.read("tmax", cp.tmax);
    r.read("out", cp.out);
    r.read("trec_ini", cp.trec_ini);
    r.read("dtrec_det", cp.dtrec_det);
    r.read("t_ini_det", cp.t_ini_det);
    r.read("t_end_det", cp.t_end_det);

    std::FILE* o = stdout;
    std::fputc('\n', o);
    fm::put_line(o, "Periodicity ");
    fm::put_line(o, "i_periodicOBs");
    fm::put_line(o, "X-Direction: ", cp.i_periodicOBs[1]);
    fm::put_line(o, "Y-Direction: ", cp.i_periodicOBs[2]);
    fm::put_line(o, "Z-Direction: ", cp.i_periodicOBs[3]);
    std::fputc('\n', o);

    if (cp.np >= capacity.npar) {
        fm::put_line(o, "Number of particles exceeds npar in common!");
        capacity_hint("np", cp.np, capacity.npar);
    }
    if (cp.nb >= capacity.nb_max) {
        fm::put_line(o, "Number of Boundary particles exceeds");
        fm::put_line(o, "nb_max in common!");
        capacity_hint("nb", cp.nb, capacity.nb_max);
    }
    // Counts the arrays cannot hold are refused as well.
    if (cp.np < 0) fm::die("INDAT: line 25: expected a particle count np >= 0, found " + std::to_string(cp.np));
    if (cp.nb < 0 || cp.nb > cp.np)
        fm::die("INDAT: line 26: expected a boundary count nb from 0 to np = " + std::to_string(cp.np) +
                ", found " + std::to_string(cp.nb));
    if (cp.nbf < 0 || cp.nbf > cp.nb)
        fm::die("INDAT: line 27: expected a fixed boundary count nbf from 0 to nb = " +
                std::to_string(cp.nb) + ", found " + std::to_string(cp.nbf));
    // Values outside their meaning, which no run could use.
    for (int k = 1; k <= 3; ++k)
        if (cp.i_periodicOBs[k] != 0 && cp.i_periodicOBs[k] != 1)
            fm::die("INDAT: line " + std::to_string(5 + k) + ": expected a periodicity flag i_periodicOBs(" +
                    std::to_string(k) + ") of 0 or 1, found " + std::to_string(cp.i_periodicOBs[k]));
    if (cp.ivar_dt != 0 && cp.ivar_dt != 1)
        fm::die("INDAT: line 28: expected a variable time step flag ivar_dt of 0 or 1, found " +
                std::to_string(cp.ivar_dt));
    const struct {
        int line;
        const char* what;
        float value;
    } positive[] = {{11, "an equation-of-state constant B > 0", cp.B},
                    {12, "an exponent gamma > 0", cp.gamma},
                    {15, "a reference density rho0 > 0", cp.rho0},
                    {24, "a smoothing length h > 0", cp.h},
                    {29, "a time step dt > 0", cp.dt}};
    for (const auto& v : positive)
        if (!(v.value > 0.0f) || !std::isfinite(v.value))
            fm::die("INDAT: line " + std::to_string(v.line) + ": expected " + v.what + ", found " +
                    fm::fmt_real(v.value));
    // The equation of state raises to the integer power nearest gamma.
    if (cp.gamma > 100.0f)
        fm::die("INDAT: line 12: expected an exponent gamma of at most 100, found " + fm::fmt_real(cp.gamma));

    size_tables_for_case(cp.np, cp.nb, cp.i_BC_kind);

    fm::put_line(o, "np, nb, nbf, ivar_dt, dt ", cp.np, cp.nb, cp.nbf, cp.ivar_dt, cp.dt);
    fm::put_line(o, "h = ", cp.h);
    fm::put_line(o, "(dx,dy,dz)=", cp.dx, cp.dy, cp.dz);
    fm::put_line(o, cp.B, cp.viscos_val, cp.gamma, cp.rho0);
    fm::put_line(o, "Still Water Depth h_SWL = ", cp.h_SWL);

    check_linked(linked_kernel, cp.i_kernel);
    check_linked(linked_viscosity, cp.i_visc);
    check_linked(linked_closing, cp.i_visc);
    check_linked(linked_boundary, cp.i_BC_kind);
    check_linked(linked_step, cp.i_algorithm);
}

// The whole lines of a case file, a block of about a megabyte at a time
// (line ends without their carriage return; the last line may lack its
// line end), the records of a block decoded from memory.
class LineBlocks {
public:
    explicit LineBlocks(std::istream& in) : in_(in) {
        data_.reserve(block + 4096);
        lines_.reserve(block / 64);
    }
    // The next block's lines; false when the file has no more.
    bool next() {
        lines_.clear();
        while (lines_.empty()) {
            if (kept_ > 0 && consumed_ > 0) std::memmove(&data_[0], data_.data() + consumed_, kept_);
            consumed_ = 0;
            if (at_end_) return false;
            data_.resize(kept_ + block);
            in_.read(&data_[kept_], static_cast<std::streamsize>(block));
            const std::size_t got = kept_ + static_cast<std::size_t>(in_.gcount());
            at_end_ = !in_;
            data_.resize(got);
            std::size_t b = 0;
            while (b < got) {
                const void* nl = std::memchr(data_.data() + b, '\n', got - b);
                if (nl == nullptr && !at_end_) break;
                const std::size_t e =
                    nl != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nl) - data_.data()) : got;
                std::size_t len = e - b;
                if (len > 0 && data_[b + len - 1] == '\r') --len;
                lines_.emplace_back(data_.data() + b, len);
                b = e + 1;
            }
            consumed_ = std::min(b, got);
            kept_ = got - consumed_;
            if (at_end_ && lines_.empty()) return false;
        }
        first_ += count_;
        count_ = static_cast<long long>(lines_.size());
        return true;
    }
    const std::vector<std::string_view>& lines() const { return lines_; }
    // Number in the file of the block's first line.
    long long first_line() const { return first_; }

private:
    static constexpr std::size_t block = std::size_t(1) << 20;
    std::istream& in_;
    std::string data_;
    std::vector<std::string_view> lines_;
    std::size_t kept_ = 0, consumed_ = 0;
    long long first_ = 1, count_ = 0;
    bool at_end_ = false;
};

// The lines of a case file on several threads. Each thread reads its share
// of the bytes (pread, a chunk at a time) and counts the line ends in it;
// then it takes the lines that begin after a line end of its share (the
// first share also the file's first line), numbered after the line ends of
// the shares before it. each(number, line) gets every line, without its
// line end and carriage return, as a serial reading would, and returns
// false for a line it cannot take. False when the file cannot be read
// this way, a line is longer than a chunk or `each` refused a line: the
// caller then reads the file as before, which names the fault. `lines`:
// the number of lines.
template <class F>
bool lines_on_threads(const char* name, long long& lines, F&& each) {
    constexpr long long chunk = 1 << 18;
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const long long size = st.st_size;
    // (every region of the run has the same threads: a region of fewer
    // leaves the runtime with more threads than processors, which then
    // sleep at every wait)
    const int nt = counting_threads();
    struct alignas(64) Part {
        long long ends = 0, first_end = -1, lines = 0;
        bool sound = true;
    };
    std::vector<Part> sh(static_cast<std::size_t>(nt));
    const std::unique_ptr<char[]> bufs(new char[static_cast<std::size_t>(nt * chunk)]);
#pragma omp parallel num_threads(nt)
    {
        const int t = thread_number(), n = region_threads();
        Part& me = sh[static_cast<std::size_t>(t)];
        char* const buf = bufs.get() + t * chunk;
        const long long a = size * t / n, b = size * (t + 1) / n;
        // at buf: the bytes [at, at + got) of the file
        long long at = 0, got = 0;
        auto fill = [&](long long from, long long upto) {
            at = from;
            got = 0;
            const long long want = std::min(chunk, upto - from);
            while (got < want) {
                const ssize_t r = ::pread(fd, buf + got, static_cast<std::size_t>(want - got), at + got);
                if (r <= 0) return false;
                got += r;
            }
            return true;
        };
        for (long long p = a; me.sound && p < b; p += got) {
            if (!fill(p, b)) {
                me.sound = false;
                break;
            }
            for (const char* c = buf; (c = static_cast<const char*>(std::memchr(c, '\n', buf + got - c))) != nullptr;
                 ++c) {
                if (me.ends++ == 0) me.first_end = at + (c - buf);
            }
        }
#pragma omp barrier
        long long number = 1;
        for (int u = 0; u < t; ++u) number += sh[static_cast<std::size_t>(u)].ends;
        if (t > 0) ++number;
        // lines beginning at p, while the line end before p is in [a, b)
        long long p = t == 0 ? 0 : me.first_end >= 0 ? me.first_end + 1 : size;
        got = 0;
        while (me.sound && p < size && p - 1 < b) {
            if (p < at || p >= at + got) me.sound = fill(p, size);
            const char* nl = nullptr;
            while (me.sound) {
                nl = static_cast<const char*>(std::memchr(buf + (p - at), '\n', static_cast<std::size_t>(at + got - p)));
                if (nl != nullptr || at + got == size) break;
                // the line goes on past the chunk: read again from its start
                me.sound = p > at && fill(p, size);
            }
            if (!me.sound) break;
            const long long e = nl != nullptr ? at + (nl - buf) : size;
            std::size_t len = static_cast<std::size_t>(e - p);
            const char* const l = buf + (p - at);
            if (len > 0 && l[len - 1] == '\r') --len;
            me.sound = each(number, std::string_view(l, len));
            ++number;
            ++me.lines;
            p = e + 1;
        }
    }
    ::close(fd);
    lines = 0;
    for (const Part& x : sh) {
        if (!x.sound) return false;
        lines += x.lines;
    }
    return true;
}

// Particle i's fields from its decoded IPART record.
void store_ipart_record(int i, const float* v, bool verlet) {
    pa.xp[i] = v[0];
    pa.yp[i] = v[1];
    pa.zp[i] = v[2];
    pa.up[i] = v[3];
    pa.vp[i] = v[4];
    pa.wp[i] = v[5];
    pa.rhop[i] = v[6];
    pa.p[i] = v[7];
    pa.pm[i] = v[8];
    pa.vort_x[i] = v[9];
    pa.vort_y[i] = v[10];
    pa.vort_z[i] = v[11];
    if (verlet) save_start_state(i);
    pa.iflag[i] = 1;
}

// IPART on all threads; false (and the tables partly written) when the
// file is not a sound record of every particle, each on its own line.
bool read_ipart_on_threads() {
    const int np = cp.np;
    const bool verlet = cp.i_algorithm == 2;
    long long lines = 0;
    const bool sound = lines_on_threads("IPART", lines, [&](long long number, std::string_view line) {
        if (number > np) return line.find_first_not_of(" \t") == std::string_view::npos;
        float v[fm::record_fields];
        if (fm::decode_record(line, v).kind != fm::RecordStatus::ok) return false;
        store_ipart_record(static_cast<int>(number), v, verlet);
        return true;
    });
    return sound && lines >= np;
}

// IPART, a block of lines at a time; the first faulty line is reported, as
// it would be reading line after line.
void read_ipart() {
    CaseFile f("IPART");
    const int np = cp.np;
    const bool verlet = cp.i_algorithm == 2;
    {
        // the tables the records fill, before they are written (on this
        // thread: the others would only wait, spinning, through the reading)
        PagesAhead ahead;
        for (float* a : {pa.xp, pa.yp, pa.zp, pa.up, pa.vp, pa.wp, pa.rhop, pa.p, pa.pm, pa.vort_x, pa.vort_y, pa.vort_z})
            ahead.rows(a, 1, np + 1LL);
        ahead.rows(pa.iflag, 1, np + 1LL);
        if (verlet)
            for (float* a : {pa.xo, pa.yo, pa.zo, pa.uo, pa.vo, pa.wo, pa.rhoo, pa.TEo}) ahead.rows(a, 1, np + 1LL);
        ahead.take(1);
    }
    if (read_ipart_on_threads()) return;
    LineBlocks blocks(f.in);
    std::vector<fm::RecordStatus> status;
    long long lines = 0;
    while (blocks.next()) {
        const std::vector<std::string_view>& line = blocks.lines();
        const long long first = blocks.first_line();  // line and particle of line[0]
        const int n = static_cast<int>(line.size());
        const int records = static_cast<int>(std::max<long long>(0, std::min<long long>(n, np - first + 1)));
        status.assign(static_cast<std::size_t>(records), fm::RecordStatus{});
        // (on one thread: decoding runs at about the speed of the reading, and
        // threads waiting through every block's read slowed it several times)
        for (int k = 0; k < records; ++k) {
            float v[fm::record_fields];
            status[k] = fm::decode_record(line[k], v);
            if (status[k].kind != fm::RecordStatus::ok) continue;
            store_ipart_record(static_cast<int>(first) + k, v, verlet);
        }
        for (int k = 0; k < records; ++k)
            if (status[k].kind != fm::RecordStatus::ok)
                fm::die("IPART: line " + std::to_string(first + k) + ": " + fm::record_error(status[k], line[k]));
        // Records beyond np would be a case whose counts disagree with its
        // particles (blank lines at the end are harmless).
        for (int k = records; k < n; ++k)
            if (line[k].find_first_not_of(" \t") != std::string_view::npos)
                fm::die("IPART: line " + std::to_string(first + k) + ": expected the end of the file after the np = " +
                        std::to_string(np) + " particles of INDAT, found another record");
        lines = first + n - 1;
    }
    if (lines < np)
        fm::die("IPART: line " + std::to_string(lines + 1) + ": expected the record of particle " +
                std::to_string(lines + 1) + " of " + std::to_string(np) + ", found end of file");
}

// NORMALS.init in free format, a record of 18 values (9 reals, 6 integers,
// 3 reals) over as many lines as it takes. Undefined normals are written as
// NaN, which is read back as such.
void read_normals_line_by_line() {
    CaseFile f("NORMALS.init");
    static const char* const what =
        "xn yn zn xt1 yt1 zt1 xt2 yt2 zt2, iBP_Pointer_Info(1..6), xb0 yb0 zb0";
    std::string line, tok[18];
    for (int i = 1; i <= cp.nb; ++i) {
        int n = 0;
        while (n < 18) {
            if (!f.rd.next_line(line))
                fm::die("NORMALS.init: line " + std::to_string(f.rd.line_no() + 1) +
                        ": expected " + what + " of boundary particle " + std::to_string(i) +
                        ", found end of file");
            size_t pos = 0;
            while (n < 18) {
                while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == ','))
                    ++pos;
                if (pos >= line.size()) break;
                size_t b = pos;
                while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != ',')
                    ++pos;
                tok[n++].assign(line, b, pos - b);
            }
        }
        float* reals[12] = {&bg.xn[i],  &bg.yn[i],  &bg.zn[i],  &bg.xt1[i], &bg.yt1[i], &bg.zt1[i],
                            &bg.xt2[i], &bg.yt2[i], &bg.zt2[i], &bg.xb0[i], &bg.yb0[i], &bg.zb0[i]};
        for (int t = 0; t < 18; ++t) {
            const char* expected = "an integer";
            if (t >= 9 && t < 15) {
                if (fm::parse_int(tok[t], bg.iBP_Pointer_Info[i][t - 8])) continue;
            } else {
                float* dst = reals[t < 9 ? t : t - 6];
                const fm::FieldRead got =
                    tok[t].size() < 60 ? fm::read_field(tok[t].data(), static_cast<int>(tok[t].size()), *dst)
                                       : fm::FieldRead::not_real;
                if (got == fm::FieldRead::real) continue;
                expected = fm::field_expected(got);
            }
            f.rd.fail(std::string("expected ") + expected + " as value " + std::to_string(t + 1) + " of 18 (" +
                      what + ") of boundary particle " + std::to_string(i) + ", found " + fm::quote(tok[t]));
        }
        for (int k = 3; k <= 6; ++k) {
            int c = bg.iBP_Pointer_Info[i][k];
            if (c < 1 || c > cp.np)
                f.rd.fail("expected neighbour numbers from 1 to np = " + std::to_string(cp.np) +
                          " in columns 3-6 of boundary particle " + std::to_string(i) + ", found " +
                          std::to_string(c));
        }
    }
}

// Record i of NORMALS.init from one line of at least 18 values (the rest of
// the line ignored, as the reader above does); false when the line does not
// hold a whole sound record.
bool normals_line(std::string_view line, int i) {
    std::string_view tok[18];
    int n = 0;
    std::size_t pos = 0;
    while (n < 18) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == ',')) ++pos;
        if (pos >= line.size()) return false;
        const std::size_t b = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != ',') ++pos;
        tok[n++] = line.substr(b, pos - b);
    }
    float* reals[12] = {&bg.xn[i],  &bg.yn[i],  &bg.zn[i],  &bg.xt1[i], &bg.yt1[i], &bg.zt1[i],
                        &bg.xt2[i], &bg.yt2[i], &bg.zt2[i], &bg.xb0[i], &bg.yb0[i], &bg.zb0[i]};
    for (int t = 0; t < 18; ++t) {
        const std::string_view w = tok[t];
        if (t >= 9 && t < 15) {
            // up to 9 digits directly, anything else as parse_int reads it
            int& to = bg.iBP_Pointer_Info[i][t - 8];
            const bool neg = w[0] == '-', sign = neg || w[0] == '+';
            const std::size_t nd = w.size() - (sign ? 1 : 0);
            int x = 0;
            bool digits = nd > 0 && nd <= 9;
            for (std::size_t k = sign ? 1 : 0; digits && k < w.size(); ++k) {
                const unsigned d = static_cast<unsigned>(w[k] - '0');
                digits = d < 10;
                x = x * 10 + static_cast<int>(d);
            }
            if (digits) to = neg ? -x : x;
            else if (!fm::parse_int(w, to)) return false;
        } else if ((w.size() == 14 && fm::decode_fixed_form(w.data(), false, *reals[t < 9 ? t : t - 6])) ||
                   (w.size() == 15 && w[0] == '-' && fm::decode_fixed_form(w.data() + 1, true, *reals[t < 9 ? t : t - 6]))) {
            continue;
        } else if (tok[t].size() >= 60 ||
                   fm::read_field(tok[t].data(), static_cast<int>(tok[t].size()), *reals[t < 9 ? t : t - 6]) !=
                       fm::FieldRead::real) {
            return false;
        }
    }
    for (int k = 3; k <= 6; ++k)
        if (bg.iBP_Pointer_Info[i][k] < 1 || bg.iBP_Pointer_Info[i][k] > cp.np) return false;
    return true;
}

// A record a line, as the generator writes them: the lines decoded a block
// at a time. Any other layout or any fault: the file read again line after
// line, which names the fault.
void read_normals() {
    check_case_file("NORMALS.init");
    const int nb = cp.nb;
    long long lines = 0;
    const bool sound = lines_on_threads("NORMALS.init", lines, [&](long long number, std::string_view line) {
        return number > nb || normals_line(line, static_cast<int>(number));
    });
    if (sound && lines >= nb) return;
    read_normals_line_by_line();
}

// A range first..last of particles, empty when last < first, must lie in
// 1..nb (moving boundary particles).
void check_range(fm::FreeReader& r, const char* what, int first, int last) {
    if (last >= first && (first < 1 || last > cp.nb))
        r.fail(std::string("expected ") + what + " within the boundary particles 1 to nb = " +
               std::to_string(cp.nb) + ", found " + std::to_string(first) + " to " +
               std::to_string(last));
}

void read_gate() {
    CaseFile f("gate");
    f.rd.read("i_gate", mo.i_gate);
    if (mo.i_gate == 1) {
        f.rd.read("gate_start", mo.gate_start);
        f.rd.read("gate_end", mo.gate_end);
        check_range(f.rd, "the gate particles gate_start, gate_end", mo.gate_start, mo.gate_end);
        f.rd.read("Vx Vy Vz", mo.Vx, mo.Vy, mo.Vz);
        f.rd.read("tgate", mo.tgate);
    } else {
        mo.gate_start = 1;
        mo.gate_end = 0;
    }
}

void read_wavemaker() {
    CaseFile f("wavemaker");
    fm::FreeReader& r = f.rd;
    r.read("iopt_wavemaker", mo.iopt_wavemaker);
    if (mo.iopt_wavemaker == 1) {
        float half_stroke;
        r.read("i_paddleType", mo.i_paddleType);
        r.read("paddle_start", mo.paddle_start);
        r.read("paddle_end", mo.paddle_end);
        check_range(r, "the paddle particles paddle_start, paddle_end", mo.paddle_start, mo.paddle_end);
        r.read("X_PaddleCentre", mo.X_PaddleCentre);
        r.read("half_stroke", half_stroke);
        r.read("paddle_SWL", mo.paddle_SWL);
        r.read("flap_length", mo.flap_length);
        r.read("stroke", mo.stroke);
        r.read("twavemaker", mo.twavemaker);
        r.read("nfreq", mo.nfreq);
        if (mo.nfreq < 0 || mo.nfreq > nfreq_cap - 1)
            r.fail("expected a number of wave components nfreq from 0 to " +
                   std::to_string(nfreq_cap - 1) + ", found " + std::to_string(mo.nfreq));
        for (int k = 1; k <= mo.nfreq; ++k) {
            std::string n = "(" + std::to_string(k) + ")";
            r.read("Amplitude" + n, mo.Amplitude[k]);
            r.read("Period" + n, mo.Period[k]);
            if (mo.Period[k] == 0.0f) r.fail("expected a non-zero wave period Period" + n + ", found 0");
            r.read("Phase" + n, mo.Phase[k]);
            r.read("twinitial" + n, mo.twinitial[k]);
        }
        const int nf = mo.nfreq;
        mo.Amplitude[0] = 0.0f;
        mo.Period[0] = 1000.0f * cp.tmax;
        mo.Phase[0] = 0.0f;
        mo.twinitial[0] = mo.twavemaker;
        mo.Amplitude[nf + 1] = mo.Amplitude[nf];
        mo.Period[nf + 1] = mo.Period[nf];
        mo.Phase[nf + 1] = 0.0f;
        mo.twinitial[nf + 1] = 100.0f * cp.tmax;
        mo.kfreq = 0;
        mo.kfreq_next = 1;
        for (int i = 1; i <= cp.nb; ++i) mo.xp0[i] = pa.xp[i];
    } else {
        mo.paddle_start = 1;
        mo.paddle_end = 0;
    }
}

void read_wedge_history() {
    CaseFile f("Benchmark_4_run30.txt");
    f.rd.read("i_RBend", mo.i_RBend);
    if (mo.i_RBend > nrb_cap)
        f.rd.fail("expected at most " + std::to_string(nrb_cap) +
                  " time measurements i_RBend, found " + std::to_string(mo.i_RBend));
    fm::put_line(stdout, "Number of time measurements, i_RBend ", mo.i_RBend);
    for (int k = 1; k <= mo.i_RBend; ++k) {
        f.rd.read("t_RB z_RB of measurement " + std::to_string(k), mo.t_RB[k], mo.z_RB[k]);
        mo.z_RB[k] = mo.z_RB[k] * 0.01f;
    }
}

void read_landslide() {
    CaseFile f("Tsunami_Landslide.txt");
    f.rd.read("i_wedge", mo.i_wedge);
    if (mo.i_wedge == 1) {
        f.rd.read("bslope", mo.bslope);
        fm::put_line(stdout, "-- Opening Valmerin Wedge Input Files --");
        std::fputc('\n', stdout);
        read_wedge_history();
        for (int i = cp.nbfp1; i <= cp.nb; ++i) {
            mo.x_wedge0[i - cp.nbf] = pa.xp[i];
            mo.y_wedge0[i - cp.nbf] = pa.yp[i];
            mo.z_wedge0[i - cp.nbf] = pa.zp[i];
        }
        fm::put_line(stdout, "Wedge info loaded");
        std::fputc('\n', stdout);
    }
}

}  // namespace

void getdata_3D() {
    std::FILE* o = stdout;
    read_indat();

    cp.nbfp1 = cp.nbf + 1;
    cp.nbp1 = cp.nb + 1;
    cp.cs0 = std::sqrt(cp.gamma * cp.B / cp.rho0);
    cp.i_gamma = fm::nint(cp.gamma);
    fm::put_line(o, "Integer gamma, i_gamma = nint(gamma) = ", cp.i_gamma);

    if (cp.lattice == 1) cp.vnorm_mass = 1.0f;
    else if (cp.lattice == 2) cp.vnorm_mass = 0.5f;
    fm::put_line(o, "lattice    ", cp.lattice);
    fm::put_line(o, "vnorm_mass ", cp.vnorm_mass);

    if (cp.i_BC_kind == 1) {
        float q = cp.coef / 10.0f;
        cp.cbc1 = 1.0f / q;
        cp.cbc2 = 1.0f / (q * q);
    } else {
        cp.cbc1 = 0.0f;
        cp.cbc2 = 0.0f;
    }
    for (int i = 1; i <= cp.np; ++i) pa.TEp[i] = 0.0f;

    read_ipart();

    if (cp.i_BC_kind == 1) {
        read_normals();
        cp.nstart = cp.nbp1;
        updateNormals_3D(1, cp.nb);
        // Boundary particles laid without neighbours (interior walls,
        // obstacles, gates) get no normal and repel no fluid.
        int undefined = 0;
        for (int i = 1; i <= cp.nb; ++i)
            if (std::isnan(bg.xn[i]) || std::isnan(bg.yn[i]) || std::isnan(bg.zn[i])) ++undefined;
        fm::put_line(o, "Boundary particles with undefined normals (no repulsive force): ", undefined);
    } else {
        cp.nstart = 1;
    }

    read_gate();
    read_wavemaker();
    read_landslide();

    cp.iopt_movingObject = (mo.i_wedge == 1 || mo.i_gate == 1 || mo.iopt_wavemaker == 1) ? 1 : 0;
    std::fputc('\n', o);
    fm::put_line(o, "Moving Objects: iopt_movingObject ", cp.iopt_movingObject);
    std::fputc('\n', o);

    cp.dp_SPS = std::sqrt(cp.dx * cp.dx + cp.dy * cp.dy + cp.dz * cp.dz) / 3.0f;
    cp.c23 = 2.0f / 3.0f;
    cp.CI_dp2 = 0.0044f * cp.dp_SPS * cp.dp_SPS;
    cp.Cs_dp2 = (0.12f * cp.dp_SPS) * (0.12f * cp.dp_SPS);
    fm::put_line(o, " All ", cp.np, " initial points read successfully");

    kernel_tables_3D();

    cp.eta = 0.1f * cp.h;
    cp.eta2 = cp.eta * cp.eta;

    grid_setup_3D();
    size_cell_tables_for_grid(gr.nct);
    if (capacity.lifted) {
        // The memory of every table, once the case has sized them.
        const double bytes = static_cast<double>(table_bytes());
        char line[160];
        std::snprintf(line, sizeof line, " Tables sized from the case: %.1f MB, %.0f bytes per particle",
                      bytes / 1048576.0, cp.np > 0 ? bytes / cp.np : 0.0);
        fm::put_line(o, line);
    }
}

}  // namespace sol
