// Runs the beach builder in-process on scripted answers, with the console
// captured and the working directory set to a scratch directory.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/run.h"
#include "generator/gen_routines.h"
#include "generator/gen_state.h"
#include "generator/object_common.h"

namespace beachtest {

namespace fs = std::filesystem;
using gen::gc;
using gen::gobj;
using gen::gp;

// Case parameters the main dialogue sets before it calls the builder.
inline void set_case(int bc_kind, int lattice, float h_SWL, float coef = 10.0f) {
    gen::reset_generator_state();
    gc.g = 9.81f;
    gc.rho0 = 1000.0f;
    gc.gamma = 7.0f;
    gc.expont = 1.0f / gc.gamma;
    gc.i_BC_kind = bc_kind;
    gc.i_geometry = 2;
    gc.lattice = lattice;
    gc.vnorm_mass = lattice == 1 ? 1.0f : 0.5f;
    gc.h_SWL = h_SWL;
    gc.coef = coef;
    gc.coef2 = coef * coef;
    gc.B = gc.coef2 * gc.rho0 * gc.g * gc.h_SWL / 7.0f;
}

// Runs fn in dir with `answers` on standard input; returns the console text.
inline std::string run_captured(const fs::path& dir, const std::string& answers,
                                const std::function<void()>& fn) {
    std::istringstream in(answers);
    std::streambuf* old_in = std::cin.rdbuf(in.rdbuf());
    const fs::path old_cwd = fs::current_path();
    fs::current_path(dir);
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int fd = ::open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::close(fd);
    fn();
    gen::write_auxiliary_files();  // as the main dialogue does once every answer is checked
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    fs::current_path(old_cwd);
    std::cin.rdbuf(old_in);
    return fmtest::slurp(dir / "console.txt");
}

// The answers of one beach dialogue, one question per line.
struct BeachAnswers {
    std::string dims = "10 1 2";
    std::string spacing = "0.5 0.5 0.5";
    std::string vlx1 = "4";
    std::string beta = "10";
    std::string periodic = "0 0 0";
    std::string wavemaker = "0";
    std::string paddle;  // the paddle's answers and the repeat question
    std::string obstacle = "0";
    std::string gate = "0";
    std::string wedge = "0";
    std::string wedge_answers;  // the wedge's own dialogue
    std::string flat = "0", flat_block;
    std::string inclined = "0", inclined_block;
    std::string wave = "0", wave_answers;

    std::string text() const {
        std::string s;
        auto add = [&s](const std::string& a) {
            if (!a.empty()) s += a + "\n";
        };
        for (const std::string* a : {&dims, &spacing, &vlx1, &beta, &periodic, &wavemaker,
                                     &obstacle, &paddle, &gate, &wedge, &wedge_answers, &flat,
                                     &flat_block, &inclined, &inclined_block, &wave,
                                     &wave_answers})
            add(*a);
        return s;
    }
};

inline void call_beach() {
    gen::BEACH(gc.g, gc.expont, gc.dx, gc.dy, gc.dz);
}

inline std::string run_beach(const fs::path& dir, const BeachAnswers& a) {
    return run_captured(dir, a.text(), call_beach);
}

// Particle numbers i in [first, last] for which pred holds.
template <class P>
inline std::vector<int> select(int first, int last, P pred) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i)
        if (pred(i)) v.push_back(i);
    return v;
}

}  // namespace beachtest
