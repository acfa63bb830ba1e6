// The arithmetic rule of the calculation, done exactly in integers so that every
// CPU gives the same bits: each intermediate is the exact result rounded once to a
// 64-bit significand (round to nearest, ties to even), and a stored value is that
// intermediate rounded once more to an IEEE double, ties to even. Every operand
// is an integer or a double, so each step is one integer division with a
// correctly rounded remainder. Nothing here reads the floating-point environment.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace calc {

// Doubles are taken apart and put together exactly, which needs the IEEE format.
static_assert(std::numeric_limits<double>::is_iec559, "The calculation needs IEEE double.");

/// An unsigned 128-bit integer as two 64-bit halves, with the few operations the
/// steps need. Plain C++ on 64-bit operations only, so that 32-bit CPUs run the
/// very same code as 64-bit ones.
struct Wide {
    uint64_t high = 0;
    uint64_t low = 0;
};

/// A finite number with a 64-bit significand: (-1)^negative × significand × 2^exponent.
/// The significand is 0 or has its top bit set. Zero keeps its sign, as in IEEE.
struct Extended {
    bool negative = false;
    uint64_t significand = 0;
    int exponent = 0;
};

namespace exact {

inline bool IsZero(Wide x) { return (x.high | x.low) == 0; }
inline bool Less(Wide a, Wide b) { return a.high != b.high ? a.high < b.high : a.low < b.low; }
inline Wide Add(Wide a, Wide b) {
    const uint64_t low = a.low + b.low;
    return Wide{a.high + b.high + (low < a.low ? 1 : 0), low};
}
/// a − b; needs a ≥ b.
inline Wide Subtract(Wide a, Wide b) { return Wide{a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low}; }

/// x × 2^count, 0 ≤ count < 128; the caller keeps the result below 2^128.
inline Wide ShiftLeft(Wide x, int count) {
    if (count == 0) return x;
    if (count >= 64) return Wide{x.low << (count - 64), 0};
    return Wide{(x.high << count) | (x.low >> (64 - count)), x.low << count};
}

/// x ÷ 2^count truncated, 0 ≤ count < 128.
inline Wide ShiftRight(Wide x, int count) {
    if (count == 0) return x;
    if (count >= 64) return Wide{0, x.high >> (count - 64)};
    return Wide{x.high >> count, (x.low >> count) | (x.high << (64 - count))};
}

/// Whether any of the count lowest bits of x is set, 0 ≤ count ≤ 128.
inline bool LowBitsSet(Wide x, int count) {
    if (count == 0) return false;
    if (count < 64) return (x.low & ((uint64_t{1} << count) - 1)) != 0;
    if (x.low != 0) return true;
    return count < 128 ? (x.high & ((uint64_t{1} << (count - 64)) - 1)) != 0 : x.high != 0;
}

inline int BitLength(uint64_t x) { return 64 - std::countl_zero(x); }
inline int BitLength(Wide x) { return x.high != 0 ? 64 + BitLength(x.high) : BitLength(x.low); }

/// value ÷ 2^drop, rounded to the nearest integer with ties to even; 0 < drop < 128.
inline Wide ShiftRightRounded(Wide value, int drop) {
    const Wide kept = ShiftRight(value, drop);
    const bool half = (ShiftRight(value, drop - 1).low & 1) != 0;
    const bool roundsUp = half && (LowBitsSet(value, drop - 1) || (kept.low & 1) != 0);
    return roundsUp ? Add(kept, Wide{0, 1}) : kept;
}

/// The same for 64 bits; 0 < drop < 64.
inline uint64_t ShiftRightRounded(uint64_t value, int drop) { return ShiftRightRounded(Wide{0, value}, drop).low; }

inline uint64_t Magnitude(int64_t v) { return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : uint64_t(v); }

/// a × k exactly, from 32-bit halves.
inline Wide MultiplyWide(uint64_t a, uint32_t k) {
    const uint64_t low = (a & 0xFFFFFFFFu) * k;
    const uint64_t middle = (a >> 32) * k + (low >> 32);
    return Wide{middle >> 32, (middle << 32) | (low & 0xFFFFFFFFu)};
}

/// dividend ÷ divisor for a divisor with its top bit set and dividend.high < divisor,
/// so that the quotient fits in 64 bits: long division in 32-bit digits, each
/// digit guessed from the divisor's top digit and corrected at most twice
/// (Knuth's algorithm D, as "divlu" in Hacker's Delight).
inline uint64_t DivideNormalised(Wide dividend, uint64_t divisor, uint64_t& remainder) {
    constexpr uint64_t kDigit = uint64_t{1} << 32;
    const uint64_t divisorHigh = divisor >> 32, divisorLow = divisor & (kDigit - 1);
    const uint64_t dividendMiddle = dividend.low >> 32, dividendLow = dividend.low & (kDigit - 1);
    const auto digit = [&](uint64_t top, uint64_t next) {
        uint64_t guess = top / divisorHigh;
        uint64_t rest = top - guess * divisorHigh;
        while (guess >= kDigit || guess * divisorLow > (rest << 32) + next) {
            --guess;
            rest += divisorHigh;
            if (rest >= kDigit) break;
        }
        return guess;
    };
    const uint64_t quotientHigh = digit(dividend.high, dividendMiddle);
    const uint64_t partial = (dividend.high << 32) + dividendMiddle - quotientHigh * divisor;  // modulo 2^64
    const uint64_t quotientLow = digit(partial, dividendLow);
    remainder = (partial << 32) + dividendLow - quotientLow * divisor;
    return (quotientHigh << 32) + quotientLow;
}

/// numerator ÷ denominator × 2^exponent, rounded once to 64 bits, ties to even.
/// Both are magnitudes; the denominator is not 0.
inline Extended Quotient(bool negative, Wide numerator, uint64_t denominator, int exponent) {
    if (IsZero(numerator)) return Extended{negative, 0, 0};
    const int bits = BitLength(numerator);
    Wide significand;
    int scale = exponent;
    if (denominator == 1) {
        // Only a normalisation: shift, and round what falls off the end.
        if (bits <= 64) return Extended{negative, numerator.low << (64 - bits), exponent - (64 - bits)};
        significand = ShiftRightRounded(numerator, bits - 64);
        scale += bits - 64;
    } else {
        // With the numerator normalised to 128 bits and the divisor to 64, the
        // integer quotient has 64 bits when the numerator's top half is below the
        // divisor, and 65 otherwise: then the numerator's last bit is set aside
        // first, and only decides the rounding.
        const int up = 128 - bits, divisorShift = std::countl_zero(denominator);
        Wide dividend = ShiftLeft(numerator, up);
        const uint64_t divisor = denominator << divisorShift;
        scale += divisorShift - up;
        uint64_t dropped = 0;
        if (dividend.high >= divisor) {
            dropped = dividend.low & 1;
            dividend = ShiftRight(dividend, 1);
            ++scale;
        }
        uint64_t remainder = 0;
        const uint64_t quotient = DivideNormalised(dividend, divisor, remainder);
        // The rest, remainder + dropped ÷ 2, against half the divisor.
        const uint64_t rest = remainder + dropped, other = divisor - remainder;
        const bool roundsUp = rest > other || (rest == other && (quotient & 1) != 0);
        significand = Add(Wide{0, quotient}, Wide{0, roundsUp ? 1u : 0u});
    }
    if (significand.high != 0) {  // rounded up to 2^64
        significand = Wide{0, uint64_t{1} << 63};
        ++scale;
    }
    return Extended{negative, significand.low, scale};
}

/// The exact integer significand and exponent of a finite double: value = m × 2^e.
inline void Split(double value, bool& negative, uint64_t& significand, int& exponent) {
    negative = std::signbit(value);
    int binary = 0;
    const double fraction = std::frexp(std::fabs(value), &binary);  // exact, in [0.5, 1)
    significand = static_cast<uint64_t>(std::ldexp(fraction, 53));  // exact integer below 2^53
    exponent = binary - 53;
}

}  // namespace exact

