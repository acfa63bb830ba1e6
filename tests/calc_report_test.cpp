// Report text: the fixed-point rule, the report lines, the whole Calculate action
// without a window, and the regional decimal separator.
#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "calc/report.h"

namespace {

using calc::FixedPointText;
using calc::RunCalculation;
using calc::TReportLines;

// Every test leaves the process-wide separator as it found it.
class SeparatorGuard : public testing::Test {
protected:
    // The test framework runs this even after a failed assertion. Without it a comma set by one
    // test would reach the later ones, which expect a dot.
    void TearDown() override { calc::SetDecimalSeparator("."); }
};

// A number and the exact text it must print as, with the dot as separator.
struct FixedCase {
    double value;
    const char* text;
};

class FixedPointTable : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedPointTable, Renders) { EXPECT_EQ(FixedPointText(GetParam().value), GetParam().text); }

// At most four decimals are kept, and trailing zeros go, along with the separator if nothing
// follows it: -6.99404 becomes -6.9940 and then -6.994. A value that rounds to zero loses its
// minus sign, so -0.00004 prints 0 while -0.00006 prints -0.0001. Halves show at 0.03125, which is
// 312.5 ten-thousandths and goes to 312, and at 0.09375, which is 937.5 and goes to 938.
INSTANTIATE_TEST_SUITE_P(
    Table, FixedPointTable,
    testing::Values(FixedCase{600, "600"}, FixedCase{8928.571428571428, "8928.5714"},
                    FixedCase{-6.994047619047619, "-6.994"}, FixedCase{0.16025641025641, "0.1603"},
                    FixedCase{0.00004, "0"}, FixedCase{-0.00006, "-0.0001"}, FixedCase{103, "103"},
                    FixedCase{0, "0"}, FixedCase{-0.0, "0"}, FixedCase{-0.00004, "0"},
                    FixedCase{0.1, "0.1"}, FixedCase{-0.5, "-0.5"}, FixedCase{10.01, "10.01"},
                    FixedCase{123456789.0001, "123456789.0001"}, FixedCase{1e12, "1000000000000"},
                    // Exact binary halves of the fourth decimal go to even.
                    FixedCase{0.03125, "0.0312"}, FixedCase{0.09375, "0.0938"},
                    FixedCase{-0.03125, "-0.0312"}, FixedCase{601.03125, "601.0312"}));

TEST(FixedPointText, RefusesWhatItCannotShow) {
    // Finite values can be refused too. Four decimals of -1e16 need the whole number 1e20, which
    // no 64-bit integer holds, whereas 1e12 in the table above still prints.
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), 1e300, -1e16}) {
        EXPECT_THROW(FixedPointText(v), std::domain_error) << v;
    }
}

// The order here is crystal, BRGH, baud, as RunCalculation takes them, while TBaudInputs takes the
// baud second. All three are plain text, so the compiler would not notice a swap.
struct ReportCase {
    const char* crystal;
    const char* brgh;
    const char* baud;
    TReportLines lines;
};

class RunCalculationTable : public testing::TestWithParam<ReportCase> {};

TEST_P(RunCalculationTable, GivesTheLines) {
    const ReportCase& c = GetParam();
    EXPECT_EQ(RunCalculation(c.crystal, c.brgh, c.baud), c.lines);
}

// Builds the report expected on success, always five entries. The two blanks in the first line
// make its equals sign stand under that of the second. The last argument is the register value X,
// so 4000000, 0, 600 ends in 103.
TReportLines Lines(const char* required, const char* generated, const char* error, const char* x) {
    return {std::string("Required  Baud = ") + required, std::string("Generated Baud = ") + generated,
            std::string("Error = ") + error + " %", "", std::string("BRGH = ") + x};
}

// An out-of-range result gives this one line instead of the five. It is compared byte for byte,
// leading blank included.
const TReportLines kFailure{" Error Genreating the baud rate"};

