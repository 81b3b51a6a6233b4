// The solver's results do not depend on its thread count: a dam break (with
// the density filter), a periodic beach with a piston and a tank of dynamic
// boundary particles whose walls take the water's pressure before every
// sweep run on 1, 2, 3 and 8 threads write the same files, byte for byte.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "common/answers.h"
#include "common/run.h"

namespace {
using namespace fmtest;

// The example's dialogue with the answer on the line whose comment contains
// `what` replaced.
std::string with_answer(std::string answers, const std::string& what, const std::string& value) {
    std::istringstream in(answers);
    std::ostringstream out;
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        if (!found && line.find(what) != std::string::npos) {
            line = value + "   " + what;
            found = true;
        }
        out << line << "\n";
    }
    EXPECT_TRUE(found) << what;
    return out.str();
}

void same_files_on_any_thread_count(const std::string& name, const std::string& answers,
                                    const std::string& settings = "", const char* solver = FM_SOLVER_EXE) {
    ::setenv("OMP_WAIT_POLICY", "passive", 1);  // more threads than cores on a small machine
    std::vector<std::string> files = {"EPART", "ESCAL", "SCAL", "ENERGY", "DT", "PART_0001"};
    std::vector<std::string> first;
    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        ScratchDir d(name + "-" + std::to_string(threads));
        ASSERT_EQ(run_generator(d.path(), answers).status, 0);
        if (!settings.empty()) spit(d / "SETTINGS", settings);
        // three threads spin briefly at their waits, which fills the cell
        // lists on all threads at any size
        if (threads == 3) ::setenv("GOMP_SPINCOUNT", "1000", 1);
        const RunResult r = run_in(d.path(), solver, "", "--threads " + std::to_string(threads));
        ::unsetenv("GOMP_SPINCOUNT");
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> now;
        for (const auto& f : files) {
            ASSERT_TRUE(d.has(f)) << f;
            now.push_back(slurp(d / f));
        }
        if (first.empty()) {
            first = now;
            continue;
        }
        for (size_t k = 0; k < files.size(); ++k) EXPECT_TRUE(now[k] == first[k]) << files[k] << " differs";
    }
}

TEST(SolverThreads, DamBreakWithTheDensityFilterIsTheSameOnAnyThreadCount) {
    std::string a = slurp(fs::path(FM_SOURCE_DIR) / "examples/dambreak.answers");
    a = with_answer(a, "Shepard density filter", "1");
    a = with_answer(a, "lattice spacing", "0.03 0.03 0.03");
    a = with_answer(a, "tmax and the interval between snapshots", "0.006 0.002");
    a = with_answer(a, "detailed recording", "0.001 0.001 0.003");
    same_files_on_any_thread_count("threads-dambreak", a);
}

TEST(SolverThreads, PeriodicBeachWithAPistonIsTheSameOnAnyThreadCount) {
    std::string a = slurp(fs::path(FM_SOURCE_DIR) / "examples/beach_periodic.answers");
    a = with_answer(a, "tmax and the interval between snapshots", "0.03 0.01");
    a = with_answer(a, "detailed recording", "0.005 0.0 0.02");
    same_files_on_any_thread_count("threads-beach", a);
}

TEST(SolverThreads, DynamicBoundariesWithWallPressureEverySweepAreTheSameOnAnyThreadCount) {
    std::string a = slurp(fs::path(FM_SOURCE_DIR) / "examples/dynamic_boundary.answers");
    a = with_answer(a, "lattice spacing", "0.04 0.04 0.04");
    a = with_answer(a, "tmax and the interval between snapshots", "0.006 0.002");
    a = with_answer(a, "detailed recording", "0.001 0.001 0.003");
    same_files_on_any_thread_count("threads-dynamic", a, "wall_pressure = extrapolated\ndensity_diffusion = 0.1\n",
                                   FM_DBC_SOLVER_EXE);
}