/// a ÷ b for integers, as one extended step. b must not be 0.
inline Extended Divide(int64_t a, int64_t b) {
    return exact::Quotient((a < 0) != (b < 0), Wide{0, exact::Magnitude(a)}, exact::Magnitude(b), 0);
}

/// x ÷ b for an extended x and a non-zero integer b, as one extended step.
inline Extended Divide(const Extended& x, int64_t b) {
    return exact::Quotient(x.negative != (b < 0), Wide{0, x.significand}, exact::Magnitude(b), x.exponent);
}

/// x × k for an extended x and a small non-negative integer k, as one extended step.
inline Extended Multiply(const Extended& x, uint32_t k) {
    return exact::Quotient(x.negative, exact::MultiplyWide(x.significand, k), 1, x.exponent);
}

/// A double exactly, as an extended value.
inline Extended FromDouble(double value) {
    Extended x;
    uint64_t significand = 0;
    exact::Split(value, x.negative, significand, x.exponent);
    return exact::Quotient(x.negative, Wide{0, significand}, 1, x.exponent);
}

/// a − b for doubles a and b, as one extended step. Equal operands give +0.
inline Extended Subtract(double a, double b) {
    bool negativeA = false, negativeB = false;
    uint64_t ma = 0, mb = 0;
    int ea = 0, eb = 0;
    exact::Split(a, negativeA, ma, ea);
    exact::Split(b, negativeB, mb, eb);
    if (ma == 0 && mb == 0) return Extended{negativeA && !negativeB, 0, 0};
    if (ma == 0) return FromDouble(-b);
    if (mb == 0) return FromDouble(a);
    // Line both up on the smaller exponent; an operand far below the other's
    // last bit only decides the rounding, so it is pinned just beneath it.
    const int low = std::max(std::min(ea, eb), std::max(ea, eb) - 70);
    const auto aligned = [low](uint64_t m, int e) {
        return e >= low ? exact::ShiftLeft(Wide{0, m}, e - low) : Wide{0, m != 0 ? 1u : 0u};
    };
    const Wide x = aligned(ma, ea), y = aligned(mb, eb);
    // Same signs subtract magnitudes, opposite signs add them.
    if (negativeA != negativeB) return exact::Quotient(negativeA, exact::Add(x, y), 1, low);
    if (exact::Less(y, x)) return exact::Quotient(negativeA, exact::Subtract(x, y), 1, low);
    if (exact::Less(x, y)) return exact::Quotient(!negativeA, exact::Subtract(y, x), 1, low);
    return Extended{};
}

