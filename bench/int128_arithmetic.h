// The exact arithmetic's 128-bit steps as they stood on the compiler's unsigned
// __int128 (64-bit targets only), kept as the benchmark's baseline for the
// portable steps of calc/extended.h: the same rule, the same results. What needs
// no 128 bits (the value type, splitting and rounding doubles) is calc's own.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "calc/extended.h"
#include "calc/generator.h"

#ifdef __SIZEOF_INT128__
#define VANTOREL_INT128_BASELINE 1

namespace int128 {

__extension__ typedef unsigned __int128 Uint128;

/// calc's extended value; only the steps that need 128 bits are the baseline's
/// own, and every call to them is qualified so that none meets calc's overloads.
using calc::Extended;

namespace exact {

/// value ÷ 2^drop, rounded to the nearest integer with ties to even; 0 < drop < the width of T.
template <class T>
T ShiftRightRounded(T value, int drop) {
    const T kept = value >> drop;
    const T rest = value & ((T{1} << drop) - 1);
    const T half = T{1} << (drop - 1);
    return rest > half || (rest == half && (kept & 1) != 0) ? kept + 1 : kept;
}

using calc::exact::Magnitude;
using calc::exact::Split;

inline int BitLength(Uint128 x) {
    const auto high = static_cast<uint64_t>(x >> 64);
    if (high != 0) return 128 - std::countl_zero(high);
    return 64 - std::countl_zero(static_cast<uint64_t>(x));
}

/// numerator ÷ denominator × 2^exponent, rounded once to 64 bits, ties to even.
/// Needs denominator < 2^64 and numerator < 2^127; both magnitudes.
inline Extended Quotient(bool negative, Uint128 numerator, uint64_t denominator, int exponent) {
    if (numerator == 0) return Extended{negative, 0, 0};
    Uint128 significand = 0;
    int scale = exponent;
    if (denominator == 1) {
        // Only a normalisation: shift, and round what falls off the end.
        const int bits = BitLength(numerator);
        if (bits <= 64) {
            return Extended{negative, static_cast<uint64_t>(numerator) << (64 - bits), exponent - (64 - bits)};
        }
        significand = ShiftRightRounded(numerator, bits - 64);
        scale += bits - 64;
    } else {
        // Scale by 2^shift so that the integer quotient has exactly 64 bits: the
        // first guess gives 63 or 64 of them. Where the shift is negative the
        // divisor is scaled up instead, so that no bit of the numerator is dropped.
        int shift = 63 - (BitLength(numerator) - BitLength(denominator));
        Uint128 remainder = 0, divisor = 0;
        for (;; ++shift) {
            const Uint128 dividend = shift >= 0 ? numerator << shift : numerator;
            divisor = shift >= 0 ? Uint128{denominator} : Uint128{denominator} << -shift;
            significand = dividend / divisor;
            remainder = dividend - significand * divisor;  // cheaper than a second division
            if (significand >> 63 != 0) break;
        }
        const Uint128 twice = remainder << 1;
        if (twice > divisor || (twice == divisor && (significand & 1) != 0)) ++significand;
        scale -= shift;
    }
    if (significand >> 64 != 0) {  // rounded up to 2^64
        significand >>= 1;
        ++scale;
    }
    return Extended{negative, static_cast<uint64_t>(significand), scale};
}

}  // namespace exact

/// a ÷ b for integers, as one extended step. b must not be 0.
inline Extended Divide(int64_t a, int64_t b) {
    return exact::Quotient((a < 0) != (b < 0), exact::Magnitude(a), exact::Magnitude(b), 0);
}

/// x ÷ b for an extended x and a non-zero integer b, as one extended step.
inline Extended Divide(const Extended& x, int64_t b) {
    return exact::Quotient(x.negative != (b < 0), x.significand, exact::Magnitude(b), x.exponent);
}

/// x × k for an extended x and a small non-negative integer k, as one extended step.
inline Extended Multiply(const Extended& x, uint32_t k) {
    return exact::Quotient(x.negative, Uint128{x.significand} * k, 1, x.exponent);
}

/// A double exactly, as an extended value.
inline Extended FromDouble(double value) {
    Extended x;
    uint64_t significand = 0;
    exact::Split(value, x.negative, significand, x.exponent);
    return exact::Quotient(x.negative, significand, 1, x.exponent);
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
    const auto aligned = [low](uint64_t m, int e) -> Uint128 {
        return e >= low ? Uint128{m} << (e - low) : Uint128{m != 0};
    };
    const Uint128 x = aligned(ma, ea), y = aligned(mb, eb);
    // Same signs subtract magnitudes, opposite signs add them.
    if (negativeA != negativeB) return exact::Quotient(negativeA, x + y, 1, low);
    if (x == y) return Extended{};
    return x > y ? exact::Quotient(negativeA, x - y, 1, low) : exact::Quotient(!negativeA, y - x, 1, low);
}

/// The same for a double.
inline int64_t RoundHalfEven(double x) { return calc::RoundHalfEven(FromDouble(x)); }

/// CalculateBaud on these steps.
inline calc::TBaudResult CalculateBaud(const calc::TBaudInputs& inputs) {
    calc::TBaudResult result;
    result.RequestedBaud = static_cast<double>(inputs.RequestedBaud);
    result.Divisor = inputs.Brgh == 0 ? 64.0 : 16.0;
    const auto divisor = static_cast<int64_t>(result.Divisor);
    const int64_t crystal = inputs.CrystalHz;
    const int64_t q = int64_t{inputs.RequestedBaud} * divisor;
    if (q == 0) return result;  // the benchmark's inputs never have a zero baud
    result.RawValue = calc::ToDouble(Divide(crystal - q, q));
    if (!(result.RawValue >= 0.0 && result.RawValue <= 255.0)) return result;
    result.Value = static_cast<double>(RoundHalfEven(result.RawValue));
    result.GeneratedBaud = calc::ToDouble(Divide(crystal, (static_cast<int64_t>(result.Value) + 1) * divisor));
    const Extended difference = Subtract(result.GeneratedBaud, result.RequestedBaud);
    result.ErrorPercent = calc::ToDouble(int128::Multiply(int128::Divide(difference, inputs.RequestedBaud), 100));
    result.InRange = true;
    return result;
}

/// FixedPointUnits on these steps.
inline int64_t FixedPointUnits(double value) { return calc::RoundHalfEven(int128::Multiply(FromDouble(value), 10000)); }

}  // namespace int128

#endif
