// Output files whose every operation is checked: create, write, flush,
// close and rename. A failure ends the program with one line on standard
// error naming the file and the system's reason, exit status 1. A file
// written under a temporary name ("staged") appears under its own name only
// when it is complete; on a failure its temporary is removed.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "freeformat.h"

namespace fm {

// Name that prefixes the messages ("FLUXMARE_3D"); empty for none.
inline std::string& program_name() {
    static std::string name;
    return name;
}

// "<program>: <file>: cannot <action>: <reason>" and exit status 1.
[[noreturn]] inline void die_io(const std::string& file, const std::string& action, int err) {
    std::string m = program_name().empty() ? std::string() : program_name() + ": ";
    m += file + ": cannot " + action + ": " + (err != 0 ? std::strerror(err) : "input/output error");
    die(m);
}

// Standard output: a write that failed (a full disk, a closed pipe) ends the
// program like a file's.
inline void check_console() {
    const int e = errno;
    if (std::ferror(stdout)) die_io("standard output", "write", e);
}

inline void flush_console() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) die_io("standard output", "write", errno);
}

// Temporary name of a staged file: ".NAME.part" in the same directory.
inline std::string staged_name(const std::string& name) {
    const size_t slash = name.rfind('/');
    const size_t b = slash == std::string::npos ? 0 : slash + 1;
    return name.substr(0, b) + "." + name.substr(b) + ".part";
}

// The same checks for a plain stream that several writers append to (the
// generator's auxiliary files): create_file() opens it, close_file() checks
// every earlier write and the close; a file that failed is removed when
// asked, so that no truncated file is left behind.
inline std::FILE* create_file(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "w");
    if (!f) {
        const int e = errno;
        die_io(name, "create the file", e);
    }
    return f;
}

inline void close_file(std::FILE*& f, const std::string& name, bool remove_on_failure = true) {
    if (!f) return;
    const bool bad = std::fflush(f) != 0 || std::ferror(f);
    int e = errno;
    const bool closed = std::fclose(f) == 0;
    if (!closed && !bad) e = errno;
    f = nullptr;
    if (bad || !closed) {
        if (remove_on_failure) std::remove(name.c_str());
        die_io(name, "write", e);
    }
}

class OutputFile {
public:
    enum class Mode {
        replace,  // created, or replaced when it exists; written in place
        staged,   // written under staged_name(), renamed into place by close()
        append,   // written after what the file holds (created when absent)
    };

    OutputFile() = default;
    explicit OutputFile(const std::string& name, Mode mode = Mode::replace) { open(name, mode); }
    ~OutputFile() { abandon(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void open(const std::string& name, Mode mode = Mode::replace) {
        abandon();
        name_ = name;
        staged_ = mode == Mode::staged;
        path_ = staged_ ? staged_name(name) : name;
        f_ = std::fopen(path_.c_str(), mode == Mode::append ? "a" : "w");
        if (!f_) {
            const int e = errno;
            die_io(name_, "create the file", e);
        }
    }

    // Takes a stream that is already open (a test's temporary file); close()
    // closes it.
    void adopt(std::FILE* f, const std::string& name) {
        abandon();
        f_ = f;
        name_ = name;
        path_ = name;
        staged_ = false;
    }

    bool is_open() const { return f_ != nullptr; }
    const std::string& name() const { return name_; }
    std::FILE* stream() const { return f_; }

    void write(const void* data, size_t n) {
        if (n > 0 && std::fwrite(data, 1, n, f_) != n) fail("write");
    }
    void text(const std::string& s) { write(s.data(), s.size()); }

    // One free-format line (freeformat.h's Line) and its line end.
    template <class... T>
    void line(const T&... items) {
        Line l;
        (l << ... << items);
        std::string s = l.str();
        s += '\n';
        text(s);
    }

    void flush() {
        if (std::fflush(f_) != 0 || std::ferror(f_)) fail("write");
    }

    // Bytes written so far (after a flush).
    long long size() {
        flush();
        const long long n = std::ftell(f_);
        if (n < 0) fail("write");
        return n;
    }

    // Flushes and closes; a staged file then takes its own name.
    void close() {
        if (!f_) return;
        const bool bad = std::fflush(f_) != 0 || std::ferror(f_);
        int e = errno;
        const bool closed = std::fclose(f_) == 0;
        if (!closed && !bad) e = errno;
        f_ = nullptr;
        if (bad || !closed) {
            if (staged_) std::remove(path_.c_str());
            die_io(name_, "write", e);
        }
        if (staged_ && std::rename(path_.c_str(), name_.c_str()) != 0) {
            e = errno;
            std::remove(path_.c_str());
            die_io(name_, "rename " + path_ + " to it", e);
        }
    }

    // Closes without checks; a staged file is removed. For abandoned files
    // and for ending on another error.
    void abandon() {
        if (!f_) return;
        std::fclose(f_);
        f_ = nullptr;
        if (staged_) std::remove(path_.c_str());
    }

private:
    [[noreturn]] void fail(const char* action) {
        const int e = errno;
        abandon();
        die_io(name_, action, e);
    }

    std::FILE* f_ = nullptr;
    std::string name_, path_;
    bool staged_ = false;
};

}  // namespace fm
