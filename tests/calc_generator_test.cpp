// Generator calculation: input conversion and the register value X with the
// figures derived from it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calc/generator.h"

namespace {

using calc::CalculateBaud;
using calc::ConvertInputText;
using calc::TBaudInputs;
using calc::TConversionError;

// One row of the conversion table: the raw text as typed and the number it must give. Each row
// becomes its own test, so one failing text does not hide the others.
struct AcceptedText {
    const char* text;
    int32_t value;
};

class ConvertAccepts : public testing::TestWithParam<AcceptedText> {};

TEST_P(ConvertAccepts, GivesTheValue) {
    EXPECT_EQ(ConvertInputText(GetParam().text), GetParam().value);
}

// Leading blanks, one sign and leading zeros are all accepted. The last row holds 23 digits and
// still equals the lowest int32_t, so overflow has to be judged by value and not by the length of
// the text.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertAccepts,
    testing::Values(AcceptedText{"4000000", 4000000}, AcceptedText{" 000000", 0},
                    AcceptedText{"    42", 42}, AcceptedText{"+17", 17}, AcceptedText{"-5", -5},
                    AcceptedText{"  -0", 0}, AcceptedText{"007", 7},
                    AcceptedText{"2147483647", std::numeric_limits<int32_t>::max()},
                    AcceptedText{"-2147483648", std::numeric_limits<int32_t>::min()},
                    AcceptedText{"-00000000000002147483648", std::numeric_limits<int32_t>::min()}));

// The parameter is a std::string, not a pointer, because the expected message is built by joining
// quotes and text around it.
class ConvertRefuses : public testing::TestWithParam<std::string> {};

TEST_P(ConvertRefuses, QuotesTheWholeTextVerbatim) {
    const std::string& text = GetParam();
    // A plain EXPECT_THROW would not show the message, so the call is caught by hand. FAIL covers
    // a text that is accepted, and an exception of another type escapes to the test framework,
    // which reports it as a failure.
    try {
        ConvertInputText(text);
        FAIL() << "accepted '" << text << "'";
    } catch (const TConversionError& error) {
        // The expected message is joined, never formatted, so a text such as %s%n%d has to come
        // back unchanged.
        EXPECT_EQ(std::string(error.what()), "'" + text + "' is not a valid integer value");
    }
}

// Blanks are refused anywhere but in front, and a tab or line break is refused everywhere.
// 2147483648 and -2147483649 each lie one step beyond the int32_t range.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertRefuses,
    testing::Values("", " ", "         ", "+", "-", " -", "4 00000", "4000000 ", "12a", "a12", "--1",
                    "+-1", "- 1", "1.5", "1e3", "0x10", "\t12", "12\n", "2147483648",
                    "-2147483649", "99999999999999999999999999", "%s%n%d", "100%"));

TEST(ConvertRefuses, IsAStandardException) {
    EXPECT_THROW(ConvertInputText("x"), std::exception);
    // The literal is split because "\03" would be read as a single octal escape. The length 4
    // keeps the NUL and the 3 behind it; a conversion that stopped at the NUL would accept this
    // text as 12.
    EXPECT_THROW(ConvertInputText(std::string("12\0" "3", 4)), TConversionError);
}

// One calculation with its expected figures. The last three fields are compared only when inRange
// is true, so the zeros in out-of-range rows are mere filler.
struct GeneratorCase {
    int32_t crystal;
    int32_t baud;
    int32_t brgh;
    bool inRange;
    double value;
    double generated;
    double errorPercent;
};

class CalculateBaudTable : public testing::TestWithParam<GeneratorCase> {};

TEST_P(CalculateBaudTable, MatchesTheDeviceFormula) {
    const GeneratorCase& c = GetParam();
    const calc::TBaudResult r = CalculateBaud(TBaudInputs{c.crystal, c.baud, c.brgh});
    EXPECT_EQ(r.RequestedBaud, c.baud);
    EXPECT_EQ(r.Divisor, c.brgh == 0 ? 64.0 : 16.0);
    // A wrong range verdict ends the test here, since the figures below would then mean nothing.
    // The raw value is printed to show how far off it was.
    ASSERT_EQ(r.InRange, c.inRange) << "RawValue " << r.RawValue;
    if (c.inRange) {
        // X is a whole number after rounding and is compared exactly. The two figures after it get
        // a tolerance because the table writes them with nine decimals.
        EXPECT_EQ(r.Value, c.value);
        EXPECT_NEAR(r.GeneratedBaud, c.generated, 1e-6);
        EXPECT_NEAR(r.ErrorPercent, c.errorPercent, 1e-6);
    }
}

