// The calculation's arithmetic rule as x87 hardware does it natively: every
// intermediate in long double (64-bit significand, round to nearest, ties to
// even), stored values rounded to double. Kept in the tests only, as the
// reference the exact integer path is proven against on x86.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "calc/generator.h"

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

}  // namespace x87

#endif
