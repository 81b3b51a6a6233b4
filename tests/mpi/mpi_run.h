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

// `mpirun -np ranks FLUXMARE_3D_mpi args` in dir (one solver thread per
// rank); ranks that do not stop within two minutes end with status 124.
inline RunResult mpirun_in(const fs::path& dir, int ranks, const std::string& args = "") {
    ::setenv("OMP_NUM_THREADS", "1", 1);
    const std::string cmd = "timeout 120 " + std::string(FM_MPIRUN) + " -x OMP_NUM_THREADS -np " +
                            std::to_string(ranks) + " '" +
                            FM_MPI_SOLVER_EXE + "' " + args;
    return run_in(dir, "sh", "", "-c \"" + cmd + "\"");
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

inline std::vector<std::vector<std::string>> words_of(const fs::path& p) {
    std::vector<std::vector<std::string>> v;
    for (const std::string& l : lines_of(p)) {
        std::istringstream s(l);
        std::vector<std::string> w;
        std::string t;
        while (s >> t) w.push_back(t);
        v.push_back(w);
    }
    return v;
}

inline bool number(const std::string& w, double& v) {
    char* end = nullptr;
    v = std::strtod(w.c_str(), &end);
    return end && *end == '\0' && end != w.c_str();
}

// Largest difference found between two runs, relative to the size of the
// values in its column.
struct Deviation {
    double relative = 0;
    std::string where;
};

// Compares file `name` of `run` with the plain solver's in `ref`, line by
// line (a line of a snapshot is one particle) and word by word: words that
// are not numbers must be equal, numbers must agree within `tolerance`
// times the largest magnitude of their column in the reference file (so
// that values near zero in a column of large ones are judged on the
// column's scale). Returns the largest deviation.
inline Deviation compare_file(const fs::path& ref, const fs::path& run, const std::string& name, double tolerance) {
    Deviation worst;
    const auto a = words_of(ref / name), b = words_of(run / name);
    EXPECT_EQ(b.size(), a.size()) << name << ": line count";
    if (a.size() != b.size()) return worst;
    std::map<size_t, double> scale;
    for (const auto& l : a)
        for (size_t c = 0; c < l.size(); ++c) {
            double v;
            if (number(l[c], v)) scale[c] = std::max(scale[c], std::fabs(v));
        }
    int reported = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) {
            ADD_FAILURE() << name << ": line " << i + 1 << " has " << b[i].size() << " words, expected " << a[i].size();
            return worst;
        }
        for (size_t c = 0; c < a[i].size(); ++c) {
            double x, y;
            if (!number(a[i][c], x) || !number(b[i][c], y)) {
                EXPECT_EQ(b[i][c], a[i][c]) << name << ": line " << i + 1 << " word " << c + 1;
                continue;
            }
            const double d = std::fabs(x - y) / std::max(scale[c], 1e-30);
            if (!(d <= tolerance) && reported++ < 5)
                ADD_FAILURE() << name << ": line " << i + 1 << " column " << c + 1 << ": " << b[i][c] << ", plain solver "
                              << a[i][c] << " (column scale " << scale[c] << ")";
            if (!(d <= worst.relative)) worst = {d, name + " line " + std::to_string(i + 1) + " column " + std::to_string(c + 1)};
        }
    }
    return worst;
}

// Every output file of the plain run exists in the other run and agrees.
inline Deviation compare_runs(const fs::path& ref, const fs::path& run, double tolerance) {
    const auto files = outputs_of(ref);
    EXPECT_EQ(outputs_of(run), files);
    Deviation worst;
    for (const auto& f : files) {
        if (!fs::exists(run / f)) continue;
        const Deviation d = compare_file(ref, run, f, tolerance);
        if (d.relative > worst.relative) worst = d;
    }
    return worst;
}

}  // namespace mpitest
