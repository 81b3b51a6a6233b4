// How a refusal ends a program.
//
// The programs flush standard output, run the cleanup registered with
// on_quit and exit with the status. A harness that calls the programs'
// code in-process (the fuzz targets) sets refusals_throw(): a refusal then
// throws fm::Refusal, carrying the status and the message, and prints
// nothing.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fm {

struct Refusal {
    int status;
    std::string message;
};

using QuitHook = void (*)();

inline QuitHook& quit_hook() {
    static QuitHook h = nullptr;
    return h;
}

// Registers the one cleanup to run before the program ends on a refusal
// (e.g. removing unfinished output files); replaces an earlier one.
inline void on_quit(QuitHook h) { quit_hook() = h; }

// Registers what a program does before it ends early with success (after
// --help): under MPI, finalising it, without which mpirun reports the end
// as a failure.
inline QuitHook& early_end_hook() {
    static QuitHook h = nullptr;
    return h;
}

// Ends the program with status 0 before its work began.
[[noreturn]] inline void end_early() {
    std::fflush(stdout);
    if (QuitHook h = early_end_hook()) h();
    std::exit(0);
}

// False in the programs; set by in-process harnesses only.
inline bool& refusals_throw() {
    static bool on = false;
    return on;
}

// Ends the program with `status`; `message` has been printed already
// (when refusals throw, it travels with the exception instead).
[[noreturn]] inline void quit(int status, const std::string& message = std::string()) {
    std::fflush(stdout);
    if (QuitHook h = quit_hook()) h();
    if (refusals_throw()) throw Refusal{status, message};
    std::exit(status);
}

// Among several processes of one run, the name of this one ("rank 3"),
// put after the program's name in the messages of its refusals; empty
// otherwise.
inline std::string& process_label() {
    static std::string s;
    return s;
}

inline std::string labelled(const std::string& msg) {
    const std::string& l = process_label();
    if (l.empty()) return msg;
    const size_t c = msg.find(": ");
    if (c == std::string::npos || msg.find(' ') < c) return l + ": " + msg;
    return msg.substr(0, c + 2) + l + ": " + msg.substr(c + 2);
}

// One line on standard error, then status 1.
[[noreturn]] inline void die(const std::string& msg) {
    if (!refusals_throw()) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", labelled(msg).c_str());
    }
    quit(1, msg);
}

}  // namespace fm
