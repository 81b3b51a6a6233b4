// The free-format reader on fuzzed text: the first byte chooses the kinds
// of the values read (integer, float, double) and whether the reader names
// a file or a question; the rest is the text. Every real read that is
// finite must survive the writer: fmt_real gives the shortest text, which
// reads back to the same float.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "common/freeformat.h"
#include "harness.h"

namespace {

void round_trip(float v) {
    if (!std::isfinite(v)) return;
    const std::string t = fm::fmt_real(v);
    double back = 0;
    if (!fm::parse_real(t, back) || static_cast<float>(back) != v) {
        std::fprintf(stderr, "fmt_real(%.9g) = \"%s\" does not read back\n", v, t.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fm::refusals_throw() = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const unsigned kinds = data[0];
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    fm::FreeReader r(in, (kinds & 1) ? "INDAT" : "");
    try {
        for (int k = 0; k < 64; ++k) {
            switch ((kinds >> (1 + (k % 3) * 2)) & 3) {
                case 0: {
                    int i = 0;
                    r.read("an integer", i);
                    break;
                }
                case 1: {
                    float a = 0, b = 0;
                    r.read("two reals", a, b);
                    round_trip(a);
                    round_trip(b);
                    break;
                }
                case 2: {
                    double d = 0;
                    r.read("a double", d);
                    round_trip(static_cast<float>(d));
                    break;
                }
                default: {
                    std::string line;
                    if (!r.next_line(line)) return 0;
                }
            }
        }
    } catch (const fm::Refusal& e) {
        fuzz::check_refusal(e);
    }
    return 0;
}
