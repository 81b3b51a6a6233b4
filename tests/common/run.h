// Helpers for tests that run the real programs in a scratch directory.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fmtest {

namespace fs = std::filesystem;

// Programs started by a test run on one thread unless the test passes
// --threads: ctest runs many tests at once.
inline const bool one_thread_for_programs = [] {
    ::setenv("OMP_NUM_THREADS", "1", 1);
    return true;
}();

// A fresh, empty directory under the build tree, removed on destruction
// unless FM_KEEP_TEST_DIRS is set.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name) {
        path_ = fs::path(FM_BUILD_DIR) / "test-runs" / (name + "-" + std::to_string(::getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        if (!std::getenv("FM_KEEP_TEST_DIRS")) {
            std::error_code ec;
            fs::remove_all(path_, ec);
        }
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& f) const { return path_ / f; }
    bool has(const std::string& f) const { return fs::exists(path_ / f); }

private:
    fs::path path_;
};

struct RunResult {
    int status = -1;  // exit status, or -1 when killed by a signal
    std::string out, err;
};

inline std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void spit(const fs::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
}

inline std::vector<std::string> lines_of(const fs::path& p) {
    std::vector<std::string> v;
    std::ifstream f(p);
    std::string s;
    while (std::getline(f, s)) v.push_back(s);
    return v;
}

// The whitespace-separated words of every line of p.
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

// Runs `exe` in directory `dir` with `input` on standard input; `args` are
// added to the command line as they stand (shell words).
inline RunResult run_in(const fs::path& dir, const std::string& exe, const std::string& input = "",
                        const std::string& args = "") {
    fs::path in = dir / ".stdin", out = dir / ".stdout", err = dir / ".stderr";
    spit(in, input);
    std::string cmd = "cd '" + dir.string() + "' && '" + exe + "' " + args + " < .stdin > .stdout 2> .stderr";
    int rc = std::system(cmd.c_str());
    RunResult r;
    if (rc != -1 && WIFEXITED(rc)) r.status = WEXITSTATUS(rc);
    r.out = slurp(out);
    r.err = slurp(err);
    fs::remove(in);
    fs::remove(out);
    fs::remove(err);
    return r;
}

// Runs the generator on a dialogue given as its answers.
inline RunResult run_generator(const fs::path& dir, const std::string& answers) {
    return run_in(dir, FM_GEN_EXE, answers);
}

// True when the console output holds `line` as a whole line.
inline bool has_line(const std::string& text, const std::string& line) {
    std::istringstream s(text);
    std::string l;
    while (std::getline(s, l))
        if (l == line) return true;
    return false;
}

}  // namespace fmtest
