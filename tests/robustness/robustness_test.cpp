// Bad input and faults, one row per defect: each row builds its case from
// an example dialogue or a small case of its own, runs the real programs in
// a scratch directory (with a time limit, so a hang fails the row instead
// of the suite) and states what a sound program does.
//
// A row whose fix has not landed yet carries a `pending` note: it still
// runs, and is reported as skipped while it fails; once it passes the row
// fails, asking for its note to be removed. How to add a row: see the
// comment above kRows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/answers.h"
#include "common/run.h"

namespace {

namespace fs = std::filesystem;
using fmtest::slurp;
using fmtest::spit;
using fmtest::example;
using fmtest::set_answer;
using fmtest::small_dambreak;

// ------------------------------------------------------------ running

struct Outcome {
    bool exited = false;     // ended by itself (not by a signal or the time limit)
    int status = -1;         // exit status when exited
    int signal = 0;          // the signal that ended it, if any
    bool timed_out = false;  // killed at the time limit
    std::string out, err;
};

// Starts `exe` in `dir` with stdin from `in_file`, stdout and stderr into
// files beside the case directory (so the case directory holds only what
// the program wrote). One thread for the solver.
pid_t spawn(const fs::path& dir, const std::string& exe, const fs::path& in_file, const fs::path& out,
            const fs::path& err) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        int i = ::open(in_file.c_str(), O_RDONLY);
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (i < 0 || o < 0 || e < 0) ::_exit(127);
        ::dup2(i, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::setenv("OMP_NUM_THREADS", "1", 1);
        ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// Waits for `pid` at most `limit_s` seconds, killing it at the limit.
void wait_for(pid_t pid, double limit_s, Outcome& r) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_s);
    int ws = 0;
    for (;;) {
        pid_t w = ::waitpid(pid, &ws, WNOHANG);
        if (w == pid) break;
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &ws, 0);
            r.timed_out = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(ws)) {
        r.exited = true;
        r.status = WEXITSTATUS(ws);
    } else if (WIFSIGNALED(ws)) {
        r.signal = WTERMSIG(ws);
    }
}

// One row's scratch area: the case directory `dir` and, beside it, the
// console files of each run.
class Bench {
public:
    explicit Bench(const std::string& name) : root_("robust-" + name) { fs::create_directories(dir()); }
    fs::path dir() const { return root_.path() / "case"; }
    fs::path operator/(const std::string& f) const { return dir() / f; }
    bool has(const std::string& f) const { return fs::exists(dir() / f); }

