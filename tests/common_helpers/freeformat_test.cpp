// Free-format reading (values over lines, the rest of a line ignored, the
// error lines) and writing (shortest text that reads back).
#include "common/freeformat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "common/literally.h"

namespace {

using fmtest::literally;

struct Reader {
    explicit Reader(const std::string& text, std::string source = "CASEFILE")
        : in(text), r(in, std::move(source)) {}
    std::istringstream in;
    fm::FreeReader r;
};

}  // namespace

TEST(FreeFormatRead, NumberForms) {
    Reader t("3, -2 +4\n0.5 .5 5. 1e-3 1.0E+02 1.0d0 -2.5D-1 7\n");
    int a, b, c;
    t.r.read("three integers", a, b, c);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, 4);
    float x[8];
    t.r.read("reals", x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7]);
    const float want[8] = {0.5f, 0.5f, 5.0f, 1e-3f, 100.0f, 1.0f, -0.25f, 7.0f};
    for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(x[k], want[k]) << k;
}

TEST(FreeFormatRead, ValuesSpanLinesAndTheRestIsIgnored) {
    Reader t("1\t2\n\n3 comment after the values\n4, 5 more text\r\n6\n");
    int a, b, c, d, e;
    t.r.read("three", a, b, c);  // takes lines 1 to 3, ignores the comment
    EXPECT_EQ(a + b + c, 6);
    EXPECT_EQ(t.r.line_no(), 3);
    t.r.read("one", d);  // starts on a new line: the 5 is skipped
    EXPECT_EQ(d, 4);
    t.r.read("one more", e);
    EXPECT_EQ(e, 6);
}

TEST(FreeFormatRead, ErrorLinesNameTheFileLineAndExpectation) {
    struct Row {
        std::string text, source, expect;
        bool integer;
    } rows[] = {
        {"1\nabc\n", "INDAT", "INDAT: line 2: expected an integer (value), found \"abc\"", true},
        {"1\n1.5\n", "INDAT", "INDAT: line 2: expected an integer (value), found \"1.5\"", true},
        {"1\n3000000000\n", "INDAT", "expected an integer (value), found \"3000000000\"", true},
        {"1\n", "INDAT", "INDAT: line 1: expected a real number (value), found end of input", false},
        {"1\n0.5x\n", "INDAT", "found \"0.5x\"", false},
        {"1\ne5\n", "INDAT", "found \"e5\"", false},
        {"1\n1.0e\n", "INDAT", "found \"1.0e\"", false},
        {"1\nyes\n", "", "FLUXMAREgen_3D: unreadable answer to \"value\": expected a real number, found \"yes\"",
         false},
        // finite texts beyond single precision would read as infinity
        {"1\n1e40\n", "INDAT",
         "INDAT: line 2: expected a real number within single precision (magnitude below 3.4e38) (value), "
         "found \"1e40\"",
         false},
        {"1\n-3.5E+38\n", "INDAT", "within single precision (magnitude below 3.4e38) (value), found \"-3.5E+38\"",
         false},
        {"1\n1d999\n", "", "answer to \"value\": expected a real number within single precision", false},
        // a long text is quoted by a short prefix, control bytes escaped
        {"1\n" + std::string(100, 'y') + "\x01\x1b[2J\n", "INDAT", "found \"" + std::string(40, 'y') + "...\"",
         false},
        {"1\n\x01\x1b[2J\n", "", "found \"\\x01\\x1b[2J\"", false},
        // an empty file is said to be empty, not "line 0"
        {"", "INDAT", "INDAT: the file is empty: expected an integer (first) on line 1", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EXIT(
            {
                Reader t(row.text, row.source);
                int first;
                t.r.read("first", first);
                if (row.integer) {
                    int v;
                    t.r.read("value", v);
                } else {
                    float v;
                    t.r.read("value", v);
                }
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), literally(row.expect));
    }
}

TEST(FreeFormatRead, TheLargestFloatReadsBackFromItsShortestText) {
    // "3.4028235e+38" lies above FLT_MAX but rounds to it, as does any text
    // below FLT_MAX plus half its last place.
    Reader t(fm::fmt_real(std::numeric_limits<float>::max()) + "\n-3.40282356e38\n");
    float a, b;
    t.r.read("largest", a);
    t.r.read("lowest", b);
    EXPECT_EQ(a, std::numeric_limits<float>::max());
    EXPECT_EQ(b, std::numeric_limits<float>::lowest());
}

TEST(FreeFormatWrite, ShortestTextThatReadsBack) {
    EXPECT_EQ(fm::fmt_real(7.0f), "7.0");
    EXPECT_EQ(fm::fmt_real(0.5f), "0.5");
    EXPECT_EQ(fm::fmt_real(1000.0f), "1000.0");
    EXPECT_EQ(fm::fmt_real(std::numeric_limits<float>::infinity()), "Infinity");
    for (float x : {0.1f, 1.0f / 3.0f, -9.81f, 1.0e-6f, 140142.86f, 3.4e38f, 1.4e-45f}) {
        const std::string s = fm::fmt_real(x);
        Reader t(s + "\n");
        float v;
        t.r.read("back", v);
        EXPECT_EQ(v, x) << s;
    }
}

TEST(FreeFormatWrite, LineSeparatesItemsByOneBlank) {
    fm::Line a;
    a << "No of Particles" << 229;
    EXPECT_EQ(a.str(), "No of Particles 229");
    fm::Line b;
    b << "dtmax: " << 0.5f;  // a text ending in a blank brings its own
    EXPECT_EQ(b.str(), "dtmax: 0.5");
    fm::Line c;
    c << 7 << " is not a valid Geometry";
    EXPECT_EQ(c.str(), "7 is not a valid Geometry");
    fm::Line d;
    d << 1.0f << 2 << -0.25f;
    EXPECT_EQ(d.str(), "1.0 2 -0.25");
}
