// Baud-rate generator calculation; see generator.h. Every step below is one
// rounding of the device formula in extended precision, stored as double where marked.
#include "generator.h"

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

    const Extended q = Extended{result.RequestedBaud} * result.Divisor;  // exact
    // The difference form, crystal / q - 1 written as (crystal - q) / q.
    result.RawValue = static_cast<double>((static_cast<Extended>(inputs.CrystalHz) - q) / q);

    // Tested before rounding, so 255.3 fails although it would round to 255.
    // Written so that NaN and infinities (a requested baud of 0) fail as well.
    if (!(result.RawValue >= 0.0 && result.RawValue <= 255.0)) {
        result.InRange = false;
        return result;
    }

    result.Value = static_cast<double>(RoundHalfEven(result.RawValue));
    result.GeneratedBaud = static_cast<double>(
        static_cast<Extended>(inputs.CrystalHz) / ((Extended{result.Value} + 1) * result.Divisor));
    result.ErrorPercent = static_cast<double>(
        ((Extended{result.GeneratedBaud} - result.RequestedBaud) / result.RequestedBaud) * 100);
    result.InRange = true;
    return result;
}

}  // namespace calc
