// Shared setup of the fuzz targets: refusals throw instead of ending the
// process, the console goes to /dev/null, and every process works in a
// scratch directory of its own (libFuzzer's -jobs run several at once),
// under /dev/shm when there is one (or FM_FUZZ_TMP).
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/fault.h"

namespace fuzz {

namespace fs = std::filesystem;

inline fs::path& scratch() {
    static fs::path p;
    return p;
}

inline void remove_scratch() {
    std::error_code ec;
    if (!scratch().empty()) fs::remove_all(scratch(), ec);
}

// Paths among libFuzzer's arguments (corpus directories, inputs, artifact
// prefix, dictionary) made absolute, since the target changes directory.
// The program itself cannot be (libFuzzer refuses a changed argv[0]): with
// -fork, which runs it again, name it by an absolute path.
inline void absolute_paths(int* argc, char*** argv) {
    static std::vector<std::string> kept;
    kept.reserve(static_cast<size_t>(*argc));
    const std::string self = (*argv)[0];
    bool forks = false;
    for (int i = 1; i < *argc; ++i) forks = forks || std::string((*argv)[i]).rfind("-fork=", 0) == 0;
    if (forks && self[0] != '/' && self.find('/') != std::string::npos) {
        std::fprintf(stderr, "with -fork, run the target by its absolute path (%s)\n",
                     fs::absolute(self).lexically_normal().c_str());
        std::exit(2);
    }
    for (int i = 1; i < *argc; ++i) {
        std::string a = (*argv)[i];
        std::string prefix;
        if (a[0] == '-') {
            const size_t eq = a.find('=');
            const std::string opt = a.substr(0, eq == std::string::npos ? 0 : eq + 1);
            if (opt != "-artifact_prefix=" && opt != "-exact_artifact_path=" && opt != "-dict=") continue;
            prefix = opt;
            a = a.substr(opt.size());
        }
        if (a.empty() || a[0] == '/') continue;
        const bool dir_prefix = a.back() == '/';
        std::string abs = fs::absolute(a).lexically_normal().string();
        if (dir_prefix && abs.back() != '/') abs += '/';
        kept.push_back(prefix + abs);
        (*argv)[i] = kept.back().data();
    }
}

// Enters a fresh scratch directory and silences standard output.
inline void setup(int* argc, char*** argv) {
    absolute_paths(argc, argv);
    fm::refusals_throw() = true;
    // memory-backed when possible: every input is written as a file
    fs::path base = fs::temp_directory_path();
    std::error_code ec;
    if (const char* d = std::getenv("FM_FUZZ_TMP")) base = d;
    else if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
    std::string tmpl = (base / "fmfuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    scratch() = tmpl;
    fs::current_path(scratch());
    std::atexit(remove_scratch);
    if (!std::getenv("FM_FUZZ_VERBOSE")) {
        if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    }
}

inline std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void spit(const fs::path& p, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// A refusal has a non-zero status and its message (none after one of the
// dialogue's own console messages) one line. With FM_FUZZ_STRICT_MESSAGES
// set, the message must also be short and free of raw control bytes.
inline void check_refusal(const fm::Refusal& r) {
    bool ok = r.status != 0 && r.message.find('\n') == std::string::npos;
    if (ok && std::getenv("FM_FUZZ_STRICT_MESSAGES")) {
        ok = r.message.size() <= 400;
        for (char c : r.message) ok = ok && static_cast<unsigned char>(c) >= 32 && c != 127;
    }
    if (!ok) {
        std::fprintf(stderr, "bad refusal (status %d): \"%s\"\n", r.status, r.message.c_str());
        std::abort();
    }
    if (std::getenv("FM_FUZZ_VERBOSE")) std::fprintf(stderr, "refused: %s\n", r.message.c_str());
}

}  // namespace fuzz
