// What became of an edit a text control was asked for, whoever asked: the
// keyboard, a paste, a drop or a screen reader.
#pragma once

#include <cstddef>
#include <utility>

#include "forms/rules/message_text.h"

namespace forms {

enum class TEditResultKind {
    Taken,     ///< the text changed, or there was nothing to change
    Refused,   ///< the control's rules refused it: nothing changed
    NoMemory,  ///< memory is too short to take it: nothing changed
};

struct TEditResult {
    TEditResultKind kind = TEditResultKind::Taken;
    /// Why the rules refused it (Silent: a refusal without a note).
    TRefusal refusal;
    /// The bytes that memory could not take.
    std::size_t bytes = 0;

    static TEditResult Taken() { return {}; }
    static TEditResult Refused(TRefusal why) { return {TEditResultKind::Refused, std::move(why), 0}; }
    static TEditResult NoMemory(std::size_t bytes) { return {TEditResultKind::NoMemory, {}, bytes}; }
    /// Whether the control took it.
    explicit operator bool() const { return kind == TEditResultKind::Taken; }
};

}  // namespace forms