// The fourth row traced: 20000000 / (16 * 115200) - 1 is about 9.85, so X is 10. The rate is
// 20000000 / (16 * 11) = 113636.3636, which is 1.3573 percent too low.
INSTANTIATE_TEST_SUITE_P(
    Documented, RunCalculationTable,
    testing::Values(ReportCase{"4000000", "0", "600", Lines("600", "600.9615", "0.1603", "103")},
                    ReportCase{"4000000", "0", "9600", Lines("9600", "8928.5714", "-6.994", "6")},
                    ReportCase{"4000000", "1", "9600", Lines("9600", "9615.3846", "0.1603", "25")},
                    ReportCase{"20000000", "1", "115200",
                               Lines("115200", "113636.3636", "-1.3573", "10")},
                    ReportCase{"57600", "0", "600", Lines("600", "900", "50", "0")},
                    ReportCase{"96000", "0", "600", Lines("600", "500", "-16.6667", "2")},
                    ReportCase{"3686400", "0", "9600", Lines("9600", "9600", "0", "5")},
                    ReportCase{"9830400", "0", "600", Lines("600", "600", "0", "255")},
                    ReportCase{"4000000", "0", "115200", kFailure},
                    ReportCase{" 000000", "0", "600", kFailure},
                    ReportCase{"999999999", "1", "115200", kFailure}));

// Inputs the window can deliver where a plausible shortcut prints another line:
// plain double arithmetic, or halves rounded away from zero.
INSTANTIATE_TEST_SUITE_P(
    Discriminating, RunCalculationTable,
    testing::Values(
        // double: 600.98125 scaled in double is exactly ...812.5 and goes to even.
        ReportCase{"5000164", "0", "600", Lines("600", "600.9813", "0.1635", "129")},
        ReportCase{"10000068", "0", "1200", Lines("1200", "1201.9313", "0.1609", "129")},
        ReportCase{"4022403", "1", "1200", Lines("1200", "1197.1437", "-0.238", "209")},
        // double: the error percent rounds twice in double.
        ReportCase{"9927", "1", "600", Lines("600", "620.4375", "3.4062", "0")},
        ReportCase{"9945", "1", "600", Lines("600", "621.5625", "3.5938", "0")},
        // away from zero: exact binary halves in the generated baud and the error.
        ReportCase{"1000116", "0", "600", Lines("600", "601.0312", "0.1719", "25")},
        ReportCase{"9603", "1", "600", Lines("600", "600.1875", "0.0312", "0")},
        ReportCase{"11000448", "0", "2400", Lines("2400", "2387.25", "-0.5312", "71")},
        // away from zero on X itself: 2.5 -> 2, 4.5 -> 4.
        ReportCase{"134400", "0", "600", Lines("600", "700", "16.6667", "2")},
        ReportCase{"211200", "0", "600", Lines("600", "660", "10", "4")}));

