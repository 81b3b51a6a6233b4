// Helpers shared by the domain builders and the builders of interior and
// driven objects.
#pragma once

#include <stdio.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <type_traits>

#include "../common/freeformat.h"
#include "../common/output_file.h"
#include "../common/rounding.h"
#include "dialogue.h"
#include "gen_state.h"

namespace gen {

// Auxiliary files (obstacle, wavemaker, gate, Tsunami_Landslide.txt,
// Benchmark_4_initialPositions.dat): the domain builder opens each, the
// object builders append to it. They are composed in memory and written
// with the case files once every answer has been checked
// (write_auxiliary_files), so a dialogue that is refused writes none.
struct PendingFile {
    std::string name;
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* stream = nullptr;  // open while the builders write
};

// In the order opened; never destroyed, so that a stream still open when
// the program ends writes into live memory.
inline std::vector<PendingFile*>& pending_files() {
    static auto* v = new std::vector<PendingFile*>;
    return *v;
}

// Forgets every pending file (a new dialogue, or a refused one).
inline void discard_pending_files() {
    for (PendingFile* p : pending_files()) {
        if (p->stream) std::fclose(p->stream);
        std::free(p->data);
        delete p;
    }
    pending_files().clear();
}

inline std::FILE* open_aux(const char* name) {
    auto& v = pending_files();
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i]->name == name) {  // opened again: begun anew, as "w" would
            if (v[i]->stream) std::fclose(v[i]->stream);
            std::free(v[i]->data);
            delete v[i];
            v.erase(v.begin() + static_cast<long>(i));
            break;
        }
    auto* p = new PendingFile;
    p->name = name;
    p->stream = ::open_memstream(&p->data, &p->size);
    if (!p->stream) {
        delete p;
        fm::die(std::string("FLUXMAREgen_3D: ") + name + ": cannot compose the file in memory");
    }
    v.push_back(p);
    return p->stream;
}

inline void close_aux(std::FILE*& f, const char* name) {
    if (!f) return;
    for (PendingFile* p : pending_files())
        if (p->stream == f) {
            const bool ok = !std::ferror(f);
            std::fclose(f);
            p->stream = nullptr;
            f = nullptr;
            if (!ok || !p->data) fm::die(std::string("FLUXMAREgen_3D: ") + name + ": cannot compose the file in memory");
            return;
        }
    fm::close_file(f, name, false);  // a stream a test opened itself
}

// A whole auxiliary file at once.
inline void pending_text(const char* name, const std::string& text) {
    std::FILE* f = open_aux(name);
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), f);
    close_aux(f, name);
}

// Writes the pending files (their streams closed) under their names.
inline void write_auxiliary_files() {
    for (PendingFile* p : pending_files()) {
        if (p->stream) fm::die("FLUXMAREgen_3D: the file \"" + p->name + "\" was not finished");
        creating_file(p->name);
        fm::OutputFile f(p->name, fm::OutputFile::Mode::staged);
        if (p->size) f.write(p->data, p->size);
        f.close();
    }
    discard_pending_files();
}

// The auxiliary file an object appends its block to; the domain builder
// opens it before the object is asked for.
inline std::FILE* object_file(std::FILE* f, const char* name) {
    if (!f) fm::die(std::string("FLUXMAREgen_3D: the file \"") + name + "\" is not open");
    return f;
}

// Largest lattice index an answer may give: sums and differences of two
// indices then stay within the integer range.
constexpr double max_lattice_index = 1.0e9;

// Lattice index of a quotient: nearest integer (halves away from zero), or
// truncation toward zero. A quotient that is not a number or lies beyond
// max_lattice_index (a zero spacing, an extent too large) ends the program
// naming the object and the question whose answer gave it.
inline int lattice_index(double q, const char* object, const char* question = nullptr,
                         bool truncate = false) {
    const double r = truncate ? std::trunc(q) : std::round(q);
    if (!(std::fabs(r) <= max_lattice_index))
        fm::die(std::string("FLUXMAREgen_3D: ") + object + ": lattice index " +
                fm::fmt_real(static_cast<float>(q)) + " out of range" +
                (question ? std::string(" from the answer to \"") + question + "\"" : std::string()) +
                ": expected at most 1e9 lattice steps from the origin (zero spacing or extent beyond "
                "the lattice)");
    return static_cast<int>(r);
}