    // Standard output goes to a file beside the case, or to `console` when given.
    Outcome run(const std::string& exe, const std::string& input, double limit_s = 60,
                const fs::path& console = {}) {
        const std::string tag = std::to_string(runs_++);
        const fs::path in = root_.path() / ("stdin" + tag), err = root_.path() / ("stderr" + tag);
        const fs::path out = console.empty() ? root_.path() / ("stdout" + tag) : console;
        spit(in, input);
        Outcome r;
        wait_for(spawn(dir(), exe, in, out, err), limit_s, r);
        if (console.empty()) r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
    Outcome generate(const std::string& answers, double limit_s = 30, const fs::path& console = {}) {
        return run(FM_GEN_EXE, answers, limit_s, console);
    }
    Outcome solve(double limit_s = 60, const fs::path& console = {}) { return run(FM_SOLVER_EXE, "", limit_s, console); }

    // The generator on `answers` with its standard input left open: once it
    // asks `prompt` (the answers stop there), `seen` lists the case
    // directory; then the input ends.
    Outcome generate_until(const std::string& answers, const std::string& prompt, std::vector<std::string>& seen) {
        const std::string tag = std::to_string(runs_++);
        const fs::path out = root_.path() / ("stdout" + tag), err = root_.path() / ("stderr" + tag);
        int p[2];
        if (::pipe(p) != 0) return Outcome{};
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(p[1]);
            int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (::chdir(dir().c_str()) != 0 || o < 0 || e < 0) ::_exit(127);
            ::dup2(p[0], 0);
            ::dup2(o, 1);
            ::dup2(e, 2);
            ::execl(FM_GEN_EXE, FM_GEN_EXE, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(p[0]);
        const bool written = ::write(p[1], answers.data(), answers.size()) == static_cast<ssize_t>(answers.size());
        for (int k = 0; written && k < 1000 && slurp(out).find(prompt) == std::string::npos; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seen = files();
        ::close(p[1]);
        Outcome r;
        wait_for(pid, 30, r);
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

    // Starts the solver without waiting; stdout goes to `stdout_bg`.
    pid_t solve_in_background() {
        spit(root_.path() / "stdin_bg", "");
        return spawn(dir(), FM_SOLVER_EXE, root_.path() / "stdin_bg", root_.path() / "stdout_bg",
                     root_.path() / "stderr_bg");
    }
    std::string background_stdout() const { return slurp(root_.path() / "stdout_bg"); }

    // Every file of the case directory, by name.
    std::vector<std::string> files() const {
        std::vector<std::string> v;
        for (auto& e : fs::directory_iterator(dir())) v.push_back(e.path().filename().string());
        return v;
    }

private:
    fmtest::ScratchDir root_;
    int runs_ = 0;
};

// ------------------------------------------------------------ cases

// The piston example at a coarser spacing, a fixed step and a short run.
std::string small_piston() {
    std::string a = example("piston");
    a = set_answer(a, "lattice spacing", "0.04 0.04 0.04");
    a = set_answer(a, "block Y min", "0.04 0.2");
    a = set_answer(a, "block Z min", "0.04 0.2");
    a = set_answer(a, "tmax and the interval", "0.02 0.005");
    a = set_answer(a, "time step (s", "1.0e-4 0");
    return a;
}

// ------------------------------------------------------------ checks

// Failures of one row, one per line; empty when the row passes.
struct Verdict {
    std::string failures;
    bool broken = false;  // the row could not build its case: fails even while pending
    void need(bool ok, const std::string& what) {
        if (!ok) failures += "  - " + what + "\n";
    }
};

int count_lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

bool has_non_finite_text(const std::string& s) {
    return s.find("NaN") != std::string::npos || s.find("nan") != std::string::npos ||
           s.find("Inf") != std::string::npos || s.find("inf") != std::string::npos;
}

std::string describe(const Outcome& r) {
    std::ostringstream s;
    if (r.timed_out) s << "killed at the time limit";
    else if (r.signal) s << "ended by signal " << r.signal;
    else s << "exit status " << r.status;
    s << "; stderr: \"" << r.err.substr(0, 300) << "\"";
    return s.str();
}

// The program refused: it ended by itself with a non-zero status and one
// line on standard error that contains every one of `names`.
void refused(Verdict& v, const Outcome& r, const std::vector<std::string>& names) {
    v.need(r.exited && r.status != 0, "ends by itself with a non-zero status (" + describe(r) + ")");
    v.need(count_lines(r.err) == 1, "one line on standard error (" + describe(r) + ")");
    for (const std::string& n : names)
        v.need(r.err.find(n) != std::string::npos, "the message names \"" + n + "\" (" + describe(r) + ")");
}

// A refused dialogue leaves none of the files it wrote.
void left_nothing(Verdict& v, const Bench& b) {
    std::string left;
    for (const std::string& f : b.files()) left += " " + f;
    v.need(left.empty(), "a failed dialogue leaves no file behind (found:" + left + ")");
}

// No snapshot or final state holds a non-finite value unless the run said
// it failed.
void no_silent_non_finite(Verdict& v, const Bench& b, const Outcome& r) {
    if (!(r.exited && r.status == 0)) return;
    for (const std::string& f : b.files())
        if (f.rfind("PART_", 0) == 0 || f.rfind("DETPART_", 0) == 0 || f == "EPART")
            v.need(!has_non_finite_text(slurp(b / f)), f + " holds non-finite values after exit status 0");
}

// A generator run of a dialogue that must be refused, naming `names`.
Verdict dialogue_refused(Bench& b, const std::string& answers, const std::vector<std::string>& names) {
    Verdict v;
    const Outcome r = b.generate(answers, 15);
    refused(v, r, names);
    left_nothing(v, b);
    return v;
}

// Generates `answers` (which must succeed) for a solver row.
bool prepare(Verdict& v, Bench& b, const std::string& answers) {
    const Outcome r = b.generate(answers);
    const bool ok = r.exited && r.status == 0;
    v.need(ok, "the generator builds the case (" + describe(r) + ")");
    if (!ok) v.broken = true;
    return ok;
}

// ------------------------------------------------------------ the table
//
// How to add a row: append {name, owner, pending, check} to kRows. `name`
// is the test name (letters, digits, underscores); `owner` the helper and
// item that fix the defect; `pending` a note while the fix has not landed
// (nullptr once it has; the fixing helper clears it); `check` builds the
// case in the Bench, runs the programs and returns the Verdict. Use the
// helpers above (set_answer on an example, small_dambreak, refused,
// left_nothing, no_silent_non_finite) so that a row states the defect in a
// few lines.

struct Row {
    const char* name;
    const char* owner;
    const char* pending;
    std::function<Verdict(Bench&)> check;
};

const std::vector<Row> kRows = {
    {"block_xmin_1e9", "genrobust, item 1", nullptr,
     [](Bench& b) { return dialogue_refused(b, set_answer(example("dambreak"), "block X min", "1e9 0.4"), {"XMin"}); }},

    {"block_xmin_beyond_int", "genrobust, item 1", nullptr,
     [](Bench& b) {
         return dialogue_refused(b, set_answer(example("dambreak"), "block X min", "-2147483648 0.4"), {"XMin"});
     }},

    {"viscosity_1e40", "genrobust, item 2", nullptr,
     [](Bench& b) {
         return dialogue_refused(b, set_answer(example("dambreak"), "kinematic viscosity", "1e40"), {"Viscosity", "1e40"});
     }},

    {"ipart_field_1e40", "genrobust, item 2", nullptr,
     [](Bench& b) {
         Verdict v;
         if (!prepare(v, b, small_dambreak())) return v;
         std::string ipart = slurp(b / "IPART");
         ipart.replace(ipart.find('\n') + 1 + 16, 16, "  0.10000000E+41");  // yp of particle 2
         spit(b / "IPART", ipart);
         refused(v, b.solve(), {"IPART", "line 2"});
         return v;
     }},

    {"h_swl_negative", "genrobust, item 3", nullptr,
     [](Bench& b) { return dialogue_refused(b, set_answer(example("dambreak"), "h_SWL: maximum", "-1"), {"h_SWL"}); }},

    {"coef_zero", "genrobust, item 3", nullptr,
     [](Bench& b) {
         return dialogue_refused(b, set_answer(example("dambreak"), "coefficient of the speed of sound", "0"),
                                 {"Coefficient"});
     }},

    // Answers that cannot make a case are refused naming the question, and
    // the auxiliary files the dialogue had begun are removed.
    {"time_step_zero", "genrobust, item 3", nullptr,
     [](Bench& b) { return dialogue_refused(b, set_answer(example("dambreak"), "time step (s", "0 1"), {"input dt"}); }},

    {"smoothing_coefficient_zero", "genrobust, item 3", nullptr,
     [](Bench& b) { return dialogue_refused(b, set_answer(example("dambreak"), "h = 0.92", "0"), {"Coefficient ??"}); }},

    {"tmax_negative", "genrobust, item 3", nullptr,
     [](Bench& b) {
         return dialogue_refused(b, set_answer(example("dambreak"), "tmax and the interval", "-1 0.03"), {"tmax"});
     }},

    {"negative_spacing", "genrobust, item 3", nullptr,
     [](Bench& b) {
         return dialogue_refused(b, set_answer(example("dambreak"), "lattice spacing", "0.02 -0.02 0.02"),
                                 {"Spacing dx,dy,dz?"});
     }},

    {"no_water_particle", "genrobust, item 3", nullptr,
     [](Bench& b) {
         return dialogue_refused(b, set_answer(example("dambreak"), "block X min", "0.4 0.02"), {"no fluid particle"});
     }},

    // Loops over lattice points that lay nothing are bounded too.
    {"water_kept_out_by_a_paddle", "genrobust, item 1", nullptr,
     [](Bench& b) {
         std::string a = set_answer(example("piston"), "paddle centre x", "1.1");
         return dialogue_refused(b, set_answer(a, "block X min", "-1.5e7 1.1"), {"water block", "lattice points"});
     }},

    {"wall_that_is_all_hole", "genrobust, item 1", nullptr,
     [](Bench& b) {
         std::string a = example("walls_obstacles");
         a = set_answer(a, "hole radius", "1e30");
         std::istringstream in(a);
         std::string out, line;
         bool hole = false;
         while (std::getline(in, line)) {  // the holed wall: 1e7 high, 2e7 wide
             if (line.find("wall with round hole: yes") != std::string::npos) hole = true;
             if (hole && line.find("wall height (m)") != std::string::npos) line = "1e7  wall height (m)", hole = true;
             if (hole && line.find("wall Y min, max (m)") != std::string::npos) line = "-1e7 1e7  wall Y", hole = false;
             out += line + "\n";
         }
         return dialogue_refused(b, out, {"interior wall", "lattice points"});
     }},

    // A paddle of 786 m amplitude in a 1.2 m tank would be driven through
    // the far wall: the generator refuses it.
    {"paddle_amplitude_786m", "genrobust, item 3", nullptr,
     [](Bench& b) {
         return dialogue_refused(b, set_answer(small_piston(), "amplitude (m)", "786"),
                                 {"Amplitude", "786", "right wall"});
     }},

    // A paddle inside the tank but far faster than sound (0.5 m at 0.05 s,
    // 63 m/s against 14 m/s) blows the run up.
    {"paddle_faster_than_sound", "driver, items 5 and 6", nullptr,
     [](Bench& b) {
         Verdict v;
         std::string a = set_answer(small_piston(), "amplitude (m)", "0.5");
         if (!prepare(v, b, set_answer(a, "period (s)", "0.05"))) return v;
         const Outcome r = b.solve();
         refused(v, r, {"particle"});
         v.need(r.err.find("cell grid") == std::string::npos, "a blow-up is not reported as a grid too large");
         no_silent_non_finite(v, b, r);
         return v;
     }},

    {"scal_on_dev_full", "driver, item 7", nullptr,
     [](Bench& b) {
         Verdict v;
         if (!prepare(v, b, small_dambreak())) return v;
         fs::create_symlink("/dev/full", b / "SCAL");
         refused(v, b.solve(), {"SCAL"});
         return v;
     }},

    // Nothing of a case is written before its last checked answer: the
    // objects' files (obstacle, paddle, gate, wedge) are not on disk while
    // the dialogue still asks, and a dialogue that ends there leaves none.
    {"no_file_before_the_last_answers", "robust, item 3", nullptr,
     [](Bench& b) {
         Verdict v;
         for (const char* name : {"walls_obstacles", "piston", "gate", "wedge"}) {
             const std::string a = example(name);
             const std::string prefix = a.substr(0, a.find('\n', a.find("tmax and the interval")) + 1);
             std::string early = prefix.substr(0, prefix.rfind('\n', prefix.size() - 2) + 1);
             std::vector<std::string> seen;
             const Outcome r = b.generate_until(early, " please input the tmax and out:", seen);
             std::string listed;
             for (const std::string& f : seen) listed += " " + f;
             v.need(seen.empty(), std::string(name) + ": no file while the dialogue asks for tmax (found:" + listed + ")");
             refused(v, r, {"tmax"});
             left_nothing(v, b);
         }
         return v;
     }},

    // A console that cannot be written (a full disk) ends either program
    // with one line naming standard output and the reason.
    {"generator_console_on_dev_full", "robust, item 7", nullptr,
     [](Bench& b) {
         Verdict v;
         refused(v, b.generate(small_dambreak(), 30, "/dev/full"), {"standard output", "No space left on device"});
         left_nothing(v, b);
         return v;
     }},

    {"solver_console_on_dev_full", "robust, item 7", nullptr,
     [](Bench& b) {
         Verdict v;
         if (!prepare(v, b, small_dambreak())) return v;
         refused(v, b.solve(60, "/dev/full"), {"standard output", "No space left on device"});
         v.need(!b.has("EPART"), "a run that could not report leaves no final state");
         return v;
     }},

    {"missing_ipart_after_good_run", "driver, item 4", nullptr,
     [](Bench& b) {
         Verdict v;
         if (!prepare(v, b, small_dambreak())) return v;
         const Outcome first = b.solve();
         v.need(first.exited && first.status == 0, "the first run succeeds (" + describe(first) + ")");
         std::map<std::string, std::string> kept;
         for (const char* f : {"SCAL", "DETSCAL", "ENERGY", "DT", "ESCAL", "EPART", "PART_0001"})
             kept[f] = slurp(b / f);
         v.need(!kept["SCAL"].empty() && !kept["ENERGY"].empty(), "the first run writes its histories");
         fs::remove(b / "IPART");
         refused(v, b.solve(), {"IPART"});
         for (auto& [f, text] : kept) v.need(slurp(b / f) == text, f + " of the finished run is kept as it was");
         return v;
     }},

    {"two_solvers_at_once", "driver, item 8", nullptr,
     [](Bench& b) {
         Verdict v;
         if (!prepare(v, b, small_dambreak("100.0 0.005"))) return v;
         const pid_t first = b.solve_in_background();
         // wait until the first run is stepping (its first snapshot)
         for (int k = 0; k < 1500 && b.background_stdout().find("PART_0001") == std::string::npos; ++k)
             std::this_thread::sleep_for(std::chrono::milliseconds(20));
         v.need(b.background_stdout().find("PART_0001") != std::string::npos, "the first run starts stepping");
         const Outcome second = b.solve(10);
         refused(v, second, {std::to_string(first)});
         v.need(::waitpid(first, nullptr, WNOHANG) == 0, "the first run goes on");
         ::kill(first, SIGKILL);
         ::waitpid(first, nullptr, 0);
         return v;
     }},

    {"time_step_collapse", "driver, item 6", nullptr,
     [](Bench& b) {
         // The first variable step (about 2.7e-4 s) lies below the fraction
         // of the initial step (3e-4 s) that SETTINGS allows.
         Verdict v;
         if (!prepare(v, b, set_answer(small_dambreak(), "time step (s", "1.0e-4 1"))) return v;
         std::istringstream in(slurp(b / "INDAT"));
         std::string indat, line;
         for (int n = 1; std::getline(in, line); ++n) indat += (n == 29 ? "3.0e-4" : line) + "\n";
         spit(b / "INDAT", indat);
         spit(b / "SETTINGS", "dt_collapse_fraction = 0.99\n");
         refused(v, b.solve(), {"time step has collapsed", "after step 1", "particle"});
         return v;
     }},

    {"empty_indat", "driver, item 9", nullptr,
     [](Bench& b) {
         Verdict v;
         if (!prepare(v, b, small_dambreak())) return v;
         spit(b / "INDAT", "");
         const Outcome r = b.solve();
         refused(v, r, {"INDAT", "empty"});
         v.need(r.err.find("line 0") == std::string::npos, "no line 0 in the message");
         return v;
     }},

    {"directory_as_ipart", "driver, item 9", nullptr,
     [](Bench& b) {
         Verdict v;
         if (!prepare(v, b, small_dambreak())) return v;
         fs::remove(b / "IPART");
         fs::create_directory(b / "IPART");
         refused(v, b.solve(), {"IPART", "directory"});
         return v;
     }},

    {"indat_gamma_beyond_int", "driver, item 5", nullptr,
     [](Bench& b) {
         Verdict v;
         if (!prepare(v, b, small_dambreak())) return v;
         std::vector<std::string> indat = fmtest::lines_of(b / "INDAT");
         indat.at(11) = "2.2e11";  // gamma
         std::string text;
         for (const std::string& l : indat) text += l + "\n";
         spit(b / "INDAT", text);
         refused(v, b.solve(), {"INDAT", "line 12"});
         return v;
     }},

    {"diverged_run_leaves_no_final_state", "driver, item 5", nullptr,
     [](Bench& b) {
         Verdict v;
         if (!prepare(v, b, small_dambreak())) return v;
         std::string ipart = slurp(b / "IPART");
         ipart.replace(5 * 16, 16, " -1.00000000E+29");  // wp of the first wall particle
         spit(b / "IPART", ipart);
         const Outcome r = b.solve();
         refused(v, r, {"FLUXMARE_3D"});
         v.need(!b.has("EPART") && !b.has("ESCAL"),
                "a run that failed leaves no final state under the names of a finished run");
         return v;
     }},

    {"long_answer_with_control_bytes", "genrobust, item 9", nullptr,
     [](Bench& b) {
         Verdict v;
         const std::string junk = std::string(5000, 'x') + "\x01\x1b[2J";
         const Outcome r = b.generate(set_answer(example("dambreak"), "h_SWL: maximum", junk));
         refused(v, r, {"h_SWL"});
         v.need(r.err.size() < 400, "the message quotes a short prefix (" + std::to_string(r.err.size()) + " bytes)");
         bool raw = false;
         for (char c : r.err) raw = raw || ((unsigned char)c < 32 && c != '\n');
         v.need(!raw, "control bytes are shown escaped");
         left_nothing(v, b);
         return v;
     }},
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class Robustness : public ::testing::TestWithParam<Row> {};

TEST_P(Robustness, Row) {
    const Row& row = GetParam();
    Bench b(row.name);
    const Verdict v = row.check(b);
    if (row.pending && !v.broken) {
        if (v.failures.empty())
            ADD_FAILURE() << row.name << " passes now: remove its pending note (" << row.owner << ")";
        else
            GTEST_SKIP() << "pending (" << row.owner << "): " << row.pending << "\n" << v.failures;
    }
    EXPECT_TRUE(v.failures.empty()) << row.name << " (" << row.owner << "):\n" << v.failures;
}

INSTANTIATE_TEST_SUITE_P(Defects, Robustness, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

}  // namespace
