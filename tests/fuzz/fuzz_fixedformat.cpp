// The fixed-field reader on fuzzed text, 16 characters a field (the
// particle records) and whole blank-separated words (the normals file).
// What it reads and the writer formats must read back: the 16-character
// field to 8 digits, the 18-character field exactly.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/fixedformat.h"

namespace {

[[noreturn]] void fault(const char* what, float v, const std::string& t) {
    std::fprintf(stderr, "%s: %.9g -> \"%s\"\n", what, v, t.c_str());
    std::abort();
}

void check_writers(float v) {
    const std::string a = fm::e16(v), b = fm::e18(v);
    if (a.size() != 16) fault("e16 width", v, a);
    if (b.size() != 18) fault("e18 width", v, b);
    float ra = 0, rb = 0;
    if (!fm::parse_field(a.data(), 16, ra)) fault("e16 unreadable", v, a);
    if (!fm::parse_field(b.data(), 18, rb)) fault("e18 unreadable", v, b);
    if (std::isnan(v)) {
        if (!std::isnan(ra) || !std::isnan(rb)) fault("NaN does not read back", v, a);
        return;
    }
    if (rb != v) fault("e18 does not read back exactly", v, b);
    // 8 digits, then the rounding to float: within 1.2e-7 of the value
    // (subnormals to their spacing)
    const double tol = std::fmax(1.2e-7 * std::fabs(v), 1.5e-45);
    if (std::isinf(v) ? ra != v : std::fabs(static_cast<double>(ra) - v) > tol) fault("e16 beyond 8 digits", v, a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size = std::min<size_t>(size, 1024);  // a few records
    const char* s = reinterpret_cast<const char*>(data);
    float v = 0;
    for (size_t at = 0; at + 16 <= size; at += 16)
        if (fm::parse_field(s + at, 16, v)) check_writers(v);
    // words, as the normals file is read
    size_t i = 0;
    while (i < size) {
        while (i < size && (s[i] == ' ' || s[i] == '\n')) ++i;
        size_t b = i;
        while (i < size && s[i] != ' ' && s[i] != '\n') ++i;
        if (i > b && i - b < 60 && fm::parse_field(s + b, static_cast<int>(i - b), v)) check_writers(v);
    }
    return 0;
}