/// The stored value: the extended value rounded to an IEEE double, ties to even.
/// The figures of the calculation lie far inside the normal range of double.
inline double ToDouble(const Extended& x) {
    constexpr int kDropped = 64 - 53;
    uint64_t kept = exact::ShiftRightRounded(x.significand, kDropped);
    int exponent = x.exponent + kDropped;
    if (kept >> 53 != 0) {
        kept >>= 1;
        ++exponent;
    }
    const double magnitude = std::ldexp(static_cast<double>(kept), exponent);  // exact
    return x.negative ? -magnitude : magnitude;
}

/// Rounds to the nearest integer, halves to the even neighbour. The caller keeps
/// |x| below 2^62.
inline int64_t RoundHalfEven(const Extended& x) {
    int64_t whole = 0;
    if (x.exponent >= 0) {
        whole = static_cast<int64_t>(x.significand << x.exponent);
    } else if (x.exponent > -64) {
        whole = static_cast<int64_t>(exact::ShiftRightRounded(x.significand, -x.exponent));
    } else if (x.exponent == -64) {
        // Below 1: only more than one half rounds up.
        whole = x.significand > (uint64_t{1} << 63) ? 1 : 0;
    }
    return x.negative ? -whole : whole;
}

/// The same for a double.
inline int64_t RoundHalfEven(double x) { return RoundHalfEven(FromDouble(x)); }

}  // namespace calc
