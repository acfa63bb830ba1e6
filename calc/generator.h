// Baud-rate generator calculation for a PIC serial port: from crystal, requested
// baud and BRGH to the register value X, the rate X really gives and its error.
// Knows nothing of windows or text layout; also owns the input-text conversion.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace calc {

/// The three inputs of one calculation.
struct TBaudInputs {
    int32_t CrystalHz = 0;      ///< oscillator frequency in hertz
    int32_t RequestedBaud = 0;  ///< requested rate in bits per second
    int32_t Brgh = 0;           ///< 0 selects the divisor 64, any other value 16
};

/// The outcome of one calculation. When InRange is false, Value,
/// GeneratedBaud and ErrorPercent are not computed and stay 0.
struct TBaudResult {
    double RequestedBaud = 0;
    double Divisor = 0;
    double RawValue = 0;  ///< X before rounding
    bool InRange = false;
    double Value = 0;          ///< X rounded, an integer in 0..255
    double GeneratedBaud = 0;  ///< the rate that Value produces
    double ErrorPercent = 0;   ///< positive when the generated rate is faster
};

/// Raised when an input text is not a decimal integer in the signed 32-bit range.
class TConversionError : public std::runtime_error {
public:
    explicit TConversionError(const std::string& text);
};

/// Leading spaces, an optional sign, then one or more digits up to the end of
/// the text. Anything else throws TConversionError quoting the whole text.
int32_t ConvertInputText(const std::string& text);

/// Pure. Being out of range is a result (InRange false), never an error.
TBaudResult CalculateBaud(const TBaudInputs& inputs);

}  // namespace calc
