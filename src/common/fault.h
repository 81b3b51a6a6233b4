// How a refusal ends a program.
//
// The programs flush standard output, run the cleanup registered with
// on_quit and exit with the status. Builds made with FM_FAULT_THROWS (the
// fuzz harnesses) throw fm::Refusal instead, carrying the status and the
// message, so that a refused input returns to the caller; nothing is
// printed then.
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

// Ends the program with `status`; `message` has been printed already (or,
// in throwing builds, travels with the exception).
[[noreturn]] inline void quit(int status, const std::string& message = std::string()) {
    std::fflush(stdout);
    if (QuitHook h = quit_hook()) h();
#ifdef FM_FAULT_THROWS
    throw Refusal{status, message};
#else
    (void)message;
    std::exit(status);
#endif
}

// One line on standard error, then status 1.
[[noreturn]] inline void die(const std::string& msg) {
#ifndef FM_FAULT_THROWS
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", msg.c_str());
#endif
    quit(1, msg);
}

}  // namespace fm