// Unless the user chose how threads wait (OMP_WAIT_POLICY or
// GOMP_SPINCOUNT), a run on several threads restarts itself with waits that
// spin briefly when it found as many idle processors as threads, and sleep
// at once otherwise (always when there are more threads than processors);
// the --timings table names what is in force, the restarted run's results
// are those of one thread, and a run without the option prints no table.
// More threads than processors: two threads of a run that may use one.
TEST(SolverThreads, SeveralThreadsChooseTheirWaitsUnlessTheUserDid) {
    struct Case {
        const char* env;    // NAME=value set for the run, nullptr: none
        std::string args;
        std::vector<std::string> waits;  // one of them in the table's heading; empty: no table
        bool one_processor = false;      // the run may use one processor only
    };
    const Case cases[] = {
        {nullptr, "--threads 1 --timings", {"1 threads, waits runtime default)"}},
        {nullptr, "--threads 2 --timings",
         {"2 threads, waits spin, then sleep (", "2 threads, waits passive ("}},
        {nullptr, "--threads 2 --timings",
         {"2 threads, waits passive (0 idle processors", "2 threads, waits passive (1 idle processors"}, true},
        {"OMP_WAIT_POLICY=active", "--threads 2 --timings", {"2 threads, waits active)"}},
        {"GOMP_SPINCOUNT=2000", "--threads 2 --timings", {"2 threads, waits GOMP_SPINCOUNT=2000)"}},
        {nullptr, "--threads 2", {}},
    };
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    const std::string answers = small_dambreak();
    std::string first;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.env ? c.env : "nothing set") + " " + c.args +
                     (c.one_processor ? " on one processor" : ""));
        for (const char* v : {"OMP_WAIT_POLICY", "GOMP_SPINCOUNT", "FLUXMARE_WAITS"}) ::unsetenv(v);
        std::string name, value;
        if (c.env) {
            const std::string e = c.env;
            name = e.substr(0, e.find('=')), value = e.substr(e.find('=') + 1);
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        ScratchDir d("threads-waits");
        ASSERT_EQ(run_generator(d.path(), answers).status, 0);
        if (c.one_processor) {  // the first of this process's, for the solver it starts
            cpu_set_t one;
            CPU_ZERO(&one);
            for (int k = 0; k < CPU_SETSIZE; ++k)
                if (CPU_ISSET(k, &all)) {
                    CPU_SET(k, &one);
                    break;
                }
            ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
        }
        const RunResult r = run_in(d.path(), FM_SOLVER_EXE, "", c.args);
        if (c.one_processor) {
            ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
        }
        if (c.env) ::unsetenv(name.c_str());
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string epart = slurp(d / "EPART");
        if (first.empty()) first = epart;
        EXPECT_TRUE(epart == first) << "EPART differs from the one-thread run";
        if (c.waits.empty()) {
            EXPECT_EQ(r.out.find("Wall time of the time loop"), std::string::npos) << r.out;
            continue;
        }
        bool named = false;
        for (const std::string& w : c.waits) named = named || r.out.find(w) != std::string::npos;
        EXPECT_TRUE(named) << r.out;
        for (const char* part : {"limits check", "cell lists", "pair sweep", "integration", "rest", "time loop",
                                 "the first step took", "outside the time loop:"})
            EXPECT_NE(r.out.find("   " + std::string(part) + " "), std::string::npos) << part;
        // on several threads, how the walk's threads spent their time
        const bool one = c.args.find("--threads 1 ") != std::string::npos;
        EXPECT_EQ(r.out.find("the walk's threads spent") != std::string::npos, !one) << r.out;
    }
}

