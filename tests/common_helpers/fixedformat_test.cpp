// Fixed-format fields of particle records: exponent form, mantissa in
// [0.1, 1), correctly rounded, right-justified.
#include "common/fixedformat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Checks the writing and the reading of fields against exact expectations and against each other.
// The first two tests compare format_e, e16 and e18 with literal texts, the next two send floats
// through e16 and back through parse_field, and the last gives hand-written fields to parse_field
// and read_field, some of which must be refused. The tests share no state and can run in any
// order.
TEST(FixedFormat, SixteenCharacterFields) {
    struct Row {
        double v;
        const char* text;
    } rows[] = {
        {0.5, "  0.50000000E+00"},
        {0.0, "  0.00000000E+00"},
        {1000.0, "  0.10000000E+04"},
        {1.0, "  0.10000000E+01"},
        {-0.05f, " -0.50000001E-01"},  // the float nearest 0.05 is 0.050000000745
        {-981.0, " -0.98100000E+03"},
        {123456.789f, "  0.12345679E+06"},
        {0.999999999, "  0.10000000E+01"},  // rounding carries into the exponent
        {0.099999999999, "  0.10000000E+00"},
        {-0.999999999, " -0.10000000E+01"},
        {1.0e-10, "  0.10000000E-09"},
        {3.0e38, "  0.30000000E+39"},
        {0.125, "  0.12500000E+00"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // The table widens its float entries to double, so -0.05f keeps its single-precision error
        // and prints as -0.50000001E-01, where the double -0.05 would print as -0.50000000E-01.
        const std::string s = fm::format_e(r.v, 16, 8);
        EXPECT_EQ(s, r.text);
        EXPECT_EQ(s.size(), 16u);
    }
    EXPECT_EQ(fm::e16(0.5f), "  0.50000000E+00");
}

TEST(FixedFormat, EighteenCharacterFields) {
    EXPECT_EQ(fm::e18(0.5f), "  0.5000000000E+00");
    EXPECT_EQ(fm::e18(0.0f), "  0.0000000000E+00");
    EXPECT_EQ(fm::e18(-2.5f), " -0.2500000000E+01");
    // Eleven nines do not fit in ten digits: the value rounds up to 1, so the mantissa becomes 0.1
    // and the exponent goes from 0 to 1, with the width still 18.
    EXPECT_EQ(fm::format_e(0.99999999999, 18, 10), "  0.1000000000E+01");
    EXPECT_EQ(fm::e18(1.0e-5f).size(), 18u);
}

TEST(FixedFormat, NonFiniteValuesReadBack) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::string pos = fm::e16(inf), neg = fm::e16(-inf), nan = fm::e16(std::nanf(""));
    // The reads below pass a width of 16, so each of these texts has to fill it exactly.
    for (const std::string* s : {&pos, &neg, &nan}) EXPECT_EQ(s->size(), 16u) << *s;
    float v = 0.0f;
    ASSERT_TRUE(fm::parse_field(pos.c_str(), 16, v)) << pos;
    EXPECT_TRUE(std::isinf(v) && v > 0);
    ASSERT_TRUE(fm::parse_field(neg.c_str(), 16, v)) << neg;
    EXPECT_TRUE(std::isinf(v) && v < 0);
    ASSERT_TRUE(fm::parse_field(nan.c_str(), 16, v)) << nan;
    EXPECT_TRUE(std::isnan(v));
}

TEST(FixedFormat, FieldsReadBackToTheSameFloat) {
    // 8 significant digits keep a float to within half a unit of the 8th digit.
    for (float x : {0.5f, -0.05f, 1000.9972f, 9.81f, 1.0e-7f, -3.4e38f, 1.17549435e-38f, 0.02f}) {
        const std::string s = fm::e16(x);
        float v = 0.0f;
        ASSERT_TRUE(fm::parse_field(s.c_str(), 16, v)) << s;
        // Neighbouring floats differ by at least about 6e-8 of their value, so this tolerance
        // accepts only x itself. For 1000.9972 it is about 5e-6, while the floats there are about
        // 6.1e-5 apart.
        EXPECT_NEAR(v, x, 5e-9 * std::fabs(x)) << s;
    }
}

TEST(FixedFormat, ParsingFields) {
    struct Row {
        const char* field;
        bool ok;
        float v;
    } rows[] = {
        {"  0.50000000E+00", true, 0.5f},
        {" -0.50000001E-01", true, -0.05f},
        {"         0.5D+01", true, 5.0f},
        {"1.5             ", true, 1.5f},
        {"               7", true, 7.0f},
        {"                ", false, 0.0f},
        {"   1.0   2.0    ", false, 0.0f},
        {"    0.5E+00xyz  ", false, 0.0f},
        {"           abcde", false, 0.0f},
        {"  0.10000000E+41", false, 0.0f},  // finite, beyond single precision
        {"       -1.0E+999", false, 0.0f},
        {"  0.34028235E+39", true, std::numeric_limits<float>::max()},  // rounds to the largest float
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.field);
        // No accepted row expects -1, so a read that reports success without storing a value fails
        // the comparison.
        float v = -1.0f;
        EXPECT_EQ(fm::parse_field(r.field, 16, v), r.ok);
        if (r.ok) {
            EXPECT_FLOAT_EQ(v, r.v);
        }
    }
    // Non-finite values only from their own texts.
    float v = 0.0f;
    EXPECT_EQ(fm::read_field("        Infinity", 16, v), fm::FieldRead::real);
    EXPECT_TRUE(std::isinf(v));
    // parse_field only refuses this field in the table above; read_field also gives the reason.
    // The text means 1e40, a proper number too large for a float, unlike "abc" below.
    EXPECT_EQ(fm::read_field("  0.10000000E+41", 16, v), fm::FieldRead::beyond_float);
    EXPECT_EQ(fm::read_field("         1.0E+40", 16, v), fm::FieldRead::beyond_float);
    EXPECT_EQ(fm::read_field("             abc", 16, v), fm::FieldRead::not_real);
    EXPECT_STREQ(fm::field_expected(fm::FieldRead::beyond_float),
                 "a real number within single precision (magnitude below 3.4e38)");
    // A record of adjacent fields: each 16 columns on their own.
    const std::string rec = fm::e16(-0.05f) + fm::e16(-1.0f) + fm::e16(1000.0f);
    float a, b, c;
    // The 48 characters have no terminator between fields, so the width alone ends each read; the
    // next field starts at the following multiple of 16.
    ASSERT_TRUE(fm::parse_field(rec.c_str(), 16, a));
    ASSERT_TRUE(fm::parse_field(rec.c_str() + 16, 16, b));
    ASSERT_TRUE(fm::parse_field(rec.c_str() + 32, 16, c));
    EXPECT_FLOAT_EQ(a, -0.05f);
    EXPECT_FLOAT_EQ(b, -1.0f);
    EXPECT_FLOAT_EQ(c, 1000.0f);
}
