// The particle record codec: the same text as the field formatter, the same
// values as the field reader, and refusals that name the field.
#include "common/particle_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// Holds the codec to the general field functions, then tests it on whole lines. Random bit
// patterns become floats through from_bits and must give the same text as e16 and the same bits as
// parse_field. Records of 12 floats then go through encode_record and decode_record, and finally a
// good line is damaged in one place per row to check the returned status and the message
// record_error makes from it.
float from_bits(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

}  // namespace

TEST(ParticleRecord, FieldsMatchTheFormatterAndTheReaderOverTheWholeFloatRange) {
    // The fixed seed repeats the same sequence, so a failing value comes up again on the next run.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<uint32_t> bits;
    int checked = 0;
    for (int n = 0; n < 200000; ++n) {
        float v = from_bits(bits(rng));
        // The first six draws are replaced by values that random bits would hardly ever hit, among
        // them both zeros, the smallest subnormal and the largest float.
        if (n < 6) v = (float[]){0.0f, -0.0f, 0.5f, -981.0f, 1.0e-45f, 3.4028235e38f}[n];
        if (!std::isfinite(v)) continue;
        // The 17th byte stays zero and ends the text, so the field can be printed in failure
        // messages.
        char field[17] = {0};
        fm::encode_field(field, v);
        ASSERT_EQ(std::string(field, 16), fm::e16(v)) << v;
        float fast = 0.0f, slow = 0.0f;
        ASSERT_TRUE(fm::decode_field(field, fast)) << field;
        ASSERT_TRUE(fm::parse_field(field, 16, slow)) << field;
        // Comparing bytes tells -0.0 from 0.0, which == would treat as equal.
        ASSERT_EQ(std::memcmp(&fast, &slow, sizeof fast), 0) << field;
        ++checked;
    }
    // About 1 pattern in 256 is an infinity or a NaN and is skipped, some 780 of 200000, so the
    // bound guards against a loop that checks almost nothing.
    EXPECT_GT(checked, 190000);
}

TEST(ParticleRecord, RecordRoundTripsThroughItsText) {
    const float v[12] = {0.5f, -0.25f, 1.0e-3f, 0.0f, 2.5f, -9.81f, 1000.0f, 1234.5f, 0.008f, 0.0f, 0.0f, 7.0f};
    char buf[fm::record_width + 1];
    fm::encode_record(buf, v);
    ASSERT_EQ(buf[fm::record_width], '\n');
    // The length is explicit because a newline, not a zero byte, follows the 192 characters; the
    // newline is left out of the line to decode.
    const std::string line(buf, fm::record_width);
    EXPECT_EQ(line.substr(0, 16), "  0.50000000E+00");
    EXPECT_EQ(line.substr(16, 16), " -0.25000000E+00");
    float r[12];
    ASSERT_EQ(fm::decode_record(line, r).kind, fm::RecordStatus::ok);
    for (int c = 0; c < 12; ++c) EXPECT_FLOAT_EQ(r[c], v[c]) << c;
    // Other spellings of a real still read, through the general reader.
    std::string other = line;
    // Offset 32 is the start of the third field. The new text is also 16 characters long, so the
    // later fields keep their columns.
    other.replace(32, 16, "          1.0D-3");
    ASSERT_EQ(fm::decode_record(other, r).kind, fm::RecordStatus::ok);
    EXPECT_FLOAT_EQ(r[2], 1.0e-3f);
}

TEST(ParticleRecord, RefusalsNameTheFieldAndQuoteItEscaped) {
    char buf[fm::record_width + 1];
    const float v[12] = {};
    fm::encode_record(buf, v);
    const std::string good(buf, fm::record_width);
    float r[12];
    // Every row starts from a valid line of zeros, so only the damaged field can be refused:
    // offset 48 is field 4, columns 49 to 64. Field 0 stands for an error of the whole line. The
    // literal after \x01 is split because the E would otherwise be read as another hex digit.
    struct Row {
        std::string line;
        fm::RecordStatus::Kind kind;
        int field;
        const char* message;
    } rows[] = {
        {good.substr(0, 100), fm::RecordStatus::short_line, 0,
         "expected 12 fields of 16 characters (192), found a line of 100 characters"},
        {good.substr(0, 48) + "     0.5abcdefgh" + good.substr(64), fm::RecordStatus::bad_field, 4,
         "expected a real number in field 4 (up, columns 49-64), found \"     0.5abcdefgh\""},
        {good.substr(0, 96) + "             NaN" + good.substr(112), fm::RecordStatus::non_finite, 7,
         "expected a finite number in field 7 (rhop, columns 97-112), found \"             NaN\""},
        {good.substr(0, 16) + "        Infinity" + good.substr(32), fm::RecordStatus::non_finite, 2, nullptr},
        {good.substr(0, 176) + "  0.1000000\x01" "E+01", fm::RecordStatus::bad_field, 12,
         "expected a real number in field 12 (vort_z, columns 177-192), found \"  0.1000000\\x01E+01\""},
    };
    for (const Row& row : rows) {
        const fm::RecordStatus st = fm::decode_record(row.line, r);
        EXPECT_EQ(st.kind, row.kind) << row.line;
        EXPECT_EQ(st.field, row.field) << row.line;
        // A row with a null message checks only the kind and the field number.
        if (row.message) {
            EXPECT_EQ(fm::record_error(st, row.line), row.message);
        }
    }
}
