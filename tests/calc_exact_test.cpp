// The exact integer arithmetic against the x87 hardware rule it reproduces: every
// field of a result bit for bit, and the fixed-point number each figure prints as,
// on the distinguishing cases, on a seeded sweep of window inputs, and off the
// window on the inputs where the 64-bit step decides a double.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <cstdint>
#include <limits>
#include <random>
#include <string_view>

#include "calc/report.h"
#include "x87_reference.h"

namespace {

using calc::TBaudInputs;
using calc::TBaudResult;

#ifdef VANTOREL_X87_REFERENCE

TEST(ExactArithmetic, MatchesX87OnTheDistinguishingCases) {
    const int32_t lowest = std::numeric_limits<int32_t>::min();
    const int32_t highest = std::numeric_limits<int32_t>::max();
    const TBaudInputs cases[] = {
        {57600, 600, 0},    {96000, 600, 0},     {172800, 600, 0},  // RawValue 0.5, 1.5, 3.5
        {38400, 600, 0},    {9830400, 600, 0},   {9849600, 600, 0},  // exactly 0, 255 and 255.5
        {38399, 600, 0},    {9830401, 600, 0},   {38401, 600, 0},   // just outside; the last bit of RawValue
        {4000000, 9600, 1}, {20000000, 115200, 1}, {3686400, 9600, 0}, {4000000, 115200, 0},
        {999999999, 600, 0}, {999999999, 115200, 1}, {999999999, 115200, 0}, {471859200, 115200, 0},
        {4000000, 0, 0},    {0, 0, 1},           {-4000000, 0, 0},  // the NaN mend
        {0, 600, 0},        {4000000, 9600, 5},  {4000000, -9600, 1}, {-4000000, -9600, 1},
        {highest, highest / 64, 0}, {highest, 1, 0}, {lowest, 600, 1}, {highest, lowest, 0},
        {lowest, lowest / 64, 0},   {lowest, -33554432, 0},
    };
    for (const TBaudInputs& inputs : cases) {
        EXPECT_EQ(x87::FirstDifference(inputs), "")
            << inputs.CrystalHz << " Hz, " << inputs.RequestedBaud << " baud, BRGH " << inputs.Brgh;
        const TBaudResult x87 = x87::CalculateBaud(inputs);
        EXPECT_EQ(calc::BuildReportLines(calc::CalculateBaud(inputs)), calc::BuildReportLines(x87));
    }
}

TEST(ExactArithmetic, MatchesX87OnASeededSweepOfWindowInputs) {
    constexpr uint64_t kSeed = 20261222;
    constexpr int kInputs = 10'000'000;
    std::mt19937_64 random(kSeed);
    int differing = 0, inRange = 0;
    for (int i = 0; i < kInputs; ++i) {
        const uint64_t bits = random();
        const int32_t baud = kWindowBauds[bits % kWindowBauds.size()];
        const int32_t brgh = static_cast<int32_t>((bits >> 8) & 1);
        const int64_t q = int64_t{baud} * (brgh == 0 ? 64 : 16);
        // Three in four inside the generator's range, the rest anywhere the field reaches.
        const uint64_t pick = random();
        const int64_t crystal = (bits >> 16) % 4 != 0 ? std::min<int64_t>(999999999, q + int64_t(pick % (255 * q + 1)))
                                                       : int64_t(pick % 1000000000);
        const TBaudInputs inputs{static_cast<int32_t>(crystal), baud, brgh};
        const std::string_view differences = x87::FirstDifference(inputs);
        inRange += calc::CalculateBaud(inputs).InRange ? 1 : 0;
        if (!differences.empty() && ++differing <= 10) {
            ADD_FAILURE() << crystal << " Hz, " << baud << " baud, BRGH " << brgh << ": " << differences;
        }
    }
    EXPECT_EQ(differing, 0) << "seed " << kSeed;
    EXPECT_GT(inRange, kInputs / 2);
}

// Whether an x87 value lies exactly halfway between two doubles: its 11 bits below
// a double's last are 10000000000. Rounding straight to double would go by the
// exact value there, the 64-bit step goes to even.
bool OnDoubleMidpoint(long double value) {
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(value), &exponent);
    return (static_cast<uint64_t>(std::ldexp(fraction, 64)) & 0x7FF) == 0x400;
}