// Second row traced: 4000000 / (64 * 9600) - 1 is about 5.51, which rounds to 6. The generated
// rate is 4000000 / (64 * 7) = 8928.57, and its error is (8928.57 - 9600) / 9600 = -6.994 percent.
INSTANTIATE_TEST_SUITE_P(
    Table, CalculateBaudTable,
    testing::Values(GeneratorCase{4000000, 600, 0, true, 103, 600.961538461, 0.160256410},
                    GeneratorCase{4000000, 9600, 0, true, 6, 8928.571428571, -6.994047619},
                    GeneratorCase{4000000, 9600, 1, true, 25, 9615.384615384, 0.160256410},
                    GeneratorCase{4000000, 115200, 1, true, 1, 125000, 8.506944444},
                    GeneratorCase{4000000, 115200, 0, false, 0, 0, 0},
                    // Exact halves go to the even neighbour.
                    GeneratorCase{57600, 600, 0, true, 0, 900, 50},
                    GeneratorCase{96000, 600, 0, true, 2, 500, -16.666666666},
                    GeneratorCase{172800, 600, 0, true, 4, 540, -10},  // 3.5 -> 4
                    // The ends of 0..255 pass; just beyond them fails, before any rounding.
                    GeneratorCase{38400, 600, 0, true, 0, 600, 0},
                    GeneratorCase{9830400, 600, 0, true, 255, 600, 0},
                    GeneratorCase{9849600, 600, 0, false, 0, 0, 0},
                    GeneratorCase{9830401, 600, 0, false, 0, 0, 0},
                    GeneratorCase{38399, 600, 0, false, 0, 0, 0},
                    GeneratorCase{0, 600, 0, false, 0, 0, 0},
                    GeneratorCase{999999999, 115200, 1, false, 0, 0, 0},
                    // Any non-zero BRGH selects the divisor 16.
                    GeneratorCase{4000000, 9600, 5, true, 25, 9615.384615384, 0.160256410},
                    GeneratorCase{4000000, 9600, -1, true, 25, 9615.384615384, 0.160256410}));

TEST(CalculateBaud, RawValueIsTheDifferenceFormNotAQuotientMinusOne) {
    // (38401 - 38400) / 38400 and 38401 / 38400 - 1 differ in the last bit.
    const calc::TBaudResult r = CalculateBaud(TBaudInputs{38401, 600, 0});
    // The hexadecimal literal spells out the bits of the double, so the comparison needs no
    // decimal conversion and allows no tolerance.
    EXPECT_EQ(r.RawValue, 0x1.b4e81b4e81b4fp-16);
}

// With 64 * 600 = 38400 as the unit, 57600 gives 19200 / 38400 = 0.5. The other two results are
// out of range, yet RawValue still has to hold them.
TEST(CalculateBaud, ExactRawValues) {
    EXPECT_EQ(CalculateBaud(TBaudInputs{57600, 600, 0}).RawValue, 0.5);
    EXPECT_EQ(CalculateBaud(TBaudInputs{0, 600, 0}).RawValue, -1.0);
    EXPECT_EQ(CalculateBaud(TBaudInputs{9849600, 600, 0}).RawValue, 255.5);
}

// A requested baud of zero or below never comes from the window, but a caller
// can pass one: it is out of range, never NaN turned into an integer.
class CalculateBaudNonPositiveBaud : public testing::TestWithParam<TBaudInputs> {};

// Both figures must read 0 when the result is out of range, so a caller who overlooks InRange does
// not meet leftovers.
TEST_P(CalculateBaudNonPositiveBaud, IsOutOfRange) {
    const calc::TBaudResult r = CalculateBaud(GetParam());
    EXPECT_FALSE(r.InRange);
    EXPECT_EQ(r.Value, 0);
    EXPECT_EQ(r.GeneratedBaud, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, CalculateBaudNonPositiveBaud,
                         testing::Values(TBaudInputs{4000000, 0, 0},  // +infinity
                                         TBaudInputs{0, 0, 1},        // NaN
                                         TBaudInputs{-4000000, 0, 0},  // -infinity
                                         TBaudInputs{4000000, -9600, 1},
                                         TBaudInputs{std::numeric_limits<int32_t>::max(),
                                                     std::numeric_limits<int32_t>::min(), 0}));

// The first two cases land far above 255 and below 0. For the third, highest / 64 is 33554431, and
// 64 times that is 2147483584, just 63 below the crystal. The raw value is therefore a tiny
// positive fraction that is in range and rounds to 0.
TEST(CalculateBaud, ExtremeInputsStayDefined) {
    const int32_t lowest = std::numeric_limits<int32_t>::min();
    const int32_t highest = std::numeric_limits<int32_t>::max();
    EXPECT_FALSE(CalculateBaud(TBaudInputs{highest, 1, 0}).InRange);
    EXPECT_FALSE(CalculateBaud(TBaudInputs{lowest, 600, 1}).InRange);
    const calc::TBaudResult r = CalculateBaud(TBaudInputs{highest, highest / 64, 0});
    EXPECT_TRUE(r.InRange);
    EXPECT_EQ(r.Value, 0);
}

}  // namespace
