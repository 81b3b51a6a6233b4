// Runs of the MPI solver under mpirun, and the comparison of a run's output
// files with those of the plain solver.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/answers.h"
#include "common/run.h"

namespace mpitest {

using namespace fmtest;

// What a run under mpirun must do: succeed (mpirun's own account of a
// failure stays on standard error, after the solver's) or be refused
// (mpirun quiet: the solver's line alone).
enum class Expect { success, refusal };

// `mpirun -np ranks FLUXMARE_3D_mpi args` in dir (one solver thread per
// rank); ranks that do not stop within two minutes end with status 124.
inline RunResult mpirun_in(const fs::path& dir, int ranks, const std::string& args = "",
                           Expect expect = Expect::success) {
    ::setenv("OMP_NUM_THREADS", "1", 1);
    const std::string cmd = "timeout 120 " + std::string(FM_MPIRUN) + (expect == Expect::refusal ? " -q" : "") +
                            " -x OMP_NUM_THREADS -np " + std::to_string(ranks) + " '" + FM_MPI_SOLVER_EXE + "' " +
                            args;
    RunResult r = run_in(dir, "sh", "", "-c \"" + cmd + "\"");
    // a failed run that must have succeeded: how far its console got
    if (expect == Expect::success && r.status != 0) {
        const size_t tail = r.out.size() > 600 ? r.out.size() - 600 : 0;
        r.err += "(status " + std::to_string(r.status) + "; the console ended with:\n" + r.out.substr(tail) + ")\n";
    }
    return r;
}

// A dam break of about 3300 particles, about ten cell columns along x, whose
// water crosses the columns' faces.
inline std::string surge_answers(const char* tmax_out = "0.03 0.01") {
    std::string a = example("dambreak");
    a = set_answer(a, "box length", "0.8 0.3 0.4");
    a = set_answer(a, "lattice spacing", "0.025 0.025 0.025");
    a = set_answer(a, "block X min", "0.025 0.3");
    a = set_answer(a, "block Y min", "0.025 0.275");
    a = set_answer(a, "block Z min", "0.025 0.25");
    a = set_answer(a, "tmax and the interval", tmax_out);
    return a;
}

// Copies every file of `from` into the fresh directory `to`.
inline void copy_case(const fs::path& from, const fs::path& to) {
    for (auto& e : fs::directory_iterator(from))
        if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
}

// The output files a run wrote: snapshots and histories.
inline std::vector<std::string> outputs_of(const fs::path& dir) {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.rfind("PART_", 0) == 0 || n.rfind("DETPART_", 0) == 0 || n == "EPART" || n == "SCAL" ||
            n == "DETSCAL" || n == "ESCAL" || n == "ENERGY" || n == "DT")
            v.push_back(n);
    }
    std::sort(v.begin(), v.end());
    return v;
}

inline bool number(const std::string& w, double& v) {
    char* end = nullptr;
    v = std::strtod(w.c_str(), &end);
    return end && *end == '\0' && end != w.c_str();
}

// Column `name` of MPI_STATS (written with --mpi-stats), one value per rank.
inline std::vector<double> mpi_stats_column(const fs::path& dir, const std::string& name) {
    std::vector<double> v;
    const auto rows = words_of(dir / "MPI_STATS");
    if (rows.empty()) {
        ADD_FAILURE() << "no MPI_STATS in " << dir;
        return v;
    }
    size_t c = 0;
    while (c < rows[0].size() && rows[0][c] != name) ++c;
    if (c == rows[0].size()) {
        ADD_FAILURE() << "MPI_STATS has no column " << name;
        return v;
    }
    for (size_t i = 1; i < rows.size(); ++i) {
        double x;
        if (!rows[i].empty() && rows[i][0][0] != '#' && c < rows[i].size() && number(rows[i][c], x)) v.push_back(x);
    }
    return v;
}

// Names where file `name` of `run` differs from the plain solver's in
// `ref`, line by line (a line of a snapshot is one particle) and word by
// word: the first few numbers that differ, with the difference relative to
// the largest magnitude of their column, and words that are not numbers.
inline void describe_differences(const fs::path& ref, const fs::path& run, const std::string& name) {
    const auto a = words_of(ref / name), b = words_of(run / name);
    if (a.size() != b.size()) {
        ADD_FAILURE() << name << ": " << b.size() << " lines, the plain solver's " << a.size();
        return;
    }
    std::map<size_t, double> scale;
    for (const auto& l : a)
        for (size_t c = 0; c < l.size(); ++c) {
            double v;
            if (number(l[c], v)) scale[c] = std::max(scale[c], std::fabs(v));
        }
    int shown = 0;
    for (size_t i = 0; i < a.size() && shown < 5; ++i) {
        if (a[i].size() != b[i].size()) {
            ADD_FAILURE() << name << ": line " << i + 1 << " has " << b[i].size() << " words, the plain solver's " << a[i].size();
            ++shown;
            continue;
        }
        for (size_t c = 0; c < a[i].size() && shown < 5; ++c) {
            if (a[i][c] == b[i][c]) continue;
            ++shown;
            double x, y;
            std::ostringstream m;
            m << name << ": line " << i + 1 << " word " << c + 1 << ": " << b[i][c] << ", the plain solver's " << a[i][c];
            if (number(a[i][c], x) && number(b[i][c], y))
                m << " (difference " << std::fabs(x - y) / std::max(scale[c], 1e-30) << " of the column's largest value)";
            ADD_FAILURE() << m.str();
        }
    }
}

}  // namespace mpitest