// The case files are read on several threads, each taking the lines that
// begin in its share of the bytes: records across the shares and across
// the reads, other line ends, and a faulty record anywhere give what one
// thread gives (the same state after a step, the same one-line message
// naming the first faulty line). A case of about 5400 particles: IPART of
// 1 MB, so that two threads read their shares in several pieces.
TEST(SolverThreads, CaseFilesReadOnSeveralThreadsAsOnOne) {
    ::setenv("OMP_WAIT_POLICY", "passive", 1);
    std::string answers = small_dambreak("0.0001 0.005");
    answers = set_answer(answers, "lattice spacing", "0.01 0.01 0.01");
    ScratchDir base("threads-read");
    ASSERT_EQ(run_generator(base.path(), answers).status, 0);
    const std::string ipart = slurp(base / "IPART"), normals = slurp(base / "NORMALS.init");
    const int np = std::stoi(lines_of(base / "INDAT").at(24));
    ASSERT_GT(ipart.size(), 1000000u);
    ASSERT_EQ(ipart.size(), 193u * np);
    const RunResult plain = run_in(base.path(), FM_SOLVER_EXE, "", "--threads 1");
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string epart = slurp(base / "EPART");

    auto crlf = [](std::string t) {
        for (size_t k = 0; (k = t.find('\n', k)) != std::string::npos; k += 2) t.insert(k, "\r");
        return t;
    };
    // the record of line n (1-based) with its 16 columns from `col` replaced
    auto field = [](std::string t, int n, int col, const char* text) {
        return t.replace(193u * (n - 1) + col, 16, text);
    };
    const std::string half = ipart.substr(0, 193u * (np / 2));
    const size_t gap = normals.rfind("   ", normals.size() - 40);
    const std::string np_s = std::to_string(np);
    struct Variant {
        const char* name;
        std::string ipart, normals;
        std::string error;  // empty: read as the plain files
    } variants[] = {
        {"CR LF line ends", crlf(ipart), crlf(normals), ""},
        {"no line end after the last record", ipart.substr(0, ipart.size() - 1), normals, ""},
        {"blank lines after the records", ipart + "\n  \t\n\n", normals, ""},
        {"a record longer than a read", half.substr(0, half.size() - 1) + std::string(300000, 'x') + "\n" +
                                            ipart.substr(half.size()),
         normals, ""},
        {"a boundary record over two lines", ipart,
         normals.substr(0, gap) + "\n" + normals.substr(gap), ""},
        {"a bad field in the last record", field(ipart, np, 32, "       0.5.5E+00"), normals,
         "IPART: line " + np_s + ": expected a real number in field 3 (zp, columns 33-48), found \"       0.5.5E+00\""},
        {"bad fields in the middle and last records",
         field(field(ipart, np / 2 + 1, 96, "             NaN"), np, 0, "               x"), normals,
         "IPART: line " + std::to_string(np / 2 + 1) +
             ": expected a finite number in field 7 (rhop, columns 97-112), found \"             NaN\""},
        {"a record more than np", ipart + ipart.substr(0, 193), normals,
         "IPART: line " + std::to_string(np + 1) + ": expected the end of the file after the np = " + np_s +
             " particles of INDAT, found another record"},
        {"the last record missing", ipart.substr(0, ipart.size() - 193), normals,
         "IPART: line " + np_s + ": expected the record of particle " + np_s + " of " + np_s + ", found end of file"},
        {"a bad value in the last boundary record", ipart, normals.substr(0, normals.size() - 3) + "z \n",
         "NORMALS.init: line "},
    };
    for (const Variant& v : variants) {
        std::string first_err;
        for (int threads : {1, 2, 5}) {
            SCOPED_TRACE(std::string(v.name) + ", " + std::to_string(threads) + " threads");
            ScratchDir d("threads-read-variant");
            for (const char* f : {"INDAT", "FLUXMARE.mak", "gate", "wavemaker", "obstacle", "Tsunami_Landslide.txt"})
                if (base.has(f)) fs::copy_file(base / f, d / f);
            spit(d / "IPART", v.ipart);
            spit(d / "NORMALS.init", v.normals);
            const RunResult r = run_in(d.path(), FM_SOLVER_EXE, "", "--threads " + std::to_string(threads));
            if (v.error.empty()) {
                ASSERT_EQ(r.status, 0) << r.err;
                EXPECT_TRUE(slurp(d / "EPART") == epart) << "EPART differs from that of the plain files";
                continue;
            }
            EXPECT_NE(r.status, 0);
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_EQ(r.err.rfind(v.error, 0), 0u) << r.err;
            if (threads == 1) first_err = r.err;
            EXPECT_EQ(r.err, first_err);
            EXPECT_FALSE(d.has("EPART"));
        }
    }
}

// The final state is written by one thread while the others assemble the
// next block of records: a write that fails (here beyond the file size the
// run may write) ends the run with one line naming the file, and leaves no
// EPART, on any thread count.
TEST(SolverThreads, AFailedWriteOfTheFinalStateEndsTheRunOnAnyThreadCount) {
    ::setenv("OMP_WAIT_POLICY", "passive", 1);
    ScratchDir base("threads-write");
    ASSERT_EQ(run_generator(base.path(), small_dambreak("0.0001 0.005")).status, 0);
    ASSERT_GT(fs::file_size(base / "IPART"), 40000u);
    for (int threads : {1, 3}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        ScratchDir d("threads-write-" + std::to_string(threads));
        for (const auto& e : fs::directory_iterator(base.path())) fs::copy_file(e.path(), d / e.path().filename());
        // files of at most 20 KB; the signal of a larger write ignored, so that the write fails
        const RunResult r = run_in(d.path(), "sh", "",
                                   "-c \"ulimit -f 40; trap '' XFSZ; exec '" + std::string(FM_SOLVER_EXE) +
                                       "' --threads " + std::to_string(threads) + "\"");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "FLUXMARE_3D: EPART: cannot write: File too large\n");
        EXPECT_FALSE(d.has("EPART"));
        EXPECT_FALSE(d.has(".EPART.part"));
    }
}

}  // namespace
