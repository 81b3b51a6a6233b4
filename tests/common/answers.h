// Answer files of the bundled examples, and small variants of them, for
// tests that run the generator on a dialogue.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "common/run.h"

namespace fmtest {

// The answers of examples/NAME.answers.
inline std::string example(const std::string& name) {
    return slurp(std::filesystem::path(FM_SOURCE_DIR) / "examples" / (name + ".answers"));
}

// Replaces the values of the one answer line whose comment contains `key`,
// keeping the comment. A key that no line or several lines have is an
// error of the test.
inline std::string set_answer(const std::string& answers, const std::string& key, const std::string& values) {
    std::istringstream in(answers);
    std::ostringstream out;
    std::string line;
    int found = 0;
    while (std::getline(in, line)) {
        const size_t c = line.find("  ");
        if (c != std::string::npos && line.find(key, c) != std::string::npos) {
            line = values + "  " + line.substr(line.find_first_not_of(' ', c));
            ++found;
        }
        out << line << "\n";
    }
    if (found != 1) ADD_FAILURE() << found << " answer lines with the comment \"" << key << "\"";
    return out.str();
}

// The column of example NAME (a block of water against the left wall) cut
// to about 300 particles in a 0.3 x 0.15 x 0.3 m box; `tmax_out` is the
// answer "tmax and the interval between snapshots".
inline std::string small_box(const std::string& name, const std::string& tmax_out) {
    std::string a = example(name);
    a = set_answer(a, "box length", "0.3 0.15 0.3");
    a = set_answer(a, "lattice spacing", "0.03 0.03 0.03");
    a = set_answer(a, "block X min", "0.03 0.15");
    a = set_answer(a, "block Y min", "0.03 0.12");
    a = set_answer(a, "block Z min", "0.03 0.15");
    a = set_answer(a, "tmax and the interval", tmax_out);
    a = set_answer(a, "detailed recording", "0.002 0.0 0.004");
    return a;
}

// A dam break of about 300 particles that the solver runs in well under a
// second at tmax = 0.01 s; `time_step` is the answer "dt ivar_dt" (fixed
// step by default).
inline std::string small_dambreak(const std::string& tmax_out = "0.01 0.005",
                                  const std::string& time_step = "1.0e-4 0") {
    return set_answer(small_box("dambreak", tmax_out), "time step (s", time_step);
}

}  // namespace fmtest
