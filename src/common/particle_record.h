// The particle record of IPART and of every snapshot (PART_nnnn,
// DETPART_nnnn, EPART): 12 real fields of 16 characters with no separator,
// 192 characters and a line end:
//   x y z (m), u v w (m/s), density (kg/m^3), pressure (Pa), mass (kg),
//   vorticity x y z (1/s).
// Each field is the exponent form of fixedformat.h ("  0.50000000E+00").
// This is the one codec of the record: the generator's IPART writer, the
// solver's snapshot writer, the IPART reader and the post-processing readers
// all use it.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fixedformat.h"

namespace fm {

constexpr int record_fields = 12;
constexpr int record_field_width = 16;
constexpr int record_width = record_fields * record_field_width;  // 192

inline const char* const record_field_names[record_fields] = {
    "xp", "yp", "zp", "up", "vp", "wp", "rhop", "p", "pm", "vort_x", "vort_y", "vort_z"};

// One 16-character field (no terminator), the same text as e16 with one
// conversion instead of three.
inline void encode_field(char* out, float v) {
    if (v == 0.0f) {
        std::memcpy(out, "  0.00000000E+00", 16);
        return;
    }
    if (!std::isfinite(v)) {
        char f[17];
        e16(f, v);
        std::memcpy(out, f, 16);
        return;
    }
    char sci[32];
    const std::to_chars_result r =
        std::to_chars(sci, sci + sizeof sci - 1, std::fabs(static_cast<double>(v)), std::chars_format::scientific, 7);
    *r.ptr = '\0';
    // sci = "D.DDDDDDDe+XX" (the text of printf's "%.7e"): a float's decimal
    // exponent has two digits.
    const int e10 = std::atoi(sci + 10) + 1;
    char* p = out;
    *p++ = ' ';
    *p++ = v > 0.0f ? ' ' : '-';
    *p++ = '0';
    *p++ = '.';
    *p++ = sci[0];
    std::memcpy(p, sci + 2, 7);
    p += 7;
    *p++ = 'E';
    *p++ = e10 < 0 ? '-' : '+';
    const int a = std::abs(e10);
    *p++ = static_cast<char>('0' + a / 10);
    *p = static_cast<char>('0' + a % 10);
}

// The record of v[0..11] and its line end: record_width + 1 bytes, no
// terminator.
inline void encode_record(char* out, const float v[record_fields]) {
    for (int c = 0; c < record_fields; ++c) encode_field(out + record_field_width * c, v[c]);
    out[record_width] = '\n';
}

// The form the writers produce without its blanks and sign: "0.", 8
// digits, "E", sign, 2 digits (14 characters at s), as a real of sign
// `neg`, converted with the rounding of strtod (mantissa and power of ten
// are exact doubles, so their correctly rounded product or quotient is the
// correctly rounded value). False for any other text, and for exponents
// this conversion does not cover: those go through parse_field.
inline bool decode_fixed_form(const char* s, bool neg, float& v) {
    if (s[0] != '0' || s[1] != '.' || s[10] != 'E' || (s[11] != '+' && s[11] != '-')) return false;
    long m = 0;
    bool digits = true;
    for (int k = 2; k < 10; ++k) {
        const unsigned d = static_cast<unsigned>(s[k] - '0');
        digits = digits && d < 10;
        m = m * 10 + static_cast<long>(d);
    }
    const unsigned e1 = static_cast<unsigned>(s[12] - '0');
    const unsigned e2 = static_cast<unsigned>(s[13] - '0');
    if (!digits || e1 >= 10 || e2 >= 10) return false;
    int e = static_cast<int>(e1 * 10 + e2);
    if (s[11] == '-') e = -e;
    const int k = e - 8;  // value = m * 10^k
    static const double p10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (k < -22 || k > 22) return false;
    const double d = k >= 0 ? static_cast<double>(m) * p10[k] : static_cast<double>(m) / p10[-k];
    v = static_cast<float>(neg ? -d : d);
    return true;
}

// One field of 16 characters: the writers' form (blanks, an optional sign
// and decode_fixed_form's 14 characters) directly, any other text through
// parse_field.
inline bool decode_field(const char* s, float& v) {
    int i = 0;
    while (i < 16 && s[i] == ' ') ++i;
    bool neg = false;
    if (i < 16 && s[i] == '-') {
        neg = true;
        ++i;
    }
    if (16 - i == 14 && decode_fixed_form(s + i, neg, v)) return true;
    return parse_field(s, 16, v);
}

// Outcome of decoding one record.
struct RecordStatus {
    enum Kind { ok, short_line, bad_field, non_finite } kind = ok;
    int field = 0;        // 1..12 for bad_field and non_finite
    size_t length = 0;    // length of the line
};

// Decodes one line (without its line end) into v[0..11]. Characters beyond
// column 192 are ignored. Values that are not finite numbers are refused.
inline RecordStatus decode_record(std::string_view line, float v[record_fields]) {
    RecordStatus st;
    st.length = line.size();
    if (line.size() < static_cast<size_t>(record_width)) {
        st.kind = RecordStatus::short_line;
        return st;
    }
    for (int c = 0; c < record_fields; ++c) {
        if (!decode_field(line.data() + record_field_width * c, v[c])) {
            st.kind = RecordStatus::bad_field;
            st.field = c + 1;
            return st;
        }
        if (!std::isfinite(v[c])) {
            st.kind = RecordStatus::non_finite;
            st.field = c + 1;
            return st;
        }
    }
    return st;
}

// Text of a field for a message: control bytes escaped.
inline std::string record_field_text(std::string_view line, int field) {
    std::string out;
    const std::string_view t = line.substr(static_cast<size_t>(record_field_width * (field - 1)),
                                           record_field_width);
    for (char ch : t) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7f) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            out += b;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else {
            out += ch;
        }
    }
    return out;
}

// What a failed decode expected and found, for "FILE: line N: <text>".
inline std::string record_error(const RecordStatus& st, std::string_view line) {
    if (st.kind == RecordStatus::short_line)
        return "expected 12 fields of 16 characters (192), found a line of " +
               std::to_string(st.length) + " characters";
    const int c = st.field;
    const std::string where = "field " + std::to_string(c) + " (" + record_field_names[c - 1] +
                              ", columns " + std::to_string(16 * (c - 1) + 1) + "-" +
                              std::to_string(16 * c) + ")";
    if (st.kind == RecordStatus::non_finite)
        return "expected a finite number in " + where + ", found \"" + record_field_text(line, c) + "\"";
    return "expected a real number in " + where + ", found \"" + record_field_text(line, c) + "\"";
}

}  // namespace fm
