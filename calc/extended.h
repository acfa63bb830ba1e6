// The arithmetic rules shared by the calculation: 64-bit-significand extended
// intermediates and rounding to nearest with ties to even.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace calc {

using Extended = long double;

// IEEE arithmetic: a zero requested baud divides to an infinity or NaN, which the
// range test then refuses, rather than being undefined.
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<Extended>::is_iec559,
              "The calculation needs IEEE floating point.");
static_assert(std::numeric_limits<Extended>::digits == 64,
              "The calculation needs long double with a 64-bit significand (x87 extended "
              "precision, as on x86-64); on this target the figures would differ.");

/// Rounds to the nearest integer, halves to the even neighbour, independent of
/// the floating-point environment. The caller keeps |x| well inside int64.
inline int64_t RoundHalfEven(Extended x) {
    const Extended below = std::floor(x);
    const Extended fraction = x - below;  // exact: both lie within the same binade span
    auto whole = static_cast<int64_t>(below);
    if (fraction > 0.5L || (fraction == 0.5L && (whole % 2 != 0))) {
        ++whole;
    }
    return whole;
}

}  // namespace calc
