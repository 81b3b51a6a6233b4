// Control of one run by the driver: the lock that keeps a second solver out
// of the case directory, the stop requested by SIGINT or SIGTERM, and the
// progress line shown on standard error while it is a terminal.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "../common/output_file.h"

namespace sol {

// ---------------------------------------------------------------- lock

// FLUXMARE_3D.lock holds the process id of the solver running in the
// directory, under an advisory lock that the system drops when the process
// ends, however it ends: a lock file left by a killed run is taken over.
class RunLock {
public:
    static constexpr const char* file = "FLUXMARE_3D.lock";

    void take() {
        for (int attempt = 0; attempt < 10; ++attempt) {
            const int fd = ::open(file, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0) {
                const int e = errno;
                fm::die_io(file, "create the lock file", e);
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int e = errno;
                const std::string holder = read_pid(fd);
                ::close(fd);
                if (e == EWOULDBLOCK)
                    fm::die("FLUXMARE_3D: another solver" + (holder.empty() ? std::string() : " (process " + holder + ")") +
                            " is running in this directory (lock file " + file +
                            "); wait for it to end, or run this case in a directory of its own");
                fm::die_io(file, "lock", e);
            }
            // The file may have been removed by the solver that held it
            // between our open and our lock: lock the file that is there.
            struct stat held, now;
            if (::fstat(fd, &held) == 0 && ::stat(file, &now) == 0 && held.st_ino == now.st_ino &&
                held.st_dev == now.st_dev) {
                const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
                if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
                    const int e = errno;
                    ::close(fd);
                    fm::die_io(file, "write", e);
                }
                fd_ = fd;
                return;
            }
            ::close(fd);
        }
        fm::die(std::string("FLUXMARE_3D: cannot take the lock file ") + file + ": it keeps being replaced");
    }

    // Removes the file while still holding the lock, then lets it go.
    void release() {
        if (fd_ < 0) return;
        ::unlink(file);
        ::close(fd_);
        fd_ = -1;
    }

private:
    static std::string read_pid(int fd) {
        char buf[32] = {0};
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        std::string s;
        for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) s += buf[i];
        return s;
    }

    int fd_ = -1;
};

// ------------------------------------------------------------- signals

// SIGINT and SIGTERM ask the run to stop after the current step; a second
// one ends it at once (the handler is reset by the first).
inline volatile std::sig_atomic_t stop_signal = 0;

inline void on_stop_signal(int sig) { stop_signal = sig; }

inline void catch_stop_signals() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_stop_signal;
    sa.sa_flags = SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

inline const char* signal_name(int sig) { return sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "a signal"; }

// -------------------------------------------------------- progress line

// One line on standard error, drawn after the first step and rewritten in
// place about twice a second:
// simulated time, share of tmax, steps and particle-steps per second of
// wall-clock time, and the time left at the rate so far. Shown only while
// standard error is a terminal.
class ProgressLine {
public:
    using clock = std::chrono::steady_clock;

    void start(float time, float tmax, int np) {
        on_ = ::isatty(STDERR_FILENO) == 1;
        t0_ = time;
        tmax_ = tmax;
        np_ = np;
        steps_ = 0;
        begin_ = last_ = clock::now();
    }

    void step(float time) {
        ++steps_;
        if (!on_) return;
        const clock::time_point now = clock::now();
        if (steps_ > 1 && now - last_ < std::chrono::milliseconds(500)) return;
        last_ = now;
        const double wall = std::max(1e-9, std::chrono::duration<double>(now - begin_).count());
        const double sim_rate = (time - t0_) / wall;
        const double left = sim_rate > 0.0 ? (tmax_ - time) / sim_rate : -1.0;
        char eta[32] = "--:--:--";
        if (left >= 0.0 && left < 1e7) {
            const long s = std::lround(left);
            std::snprintf(eta, sizeof eta, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
        }
        const double share = tmax_ > 0.0f ? 100.0 * time / tmax_ : 100.0;
        std::fprintf(stderr, "\r t = %.6g s  %5.1f %% of tmax  %.4g steps/s  %.3g particle-steps/s  left %s\033[K",
                     static_cast<double>(time), share, steps_ / wall, steps_ / wall * np_, eta);
        std::fflush(stderr);
        shown_ = true;
    }

    // Clears the line before other output takes its place.
    void clear() {
        if (!shown_) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        shown_ = false;
    }

private:
    bool on_ = false, shown_ = false;
    float t0_ = 0.0f, tmax_ = 0.0f;
    int np_ = 0;
    long long steps_ = 0;
    clock::time_point begin_, last_;
};

}  // namespace sol