TEST(RunCalculation, ConvertsCrystalThenBrghThenBaud) {
    // Turns the outcome into text, so that a call that does not throw shows up as a readable
    // mismatch.
    const auto messageOf = [](const char* crystal, const char* brgh, const char* baud) {
        try {
            RunCalculation(crystal, brgh, baud);
        } catch (const calc::TConversionError& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(messageOf("", "0", "600"), "'' is not a valid integer value");
    // All three texts are bad from here on, or the later two are, and the message must quote the
    // first bad one. This pins the order of conversion, which a user sees as the field being
    // complained about.
    EXPECT_EQ(messageOf("4 00000", "x", "y"), "'4 00000' is not a valid integer value");
    EXPECT_EQ(messageOf("4000000", "x", "y"), "'x' is not a valid integer value");
    EXPECT_EQ(messageOf("4000000", "0", "y"), "'y' is not a valid integer value");
}

// These texts are valid integers, so conversion succeeds and the calculation itself finds them out
// of range. The outcome is the failure line and not an exception.
TEST(RunCalculation, NonPositiveBaudGivesTheFailureLine) {
    EXPECT_EQ(RunCalculation("4000000", "0", "0"), kFailure);
    EXPECT_EQ(RunCalculation("0", "1", "0"), kFailure);
    EXPECT_EQ(RunCalculation("4000000", "1", "-9600"), kFailure);
}

using CommaSeparator = SeparatorGuard;

TEST_F(CommaSeparator, AppliesToDecimalsOnly) {
    calc::SetDecimalSeparator(",");
    // The whole numbers 9600 and 6 carry no separator and stay as they were. The input texts are
    // integers and are not affected by the setting either.
    EXPECT_EQ(RunCalculation("4000000", "0", "9600"), Lines("9600", "8928,5714", "-6,994", "6"));
    EXPECT_EQ(FixedPointText(-0.00006), "-0,0001");
    EXPECT_EQ(calc::DecimalSeparator(), ",");
}

TEST_F(CommaSeparator, MultiByteSeparatorIsUsedAsItStands) {
    calc::SetDecimalSeparator("\xD9\xAB");  // ARABIC DECIMAL SEPARATOR in UTF-8
    // The literal is split because a hexadecimal escape takes every hex digit that follows, so the
    // 5 would otherwise become part of it.
    EXPECT_EQ(FixedPointText(1.5), "1\xD9\xAB" "5");
    calc::SetDecimalSeparator("");
    EXPECT_EQ(calc::DecimalSeparator(), ".");
}

// Sets LC_ALL, LC_NUMERIC and LANG for one test and restores them after it.
class RegionalSettings : public testing::Test {
protected:
    // Starts each test with none of the three variables set, so the settings of the machine
    // running it cannot decide the result.
    void SetUp() override {
        for (auto& [name, saved] : saved_) {
            const char* value = std::getenv(name);
            // The text is copied before unsetenv, which may invalidate the pointer from getenv. A
            // variable that was not set leaves its entry without a value, which TearDown tells
            // apart from one set to an empty text.
            if (value != nullptr) saved = value;
            unsetenv(name);
        }
    }
    void TearDown() override {
        // Variables the test added are removed again, not just the old ones restored, because the
        // environment belongs to the whole process.
        for (auto& [name, saved] : saved_) {
            if (saved) setenv(name, saved->c_str(), 1);
            else unsetenv(name);
        }
    }
    static void Set(const char* name, const char* value) { setenv(name, value, 1); }
    static bool GermanInstalled() {
        // Builds a separate locale object to see whether the name can be loaded. The locale in use
        // by the process is not switched, and the object is released at once.
        locale_t german = newlocale(LC_NUMERIC_MASK, kGerman, static_cast<locale_t>(nullptr));
        if (german != static_cast<locale_t>(nullptr)) freelocale(german);
        return german != static_cast<locale_t>(nullptr);
    }
    static constexpr const char* kGerman = "de_DE.UTF-8";

private:
    // The bindings in SetUp are references, so the saved texts land in this array. Each test gets
    // a fresh fixture, so the entries start out without a value.
    std::pair<const char*, std::optional<std::string>> saved_[3] = {
        {"LC_ALL", {}}, {"LC_NUMERIC", {}}, {"LANG", {}}};
};

TEST_F(RegionalSettings, DotWhenNothingUsableIsNamed) {
    EXPECT_EQ(calc::ReadRegionalDecimalSeparator(), ".");
    // C and POSIX use a dot themselves. The other two names are not expected to match an installed
    // locale, and the reader must then fall back to the dot without failing.
    for (const char* name : {"C", "POSIX", "xx_NOWHERE.UTF-8", "../../etc/passwd"}) {
        Set("LC_ALL", name);
        EXPECT_EQ(calc::ReadRegionalDecimalSeparator(), ".") << name;
    }
}

TEST_F(RegionalSettings, ReadsLcAllThenLcNumericThenLang) {
    // A missing German locale fails the test instead of skipping it, as without a comma locale the
    // checks below could not tell one variable from another.
    ASSERT_TRUE(GermanInstalled()) << kGerman << " is needed: generate it with localedef";
    Set("LANG", kGerman);
    EXPECT_EQ(calc::ReadRegionalDecimalSeparator(), ",");
    // LANG still names German here, so a dot proves that LC_NUMERIC goes before it. Setting LC_ALL
    // to German next brings the comma back over LC_NUMERIC.
    Set("LC_NUMERIC", "C");
    EXPECT_EQ(calc::ReadRegionalDecimalSeparator(), ".");
    Set("LC_ALL", kGerman);
    EXPECT_EQ(calc::ReadRegionalDecimalSeparator(), ",");
    // An empty variable names nothing: the next one is read. Without LC_NUMERIC
    // that is LANG, so that an empty LC_ALL taken as an unusable name shows.
    unsetenv("LC_NUMERIC");
    Set("LC_ALL", "");
    EXPECT_EQ(calc::ReadRegionalDecimalSeparator(), ",");
    // LC_ALL is still empty and LANG still German, so the dot can come only from LC_NUMERIC.
    Set("LC_NUMERIC", "C");
    EXPECT_EQ(calc::ReadRegionalDecimalSeparator(), ".");
}

TEST_F(RegionalSettings, LeavesTheProcessLocaleAlone) {
    ASSERT_TRUE(GermanInstalled()) << kGerman << " is needed: generate it with localedef";
    Set("LC_ALL", kGerman);
    EXPECT_EQ(calc::ReadRegionalDecimalSeparator(), ",");
    // With a null pointer setlocale only asks. A program starts in the C locale, so any other
    // answer means that reading the separator switched it.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char printed[16];
    // Checks the effect as well as the name: uselocale can change the locale of this thread
    // without setlocale reporting it, and then 2.5 would print with a comma.
    std::snprintf(printed, sizeof printed, "%.1f", 2.5);
    EXPECT_STREQ(printed, "2.5");
}

TEST(WidestReportLines, NoLineOfTheWindowsRatesIsLonger) {
    const TReportLines widest = calc::WidestReportLines();
    ASSERT_EQ(widest.size(), 5u);
    // Finds the widest line of the same kind by its first five characters, such as "Requi" or
    // "Gener". The failure line is looked up as " Erro" with its blank, so it needs an entry of
    // its own. A line of no known kind gets 0 and fails the comparison below.
    const auto longest = [&](const std::string& line) {
        for (const std::string& candidate : widest) {
            if (!line.empty() && candidate.compare(0, 5, line, 0, 5) == 0) return candidate.size();
        }
        return std::size_t{0};
    };
    const char* bauds[] = {"600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600",
                           "115200"};
    // Crystals across the field's range, and those that put X at 0 and 1, where
    // the generated rate is furthest from the one asked for.
    std::vector<long long> crystals;
    // Grows by about two fifths a step: 1, 2, 3, 5, 8 and so on. The added 1 is needed because 1 *
    // 7 / 5 is 1 again and the loop would not end. The product can pass seven thousand million,
    // hence long long.
    for (long long crystal = 1; crystal <= 999999999; crystal = crystal * 7 / 5 + 1) crystals.push_back(crystal);
    for (const char* baud : bauds) {
        for (const long long divisor : {16LL, 64LL}) {
            // This is the crystal at which the raw value is exactly 0. For 600 baud and divisor 16
            // it is 9600. Then 14400 gives 0.5, which rounds to 0 and generates 900, while 14401
            // rounds to 1 and generates about 450.
            const long long unit = divisor * std::atoll(baud);
            for (const long long crystal : {unit, unit * 3 / 2, unit * 3 / 2 + 1, unit * 2, unit * 5 / 2}) {
                crystals.push_back(crystal);
            }
        }
    }
    // Every crystal is run with all rates and both BRGH values, not just the pair it was made for,
    // so many of these reports are the failure line.
    for (const long long crystal : crystals) {
        for (const char* baud : bauds) {
            for (const char* brgh : {"0", "1"}) {
                for (const std::string& line : RunCalculation(std::to_string(crystal), brgh, baud)) {
                    if (line.empty()) continue;
                    EXPECT_LE(line.size(), longest(line)) << line;
                }
            }
        }
    }
}

}  // namespace