// Lattice points visited by the builders' loops, laid or not. Answers that
// would have them visit more than max_lattice_visits() (a huge block kept
// out by a paddle, a wall that is all hole) end the program within seconds
// instead of running for hours; a real case visits a few points per
// particle at most.
inline long long max_lattice_visits() {
    return lattice_visit_allowance() + 8LL * static_cast<long long>(capacity.npar);
}

inline void visit_lattice(const char* object, long long points = 1) {
    long long& n = lattice_visits();
    n += points;
    if (n > max_lattice_visits())
        fm::die(std::string("FLUXMAREgen_3D: ") + object + ": the answers span more than " +
                std::to_string(max_lattice_visits()) +
                " lattice points: expected extents within reach of the particle capacity");
}

// Refuses, before a builder lays anything, answers whose loops would
// visit `points` more lattice points than remain within the bound.
inline void reserve_lattice_visits(const char* object, long long points) {
    if (lattice_visits() + points > max_lattice_visits())
        visit_lattice(object, points);  // the same refusal as while laying
}

// A negative lattice spacing lays the walls outside in and no water; a
// zero one is refused with the lengths (domain_index).
inline void refuse_negative_spacing(float dx, float dy, float dz) {
    if (dx < 0.0f || dy < 0.0f || dz < 0.0f)
        refuse_answer(" Spacing dx,dy,dz?",
                      fm::fmt_real(dx) + " " + fm::fmt_real(dy) + " " + fm::fmt_real(dz),
                      "positive spacings");
}

// The first questions of a box and of a beach flume: the domain's lengths
// and the lattice spacing.
inline void ask_domain_and_spacing(float& dx, float& dy, float& dz) {
    say(" Box dimension LX,LY,LZ?");
    ask_echo(gc.vlx, gc.vly, gc.vlz);
    say(" Spacing dx,dy,dz?");
    ask_echo(dx, dy, dz);
    refuse_negative_spacing(dx, dy, dz);
}

// " Cube containing particles": its extents along x, y and z.
inline void ask_cube(float& x0, float& x1, float& y0, float& y1, float& z0, float& z1) {
    say(" Cube containing particles");
    say(" XMin, Xmax ??");
    ask_echo(x0, x1);
    say(" YMin, Ymax ??");
    ask_echo(y0, y1);
    say(" ZMin, Zmax ??");
    ask_echo(z0, z1);
}

// Last lattice index of a domain along one axis: nearest integer to
// length/spacing. A zero spacing, or a length too large, has no lattice.
inline int domain_index(float len, float d, const char* axis) {
    const double q = static_cast<double>(len) / d;
    if (!std::isfinite(q) || std::fabs(q) > max_lattice_index)
        fm::die(std::string("FLUXMAREgen_3D: answers to \" Box dimension LX,LY,LZ?\" and \" Spacing "
                            "dx,dy,dz?\": the length in ") +
                axis + " is " + fm::fmt_real(len) + " and the spacing " + fm::fmt_real(d) +
                ", expected a nonzero spacing that divides the length into at most 1e9 steps");
    return fm::nint(q);
}

// One line of an auxiliary file; a value that is not a finite number ends
// the program instead (the solver could not move the object).
template <class... T>
inline void put_aux(std::FILE* f, const char* file, const T&... items) {
    auto finite = [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_floating_point_v<V>) {
            if (!std::isfinite(v))
                fm::die(std::string("FLUXMAREgen_3D: the answers give ") + fm::fmt_real(static_cast<float>(v)) +
                        " for the file " + file + ": expected finite values");
        }
    };
    (finite(items), ...);
    fm::put_line(f, items...);
}

// Each item on a line of its own, as the objects' files hold their values.
template <class... T>
inline void put_aux_lines(std::FILE* f, const char* file, const T&... items) {
    (put_aux(f, file, items), ...);
}

// Objects that record no neighbours cannot be given wall normals, so the
// repulsive-force boundary cannot act on them.
inline void warn_no_normals(const char* object, int laid) {
    if (gc.i_BC_kind == 1 && laid > 0)
        say(std::string(" Warning: this ") + object +
            " has no wall normals under the repulsive-force boundary model;"
            " water will pass through it");
}

}  // namespace gen