// Whether the error's × 100 step meets an exact tie at 64 bits: the product of
// the 64-bit quotient's significand and 25 (× 4 only moves the exponent) has 68
// or 69 bits, and what falls off is exactly one half.
bool ErrorStepIsATie(const calc::TBaudResult& r) {
    const long double quotient = (static_cast<long double>(r.GeneratedBaud) - r.RequestedBaud) / r.RequestedBaud;
    int exponent = 0;
    const auto significand = static_cast<uint64_t>(std::ldexp(std::frexp(std::fabs(quotient), &exponent), 64));
    const uint64_t low = significand * 25;  // the product's low bits, which decide a tie
    const int dropped = significand < 11805916207174113034u ? 4 : 5;  // 2^68 / 25
    return significand != 0 && (low & ((uint64_t{1} << dropped) - 1)) == uint64_t{1} << (dropped - 1);
}

long double RawValueX87(const TBaudInputs& inputs) {
    const long double q = static_cast<long double>(inputs.RequestedBaud) * (inputs.Brgh == 0 ? 64 : 16);
    return (static_cast<long double>(inputs.CrystalHz) - q) / q;
}

// Any positive 32-bit baud, crystals up to 2^31 − 1. Bauds with a large odd part
// put the raw value or the error exactly on a double's midpoint at 64 bits (where
// rounding straight to double differs), and the error's × 100 on a 64-bit tie
// (where rounding halves away from zero differs); the window's bauds never do.
TEST(ExactArithmetic, MatchesX87OffTheWindow) {
    // Found by search: a raw value on a double's midpoint, and errors whose 64-bit
    // tie at × 100 lands on one.
    const TBaudInputs midpoints[] = {{2147483610, 33554431, 0}, {2147483636, 33554431, 0}};
    const TBaudInputs ties[] = {{1331304347, 1000003, 0}, {390581778, 1000003, 0}, {1200003686, 764996, 0},
                                {1466847935, 1251150, 1}, {1082466680, 33554431, 1}, {2147399509, 124648624, 1},
                                {1749455307, 15717448, 0}, {1228090982, 6903885, 0}};
    for (const TBaudInputs& inputs : midpoints) {
        EXPECT_TRUE(OnDoubleMidpoint(RawValueX87(inputs))) << inputs.CrystalHz << " Hz, " << inputs.RequestedBaud;
        EXPECT_EQ(x87::FirstDifference(inputs), "") << inputs.CrystalHz << " Hz, " << inputs.RequestedBaud;
    }
    for (const TBaudInputs& inputs : ties) {
        const TBaudResult x87 = x87::CalculateBaud(inputs);
        EXPECT_TRUE(ErrorStepIsATie(x87)) << inputs.CrystalHz << " Hz, " << inputs.RequestedBaud;
        EXPECT_EQ(x87::FirstDifference(inputs), "") << inputs.CrystalHz << " Hz, " << inputs.RequestedBaud;
    }

    // A seeded sweep: half the bauds from a list of odd ones, half anywhere a
    // crystal up to 2^31 − 1 can reach; nine in ten crystals in range.
    constexpr int32_t kOddBauds[] = {1, 3, 7, 110, 300, 1001, 31250, 76800, 250000, 921600, 1000003, 33554431};
    constexpr uint64_t kSeed = 20261223;
    constexpr int kInputs = 3'000'000;
    std::mt19937_64 random(kSeed);
    int differing = 0, midpointsMet = 0, tiesMet = 0;
    for (int i = 0; i < kInputs; ++i) {
        const uint64_t bits = random();
        const int32_t brgh = static_cast<int32_t>((bits >> 8) & 1);
        const int64_t largestBaud = std::numeric_limits<int32_t>::max() / (brgh == 0 ? 64 : 16);
        const int32_t baud = bits % 2 != 0 ? kOddBauds[(bits >> 1) % std::size(kOddBauds)]
                                           : static_cast<int32_t>(1 + random() % largestBaud);
        const int64_t q = int64_t{baud} * (brgh == 0 ? 64 : 16);
        const int64_t top = std::min<int64_t>(std::numeric_limits<int32_t>::max(), 256 * q);
        const int64_t crystal = (bits >> 16) % 10 != 0 ? q + int64_t(random() % uint64_t(top - q + 1))
                                                        : int64_t(random() % (uint64_t{1} << 31));
        const TBaudInputs inputs{static_cast<int32_t>(crystal), baud, brgh};
        const TBaudResult x87 = x87::CalculateBaud(inputs);
        midpointsMet += OnDoubleMidpoint(RawValueX87(inputs)) ? 1 : 0;
        if (x87.InRange) {
            const long double error =
                (static_cast<long double>(x87.GeneratedBaud) - x87.RequestedBaud) / x87.RequestedBaud * 100;
            midpointsMet += OnDoubleMidpoint(error) ? 1 : 0;
            tiesMet += ErrorStepIsATie(x87) ? 1 : 0;
        }
        const std::string_view differences = x87::FirstDifference(inputs);
        if (!differences.empty() && ++differing <= 10) {
            ADD_FAILURE() << crystal << " Hz, " << baud << " baud, BRGH " << brgh << ": " << differences;
        }
    }
    EXPECT_EQ(differing, 0) << "seed " << kSeed;
    // The sweep reaches the cases the 64-bit step decides.
    EXPECT_GT(midpointsMet, 1000);
    EXPECT_GT(tiesMet, 10000);
    std::printf("%d inputs: %d on a double's midpoint at 64 bits, %d ties at 64 bits, %d differing\n", kInputs,
                midpointsMet, tiesMet, differing);
}

