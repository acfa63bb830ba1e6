// The calculation's arithmetic rule as x87 hardware does it natively: every
// intermediate in long double (64-bit significand, round to nearest, ties to
// even), stored values rounded to double. Kept in the tests only, as the
// reference the exact integer path is proven against on x86, and the comparison
// of the two that the tests and the full sweep share.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "calc/generator.h"
#include "calc/report.h"

/// The standard bauds of the window's list.
inline constexpr std::array<int32_t, 11> kWindowBauds{600,   1200,  2400,  4800,  9600,  14400,
                                                      19200, 38400, 56000, 57600, 115200};

#if (defined(__x86_64__) || defined(__i386__)) && !defined(_MSC_VER)
#define VANTOREL_X87_REFERENCE 1

namespace x87 {

static_assert(std::numeric_limits<long double>::digits == 64, "x87 extended precision expected");

inline int64_t RoundHalfEven(long double x) {
    const long double below = std::floor(x);
    const long double fraction = x - below;
    auto whole = static_cast<int64_t>(below);
    if (fraction > 0.5L || (fraction == 0.5L && (whole % 2 != 0))) ++whole;
    return whole;
}

inline calc::TBaudResult CalculateBaud(const calc::TBaudInputs& inputs) {
    calc::TBaudResult result;
    result.RequestedBaud = static_cast<double>(inputs.RequestedBaud);
    result.Divisor = inputs.Brgh == 0 ? 64.0 : 16.0;
    const long double q = static_cast<long double>(result.RequestedBaud) * result.Divisor;
    result.RawValue = static_cast<double>((static_cast<long double>(inputs.CrystalHz) - q) / q);
    if (!(result.RawValue >= 0.0 && result.RawValue <= 255.0)) return result;
    result.Value = static_cast<double>(RoundHalfEven(result.RawValue));
    result.GeneratedBaud = static_cast<double>(static_cast<long double>(inputs.CrystalHz) /
                                               ((static_cast<long double>(result.Value) + 1) * result.Divisor));
    result.ErrorPercent = static_cast<double>(
        ((static_cast<long double>(result.GeneratedBaud) - result.RequestedBaud) / result.RequestedBaud) * 100);
    result.InRange = true;
    return result;
}

/// The fixed-point number with four implied decimals that a figure prints as.
inline int64_t FixedPointUnits(double value) { return RoundHalfEven(static_cast<long double>(value) * 10000); }

/// What first differs between the exact path and this reference on the inputs:
/// a field of the result (bit for bit; NaN equals NaN) or a figure's printed
/// number. Empty when they agree.
inline std::string_view FirstDifference(const calc::TBaudInputs& inputs) {
    const calc::TBaudResult exact = calc::CalculateBaud(inputs);
    const calc::TBaudResult x87 = x87::CalculateBaud(inputs);
    const auto same = [](double a, double b) {
        return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (a != a && b != b);
    };
    if (!same(exact.RequestedBaud, x87.RequestedBaud)) return "RequestedBaud";
    if (!same(exact.Divisor, x87.Divisor)) return "Divisor";
    if (!same(exact.RawValue, x87.RawValue)) return "RawValue";
    if (exact.InRange != x87.InRange) return "InRange";
    if (!same(exact.Value, x87.Value)) return "Value";
    if (!same(exact.GeneratedBaud, x87.GeneratedBaud)) return "GeneratedBaud";
    if (!same(exact.ErrorPercent, x87.ErrorPercent)) return "ErrorPercent";
    if (!exact.InRange) return "";
    for (double figure : {x87.RequestedBaud, x87.GeneratedBaud, x87.ErrorPercent, x87.Value}) {
        if (calc::FixedPointUnits(figure) != x87::FixedPointUnits(figure)) return "a printed figure";
    }
    return "";
}

}  // namespace x87

#endif
