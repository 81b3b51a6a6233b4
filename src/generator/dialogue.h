// Console dialogue of the generator: one line per message on standard
// output, answers read in free format from standard input and echoed.
#pragma once

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "../common/freeformat.h"
#include "../common/output_file.h"
#include "gen_state.h"

namespace gen {

struct Console {
    fm::FreeReader in{std::cin, ""};
    std::string last_prompt;
};
inline Console console;

// Files this run has created, so that a dialogue that fails leaves none
// of them behind.
inline std::vector<std::string>& files_written() {
    static std::vector<std::string> names;
    return names;
}

// Records a file about to be created by this run.
inline void creating_file(const std::string& name) {
    for (const std::string& n : files_written())
        if (n == name) return;
    files_written().push_back(name);
}

// Removes every file this run created (on a refusal).
inline void remove_files_written() {
    for (const std::string& n : files_written()) std::remove(n.c_str());
    files_written().clear();
}

// Writes one console line made of the items (texts, integers, reals).
template <class... T>
inline void say(const T&... items) {
    fm::Line l;
    (l << ... << items);
    std::fputs(l.str().c_str(), stdout);
    std::fputc('\n', stdout);
    if (!l.str().empty()) console.last_prompt = l.str();
}

inline void blank() { std::fputc('\n', stdout); }

// Reads the answer to the question just asked (its last line names it in
// error reports).
template <class... T>
inline void ask(T&... vals) {
    fm::flush_console();  // a console that cannot be written ends the dialogue
    console.in.read(console.last_prompt, vals...);
}

// Echoes the values read on one line.
template <class... T>
inline void echo(const T&... vals) {
    fm::Line l;
    (l << ... << vals);
    std::fputs(l.str().c_str(), stdout);
    std::fputc('\n', stdout);
}

// Reads and echoes.
template <class... T>
inline void ask_echo(T&... vals) {
    ask(vals...);
    echo(vals...);
}

// Refuses an answer that cannot make a case: one line naming the question,
// the answer and what was expected; nothing of the case is left behind.
[[noreturn]] inline void refuse_answer(const std::string& question, const std::string& found,
                                       const std::string& expected) {
    fm::die("FLUXMAREgen_3D: answer to \"" + question + "\" is " + found + ": expected " + expected);
}

// Ends the program after one of the dialogue's own fixed messages (already
// written to the console): the case is not finished, so the status is 1.
[[noreturn]] inline void end_program() { fm::quit(1); }

// Capacity errors: one line on standard error, status 1, before the main
// case files are written; it names the option that lifts the capacity.
[[noreturn]] inline void capacity_exceeded(const std::string& what) {
    fm::die("FLUXMAREgen_3D: " + what + "; no case files written" +
            (capacity.lifted ? " (capacity set by --max-particles " + std::to_string(capacity.npar) +
                                   "; give a larger N)"
                             : std::string(" (FLUXMAREgen_3D --max-particles N lifts the capacity)")));
}

}  // namespace gen
