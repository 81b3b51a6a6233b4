// Fixed-format real fields: exponent form with a mantissa in [0.1, 1),
// e.g. "  0.50000000E+00" (width 16, 8 digits) or "  0.5000000000E+00"
// (width 18, 10 digits), right-justified and padded with blanks.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fm {

// Formats v into out (which must hold width+1 chars). Correctly rounded to
// `digits` significant digits, carry included (0.999999999 -> 0.10...E+01).
// Non-finite values are written as "Infinity", "-Infinity" or "NaN",
// right-justified, which the matching reader reads back.
inline void format_e(char* out, double v, int width, int digits) {
    char body[64];
    if (std::isnan(v)) {
        std::snprintf(body, sizeof body, "NaN");
    } else if (std::isinf(v)) {
        std::snprintf(body, sizeof body, v < 0 ? "-Infinity" : "Infinity");
    } else if (v == 0.0) {
        std::snprintf(body, sizeof body, "0.%0*dE+00", digits, 0);
    } else {
        // d.ddd...e+XX with `digits` significant digits, correctly rounded
        // (the text of printf's "%.*e", without its cost per value).
        char sci[64];
        const std::to_chars_result r =
            std::to_chars(sci, sci + sizeof sci - 1, std::fabs(v), std::chars_format::scientific, digits - 1);
        *r.ptr = '\0';
        // sci = "D.DDDDDDDe+XX"; mantissa digits are sci[0] and sci[2..].
        char* b = body;
        if (v < 0) *b++ = '-';
        *b++ = '0';
        *b++ = '.';
        *b++ = sci[0];
        for (int i = 2; i < digits + 1; ++i) *b++ = sci[i];
        const int e10 = std::atoi(std::strchr(sci, 'e') + 1) + 1;
        *b++ = 'E';
        *b++ = e10 < 0 ? '-' : '+';
        const int a = std::abs(e10);
        if (a >= 100) *b++ = static_cast<char>('0' + a / 100);
        *b++ = static_cast<char>('0' + a / 10 % 10);
        *b++ = static_cast<char>('0' + a % 10);
        *b = '\0';
    }
    // right-justify; the body never exceeds the field for a float
    int len = static_cast<int>(std::strlen(body));
    if (len > width) len = width;
    std::memset(out, ' ', static_cast<size_t>(width - len));
    std::memcpy(out + (width - len), body, static_cast<size_t>(len));
    out[width] = '\0';
}

inline std::string format_e(double v, int width, int digits) {
    char buf[80];
    format_e(buf, v, width, digits);
    return std::string(buf);
}

// The 16-character, 8-digit field of particle records.
inline void e16(char* out, float v) { format_e(out, v, 16, 8); }
inline std::string e16(float v) { return format_e(v, 16, 8); }

// The 18-character, 10-digit field of the wedge positions file.
inline std::string e18(float v) { return format_e(v, 18, 10); }

// How a fixed field reads: a real, no real at all, or a finite number
// beyond single precision (which would read as infinity).
enum class FieldRead { real, not_real, beyond_float };

// Reads one fixed field of `width` characters starting at s (which must hold
// that many characters). Accepts blanks around the number, E or D exponents,
// and the non-finite texts above.
inline FieldRead read_field(const char* s, int width, float& v) {
    char buf[64];
    if (width >= static_cast<int>(sizeof buf)) return FieldRead::not_real;
    int n = 0;
    for (int i = 0; i < width; ++i) {
        char c = s[i];
        if (c == 'd' || c == 'D') c = 'E';
        if (c != ' ' && c != '\t') buf[n++] = c;
        else if (n > 0) {
            // blanks inside the number are not allowed
            for (int j = i; j < width; ++j)
                if (s[j] != ' ' && s[j] != '\t') return FieldRead::not_real;
            break;
        }
    }
    buf[n] = '\0';
    if (n == 0) return FieldRead::not_real;
    char* end = nullptr;
    double d = std::strtod(buf, &end);
    if (end != buf + n) return FieldRead::not_real;
    if (std::isfinite(d) || std::isnan(d)) {
        if (std::fabs(d) >= 0x1.ffffffp+127) return FieldRead::beyond_float;
    } else {
        // Infinity only from its own text, not from a finite number too large.
        const char* t = buf + (buf[0] == '+' || buf[0] == '-');
        if (*t != 'i' && *t != 'I') return FieldRead::beyond_float;
    }
    if (std::isfinite(d) && std::fabs(d) > 0x1.fffffep+127)  // rounds to the largest float
        d = std::copysign(0x1.fffffep+127, d);
    v = static_cast<float>(d);
    return FieldRead::real;
}

// As read_field; false for anything but a real within single precision.
inline bool parse_field(const char* s, int width, float& v) {
    return read_field(s, width, v) == FieldRead::real;
}

// What a field that did not read was expected to hold.
inline const char* field_expected(FieldRead r) {
    return r == FieldRead::beyond_float ? "a real number within single precision (magnitude below 3.4e38)"
                                        : "a real number";
}

}  // namespace fm
