// The text rules of the error box and of the notes that say why a control
// refused input, apart from the toolkit.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace forms {

/// An error's message as the error box shows it: a full stop is appended when the
/// last character sorts after "." (letters and digits do; ".", "!" and ")" do not).
std::string ErrorBoxText(const std::string& message);

/// What Ctrl+C in a message box puts on the clipboard: caption, text and button,
/// framed by dashed lines, as desktop message boxes do.
std::string MessageBoxClipboardText(const std::string& caption, const std::string& text,
                                    const std::string& button);

/// Why a control refused input: what its note says.
enum class TRefusalKind {
    Silent,          ///< refused without a word: a key with nothing to act on
    NotADigit,       ///< a character typed into a field of digits
    NoRoom,          ///< digits that do not fit from where they go
    NotAFrequency,   ///< a paste that is neither digits nor a frequency
    NotWholeHertz,   ///< a frequency with a fraction of a hertz
    TooManyDigits,   ///< a frequency of more hertz than the field holds
    NotUtf8,         ///< text that is not well-formed UTF-8
    HasNul,          ///< text with a NUL character
    TooLarge,        ///< text that would take a text area past its limit
    NothingToPaste,  ///< no text came from the clipboard or the drop
};

struct TRefusal {
    TRefusal(TRefusalKind why = TRefusalKind::Silent, std::string what = {}, std::size_t number = 0,
             bool atStart = false)
        : kind(why), subject(std::move(what)), count(number), fromStart(atStart) {}
    TRefusalKind kind;
    /// The text as pasted, for a frequency; the control's name, for TooLarge.
    std::string subject;
    /// The digits left room for (NoRoom: from where they go, TooManyDigits: in
    /// all), or the limit in bytes (TooLarge).
    std::size_t count;
    /// Whether NoRoom counts from the first position.
    bool fromStart;
    /// The regional decimal separator, for the example of a frequency.
    std::string decimal = ".";
};

/// The short note a refusal shows and a screen reader says, such as "Only
/// digits fit here"; empty for Silent.
std::string RefusalText(const TRefusal& refusal);

}  // namespace forms
