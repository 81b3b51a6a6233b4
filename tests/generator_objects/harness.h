// Runs one object builder in-process: scripted answers on standard input,
// the console captured, the auxiliary files opened in a scratch directory.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/run.h"
#include "generator/gen_routines.h"
#include "generator/gen_state.h"

namespace objtest {

namespace fs = std::filesystem;
using gen::gb;
using gen::gc;
using gen::gobj;
using gen::gp;

struct Pos {
    float x, y, z;
};

// A fresh generator state with the constants of the main dialogue and the
// chosen boundary model, as a domain builder hands it to its objects.
inline void fresh_state(int bc_kind) {
    gen::reset_generator_state();
    gc.g = 9.81f;
    gc.rho0 = 1000.0f;
    gc.gamma = 7.0f;
    gc.expont = 1.0f / 7.0f;
    gc.i_BC_kind = bc_kind;
    gc.i_geometry = 1;
    gc.vlx = 100.0f;  // a long tank: paddles stay inside it
    gc.laying_boundary = true;
}

// For the statement of a death test: a fresh state, anonymous auxiliary
// files, the answers on standard input and the console into the file
// `console`; then fn, which is expected to end the program.
inline void run_to_end(int bc_kind, const std::string& answers, const std::function<void()>& fn,
                       const std::string& console = "/dev/null") {
    fresh_state(bc_kind);
    gobj.f_obstacle = std::tmpfile();
    gobj.f_wavemaker = std::tmpfile();
    gobj.f_gate = std::tmpfile();
    if (!std::freopen(console.c_str(), "w", stdout)) return;
    static std::istringstream in;
    in.str(answers);
    in.clear();
    std::cin.rdbuf(in.rdbuf());
    std::cin.clear();
    fn();
}

// The state of fresh_state with the auxiliary files open in a scratch
// directory.
class Builder {
public:
    explicit Builder(int bc_kind) : dir_("objects-" + std::to_string(++serial())) {
        fresh_state(bc_kind);
        gobj.f_obstacle = std::fopen((dir_ / "obstacle").c_str(), "w");
        gobj.f_wavemaker = std::fopen((dir_ / "wavemaker").c_str(), "w");
        gobj.f_gate = std::fopen((dir_ / "gate").c_str(), "w");
    }
    ~Builder() { close_files(); }

    void close_files() {
        for (std::FILE** f : {&gobj.f_obstacle, &gobj.f_wavemaker, &gobj.f_gate})
            if (*f) {
                std::fclose(*f);
                *f = nullptr;
            }
    }

    // Runs fn with `answers` on standard input; returns the console text.
    std::string run(const std::string& answers, const std::function<void()>& fn) {
        std::istringstream in(answers);
        std::streambuf* old_in = std::cin.rdbuf(in.rdbuf());
        std::cin.clear();
        const fs::path out = dir_ / "console.txt";
        std::fflush(stdout);
        const int saved = ::dup(1);
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::close(fd);
        fn();
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
        std::cin.rdbuf(old_in);
        std::cin.clear();
        return fmtest::slurp(out);
    }

    // The lines of an auxiliary file once the builders are done.
    std::vector<std::string> file(const std::string& name) {
        close_files();
        return fmtest::lines_of(dir_ / name);
    }

    const fs::path& dir() const { return dir_.path(); }

private:
    static int& serial() {
        static int n = 0;
        return n;
    }
    fmtest::ScratchDir dir_;
};

inline Pos pos(int i) { return {gp.xp[i], gp.yp[i], gp.zp[i]}; }

// Particle i of the generator's state at (x, y, z).
inline void expect_at(int i, float x, float y, float z) {
    EXPECT_NEAR(gp.xp[i], x, 1e-6) << "particle " << i;
    EXPECT_NEAR(gp.yp[i], y, 1e-6) << "particle " << i;
    EXPECT_NEAR(gp.zp[i], z, 1e-6) << "particle " << i;
}

// Particles first..last.
inline std::vector<Pos> particles(int first, int last) {
    std::vector<Pos> v;
    for (int i = first; i <= last; ++i) v.push_back(pos(i));
    return v;
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream s(text);
    std::string l;
    while (std::getline(s, l)) v.push_back(l);
    return v;
}

inline double num(const std::string& s) { return std::stod(s); }

}  // namespace objtest
