// Scripted answers of the generator's dialogue for small cases.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "common/fixedformat.h"
#include "common/run.h"

namespace gmtest {

// One answer line per question, in dialogue order. The defaults describe a
// box 0.4 x 0.4 x 0.4 at spacing 0.1 under dynamic boundaries with a block
// of 2 x 2 x 2 water particles.
struct Case {
    std::string kernel = "2", algorithm = "1", shepard = "0", visc = "3", nu = "1e-6";
    std::string h_swl = "1.0", coef = "10";
    std::string bc = "2", visc_wall = "0.0";  // wall viscosity asked under model 1 only
    std::string geometry = "1", lattice = "1";
    // Everything the box asks, up to its last answer.
    std::string box = "0.4 0.4 0.4\n0.1 0.1 0.1\n0\n0\n";
    std::string objects = "0\n0\n0\n0\n0\n0\n";  // wall, slot, hole, obstacle, wavemaker, gate
    std::string water = "2\n0\n0.1 0.2\n0.1 0.2\n0.1 0.2\n0\n";
    std::string times = "0.5 0.1\n0.0\n0.01 0.2 0.1\n";
    std::string dt = "1e-5 0", coef_h = "1.0", toolchain = "1";

    std::string text() const {
        std::string s = kernel + "\n" + algorithm + "\n" + shepard + "\n" + visc + "\n" + nu +
                        "\n" + h_swl + "\n" + coef + "\n" + bc + "\n";
        if (bc == "1") s += visc_wall + "\n";
        s += geometry + "\n";
        if (geometry != "3") s += lattice + "\n";
        if (geometry == "1") s += box + objects + water;
        s += times + dt + "\n" + coef_h + "\n" + toolchain + "\n";
        return s;
    }
};

// The same dialogue for the externally fixed geometry, which lays nothing.
inline Case external_case() {
    Case c;
    c.geometry = "3";
    return c;
}

// Reals of a free-format file with one value per line.
inline std::vector<double> values_of(const fmtest::fs::path& p) {
    std::vector<double> v;
    for (const std::string& l : fmtest::lines_of(p)) v.push_back(std::stod(l));
    return v;
}

// Field k (0-based) of a fixed-format particle record.
inline float field(const std::string& rec, int k) {
    float v = 0.0f;
    if (rec.size() < static_cast<size_t>(16 * (k + 1)) || !fm::parse_field(rec.c_str() + 16 * k, 16, v))
        return -12345.0f;
    return v;
}

// The first console line that begins with `prefix`.
inline std::string line_starting(const std::string& out, const std::string& prefix) {
    std::istringstream s(out);
    std::string l;
    while (std::getline(s, l))
        if (l.compare(0, prefix.size(), prefix) == 0) return l;
    return "<missing>";
}

// The number after `prefix` on the n-th console line that begins with it.
inline double value_after(const std::string& out, const std::string& prefix, int n = 1) {
    std::istringstream s(out);
    std::string l;
    while (std::getline(s, l))
        if (l.compare(0, prefix.size(), prefix) == 0 && --n == 0)
            return std::stod(l.substr(prefix.size()));
    return -12345.0;
}

inline int count_lines(const std::string& out, const std::string& line) {
    std::istringstream s(out);
    std::string l;
    int n = 0;
    while (std::getline(s, l)) n += l == line;
    return n;
}

}  // namespace gmtest
