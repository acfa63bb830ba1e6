// Baud-rate generator calculation; see generator.h. Every step below is one
// extended-precision rounding of the device formula, done exactly in integers
// (extended.h), and stored as a double where the result is kept.
#include "generator.h"

#include <cmath>
#include <limits>

#include "extended.h"

namespace calc {

TConversionError::TConversionError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid integer value") {}

int32_t ConvertInputText(const std::string& text) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos == text.size()) {
        throw TConversionError(text);
    }
    // Accumulate the magnitude; stop as soon as it leaves the 32-bit range so
    // that arbitrarily long digit runs cannot overflow.
    constexpr int64_t limit = int64_t{1} << 31;  // |INT32_MIN|
    int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9') {
            throw TConversionError(text);
        }
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) {
            throw TConversionError(text);
        }
    }
    if (!negative && magnitude == limit) {
        throw TConversionError(text);
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

TBaudResult CalculateBaud(const TBaudInputs& inputs) {
    TBaudResult result;
    result.RequestedBaud = static_cast<double>(inputs.RequestedBaud);
    result.Divisor = inputs.Brgh == 0 ? 64.0 : 16.0;
    const auto divisor = static_cast<int64_t>(result.Divisor);
    const int64_t crystal = inputs.CrystalHz;

    const int64_t q = int64_t{inputs.RequestedBaud} * divisor;  // exact
    if (q == 0) {
        // A requested baud of 0: the IEEE quotient is an infinity or NaN, which
        // the range test refuses.
        result.RawValue = crystal == 0 ? std::numeric_limits<double>::quiet_NaN()
                                       : std::copysign(std::numeric_limits<double>::infinity(),
                                                       static_cast<double>(crystal));
        return result;
    }
    // The difference form, crystal / q - 1 written as (crystal - q) / q.
    result.RawValue = ToDouble(Divide(crystal - q, q));

    // Tested before rounding, so 255.3 fails although it would round to 255.
    if (!(result.RawValue >= 0.0 && result.RawValue <= 255.0)) {
        result.InRange = false;
        return result;
    }

    result.Value = static_cast<double>(RoundHalfEven(result.RawValue));
    result.GeneratedBaud = ToDouble(Divide(crystal, (static_cast<int64_t>(result.Value) + 1) * divisor));
    const Extended difference = Subtract(result.GeneratedBaud, result.RequestedBaud);
    result.ErrorPercent = ToDouble(Multiply(Divide(difference, inputs.RequestedBaud), 100));
    result.InRange = true;
    return result;
}

}  // namespace calc