#else

TEST(ExactArithmetic, NeedsX87ForTheReference) { GTEST_SKIP() << "no x87 long double on this target"; }

#endif

// On every target: the exact path gives the bits the x87 rule gives, recorded
// here from the x87 reference, so that a run on another CPU checks the same bits.
TEST(ExactArithmetic, PinnedFiguresOnEveryCpu) {
    struct Pinned {
        TBaudInputs inputs;
        double raw, value, generated, error;
    };
    for (const Pinned& p : {Pinned{{20000000, 115200, 1}, 0x1.3b38e38e38e39p+3, 10, 0x1.bbe45d1745d17p+16,
                                   -0x1.5b79890cede72p+0},
                            Pinned{{4000000, 9600, 0}, 0x1.60aaaaaaaaaabp+2, 6, 0x1.1704924924925p+13,
                                   -0x1.bf9e79e79e795p+2}}) {
        const TBaudResult r = calc::CalculateBaud(p.inputs);
        EXPECT_EQ(std::bit_cast<uint64_t>(r.RawValue), std::bit_cast<uint64_t>(p.raw));
        EXPECT_EQ(r.Value, p.value);
        EXPECT_EQ(std::bit_cast<uint64_t>(r.GeneratedBaud), std::bit_cast<uint64_t>(p.generated));
        EXPECT_EQ(std::bit_cast<uint64_t>(r.ErrorPercent), std::bit_cast<uint64_t>(p.error));
    }
    EXPECT_EQ(std::bit_cast<uint64_t>(calc::CalculateBaud(TBaudInputs{999999999, 600, 0}).RawValue),
              std::bit_cast<uint64_t>(0x1.96e2aaa3d70a4p+14));
    EXPECT_EQ(calc::CalculateBaud(TBaudInputs{38401, 600, 0}).RawValue, 0x1.b4e81b4e81b4fp-16);
    // Figures just off a half of the fourth decimal, as x87 prints them.
    EXPECT_EQ(calc::FixedPointUnits(0.00015), 1);
    EXPECT_EQ(calc::FixedPointUnits(-0.00005), -1);
    EXPECT_EQ(calc::FixedPointUnits(601.03125), 6010312);
}

}  // namespace
