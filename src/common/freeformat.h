// Free-format (list-directed) reading and writing.
//
// Reading: values are separated by blanks, tabs, commas or line ends. Every
// read starts on a new line, takes as many lines as it needs, and ignores
// whatever is left on the last line it used (so text after the values is a
// comment). Integers: optional sign and digits. Reals: 3, -2, 0.5, .5, 5.,
// 1e-3, 1.0E+02, 1.0d0. A value that cannot be read, or the end of input,
// ends the program with one line on standard error and exit status 1.
//
// Writing: items on one line separated by one blank (none after a text that
// already ends in a blank); reals in the shortest form that reads back to
// the same single-precision value.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <string>
#include <string_view>
#include <type_traits>

#include "fault.h"

namespace fm {

inline bool parse_int(std::string_view t, int& v) {
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (i == t.size()) return false;
    for (size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return false;
    long long x = std::strtoll(std::string(t).c_str(), nullptr, 10);
    if (x > 2147483647LL || x < -2147483648LL) return false;
    v = static_cast<int>(x);
    return true;
}

// Quotes an offending text for an error line: at most `max` characters
// (longer texts end in "..."), control and non-ASCII bytes written as \xNN.
inline std::string quote(std::string_view t, size_t max = 40) {
    static const char hex[] = "0123456789abcdef";
    std::string q = "\"";
    const size_t n = t.size() < max ? t.size() : max;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c < 32 || c >= 127 || c == '\\' || c == '"') {
            q += "\\x";
            q += hex[c >> 4];
            q += hex[c & 15];
        } else {
            q += static_cast<char>(c);
        }
    }
    if (n < t.size()) q += "...";
    return q + "\"";
}

// Largest magnitude that rounds to a finite float: FLT_MAX plus half its
// last place. A finite text beyond it would be read as infinity.
constexpr double float_limit = 0x1.ffffffp+127;

// Stores a double within float_limit as a float; values between FLT_MAX
// and the limit round to FLT_MAX, as a conversion would.
inline float to_float(double x) {
    constexpr double fmax = 0x1.fffffep+127;
    if (x > fmax) return 0x1.fffffep+127f;
    if (x < -fmax) return -0x1.fffffep+127f;
    return static_cast<float>(x);
}

inline bool parse_real(std::string_view t, double& v) {
    std::string s(t);
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') { ++i; ++digits; }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') { ++i; ++digits; }
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        s[i] = 'e';
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t ed = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') { ++i; ++ed; }
        if (ed == 0) return false;
    }
    if (i != n) return false;
    v = std::strtod(s.c_str(), nullptr);
    return true;
}

// A free-format reader over one stream. `source` names the stream in error
// messages: a file name, or empty for the console dialogue, where messages
// name the question instead.
class FreeReader {
public:
    FreeReader(std::istream& in, std::string source) : in_(in), source_(std::move(source)) {}

    // Reads the values in order; `what` names them (the prompt of the
    // dialogue, or the field names of a file record).
    template <class... T>
    void read(const std::string& what, T&... vals) {
        what_ = &what;
        have_line_ = false;
        (read_one(vals), ...);
        have_line_ = false;
    }

    // Next raw line (for fixed-format records); false at end of input.
    bool next_line(std::string& s) {
        if (!std::getline(in_, s)) return false;
        if (!s.empty() && s.back() == '\r') s.pop_back();
        ++line_no_;
        return true;
    }

    int line_no() const { return line_no_; }
    const std::string& source() const { return source_; }

    // Ends the program naming the source, the current line and the problem.
    [[noreturn]] void fail(const std::string& msg) const {
        if (source_.empty()) die("FLUXMAREgen_3D: " + msg);
        die(source_ + ": line " + std::to_string(line_no_) + ": " + msg);
    }

private:
    template <class T>
    void read_one(T& v) {
        std::string tok;
        bool got = next_token(tok);
        if constexpr (std::is_same_v<T, int>) {
            int x;
            if (!got) report("an integer", nullptr);
            if (!parse_int(tok, x)) report("an integer", &tok);
            v = x;
        } else {
            static_assert(std::is_floating_point_v<T>, "free-format read of int or real only");
            double x;
            if (!got) report("a real number", nullptr);
            if (!parse_real(tok, x)) report("a real number", &tok);
            if constexpr (std::is_same_v<T, float>) {
                if (!(std::fabs(x) < float_limit))
                    report("a real number within single precision (magnitude below 3.4e38)", &tok);
                v = to_float(x);
            } else {
                if (!std::isfinite(x)) report("a finite real number", &tok);
                v = static_cast<T>(x);
            }
        }
    }

    bool next_token(std::string& tok) {
        for (;;) {
            if (!have_line_) {
                if (!next_line(line_)) return false;
                pos_ = 0;
                have_line_ = true;
            }
            while (pos_ < line_.size() && is_sep(line_[pos_])) ++pos_;
            if (pos_ < line_.size()) {
                size_t b = pos_;
                while (pos_ < line_.size() && !is_sep(line_[pos_])) ++pos_;
                tok.assign(line_, b, pos_ - b);
                if (pos_ < line_.size()) ++pos_;  // one separator belongs to the value
                return true;
            }
            have_line_ = false;
        }
    }

    static bool is_sep(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

    [[noreturn]] void report(const char* expected, const std::string* found) const {
        std::string f = found ? quote(*found) : std::string("end of input");
        if (!found && line_no_ == 0 && !source_.empty())
            die(source_ + ": the file is empty: expected " + expected + " (" + *what_ + ") on line 1");
        if (source_.empty())
            die("FLUXMAREgen_3D: unreadable answer to \"" + *what_ + "\": expected " + expected +
                ", found " + f);
        die(source_ + ": line " + std::to_string(line_no_) + ": expected " + expected + " (" +
            *what_ + "), found " + f);
    }

    std::istream& in_;
    std::string source_;
    std::string line_;
    size_t pos_ = 0;
    bool have_line_ = false;
    int line_no_ = 0;
    const std::string* what_ = nullptr;
};

// Shortest text that reads back to the same float; whole numbers keep a
// decimal point ("7.0") so that they read as reals anywhere.
inline std::string fmt_real(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// One free-format line assembled from texts, integers and reals.
class Line {
public:
    Line& operator<<(const char* s) { return text(s); }
    Line& operator<<(const std::string& s) { return text(s); }
    Line& operator<<(int v) { return item(std::to_string(v)); }
    Line& operator<<(long v) { return item(std::to_string(v)); }
    Line& operator<<(float v) { return item(fmt_real(v)); }
    Line& operator<<(double v) { return item(fmt_real(static_cast<float>(v))); }
    const std::string& str() const { return s_; }

private:
    // A text that begins with a blank brings its own separator.
    Line& text(std::string_view t) {
        if (!s_.empty() && s_.back() != ' ' && !(t.size() && t[0] == ' ')) s_ += ' ';
        s_ += t;
        return *this;
    }
    Line& item(const std::string& t) {
        if (!s_.empty() && s_.back() != ' ') s_ += ' ';
        s_ += t;
        return *this;
    }
    std::string s_;
};

// Writes items as one line to f.
template <class... T>
inline void put_line(std::FILE* f, const T&... items) {
    Line l;
    (l << ... << items);
    std::fputs(l.str().c_str(), f);
    std::fputc('\n', f);
}

}  // namespace fm
