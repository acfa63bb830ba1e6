// The memo's text as the user edits it; see memo_text.h.
#include "forms/rules/memo_text.h"

#include <algorithm>
#include <stdexcept>

#include "forms/rules/utf8.h"
#include "forms/rules/word_rules.h"

namespace forms {

void TMemoText::CheckProgramText(std::size_t replaced, std::size_t adding) const {
    if (!MemoFits(text_.size(), replaced, adding, limit_)) throw std::length_error("the text area is full");
}

void TMemoText::ProgramSet(std::string_view text) {
    CheckProgramText(text_.size(), text.size());
    if (!text.empty() && room_ && !room_(text_.size(), text.size())) {
        throw std::runtime_error("There is not enough memory for the text");
    }
    // A caret at the end stays at the end; anywhere else it goes to the start.
    const bool atEnd = caret_ > 0 && caret_ == text_.size();
    Change(0, text_.size(), text, false);
    caret_ = anchor_ = atEnd ? text_.size() : 0;
    undo_ = {};
}

void TMemoText::ProgramAppend(std::string_view text) {
    CheckProgramText(0, text.size());
    if (room_ && !room_(text_.size(), text.size())) {
        throw std::runtime_error("There is not enough memory to show the results");
    }
    Change(text_.size(), text_.size(), text, false);
    // The caret follows the lines the program adds, as after typing them and
    // as in a GTK text view: a screen reader's Ctrl+Home then moves it, and
    // reads the first line.
    caret_ = anchor_ = text_.size();
    undo_ = {};
}

TEditResult TMemoText::Judge(std::string_view text, std::size_t replaced) const {
    const TRefusal refusal = MemoRefusal(text, text_.size(), replaced, limit_, name_);
    if (refusal.kind != TRefusalKind::Silent) return TEditResult::Refused(refusal);
    if (!text.empty() && room_ && !room_(text_.size(), text.size())) return TEditResult::NoMemory(text.size());
    return TEditResult::Taken();
}

TEditResult TMemoText::Replace(std::size_t from, std::size_t to, std::string_view text) {
    from = std::min(from, text_.size());
    to = std::clamp(to, from, text_.size());
    TEditResult result = Judge(text, to - from);
    if (!result) return result;
    const std::size_t deleted = to - from, inserted = text.size();
    // The selection and the caret keep their places in the text around the
    // change; a selection that the change covers goes.
    std::size_t start = SelectionStart(), end = SelectionEnd(), caret = caret_;
    bool selected = HasSelection();
    if (selected && from <= end) {
        if (from + deleted <= start) {
            start = start + inserted - deleted;
            end = end + inserted - deleted;
        } else if (from <= start && from + deleted >= end) {
            selected = false;
        } else if (from <= start) {
            start = from;
            end = end + inserted - deleted;
        } else if (from < end) {
            end = end + inserted - deleted;
            selected = end > start;
        }
    }
    if (caret > from) caret = caret < from + deleted ? from : caret + inserted - deleted;
    Change(from, to, text, true);
    if (!selected) {
        caret_ = anchor_ = caret;
    } else {
        caret_ = caret == start ? start : end;
        anchor_ = caret == start ? end : start;
    }
    return result;
}

TEditResult TMemoText::Type(std::string_view text, bool overstrike) {
    std::size_t replaced = SelectionEnd() - SelectionStart();
    // Overstriking takes the place of as many characters as come, up to the line's end.
    std::size_t struckEnd = SelectionEnd();
    if (overstrike) {
        for (std::size_t i = 0; i < text.size(); i = Utf8Next(text, i)) {
            if (struckEnd >= text_.size() || text_[struckEnd] == '\n') break;
            struckEnd = Utf8Next(text_, struckEnd);
        }
        replaced += struckEnd - SelectionEnd();
    }
    TEditResult result = Judge(text, replaced);
    if (!result) return result;
    const std::size_t at = SelectionStart();
    if (HasSelection()) {
        struckEnd -= SelectionEnd() - at;
        Change(at, SelectionEnd(), "", true);
    }
    Change(at, overstrike ? struckEnd : at, text, true);
    caret_ = anchor_ = at + text.size();
    return result;
}

TEditResult TMemoText::Paste(std::size_t from, std::size_t to, std::string_view text) {
    const std::size_t anchor = anchor_, caret = caret_;
    from = std::min(from, text_.size());
    Select(from, std::max(from, to));
    TEditResult result = Type(text);
    if (!result) Select(anchor, caret);
    return result;
}

bool TMemoText::DeleteSelection() {
    if (!HasSelection()) return false;
    const std::size_t start = SelectionStart();
    Change(start, SelectionEnd(), "", true);
    caret_ = anchor_ = start;
    return true;
}

void TMemoText::Backspace() {
    if (!HasSelection() && caret_ > 0) anchor_ = Utf8Previous(text_, caret_);
    DeleteSelection();
}

void TMemoText::DeleteForward() {
    if (!HasSelection() && caret_ < text_.size()) anchor_ = Utf8Next(text_, caret_);
    DeleteSelection();
}

bool TMemoText::DeleteWord(bool before) {
    if (DeleteSelection()) return true;
    const std::size_t other = WordMove(caret_, !before);
    if (other == caret_) return false;
    anchor_ = other;
    return DeleteSelection();
}

bool TMemoText::DeleteToLineStart() {
    if (DeleteSelection()) return true;
    const std::size_t lineBreak = caret_ == 0 ? std::string::npos : text_.rfind('\n', caret_ - 1);
    const std::size_t start = lineBreak == std::string::npos ? 0 : lineBreak + 1;
    if (start == caret_) return false;
    anchor_ = start;
    return DeleteSelection();
}

bool TMemoText::Undo() {
    if (!undo_.valid) return false;
    std::size_t restore = undo_.cut;
    const std::size_t inserted = undo_.inserted, at = undo_.at, from = at - inserted;
    if (inserted > 0 && undo_.yankCut > 0 && restore == 0) restore = undo_.yankCut;
    // Taking a step back is itself a step: taken back again, it is done again.
    const std::string text = undo_.saved.substr(0, restore);
    if (inserted > 0) {
        Change(from, at, text, true);
        caret_ = anchor_ = from + text.size();
    } else if (restore > 0) {
        Change(at, at, text, true);
        undo_.yankCut = 0;
        caret_ = anchor_ = at + text.size();
    } else {
        caret_ = anchor_ = std::min(caret_, text_.size());
    }
    return true;
}

void TMemoText::Select(std::size_t anchor, std::size_t caret) {
    anchor_ = std::min(anchor, text_.size());
    caret_ = std::min(caret, text_.size());
}

void TMemoText::MoveByWord(bool forward, bool extend) {
    const std::size_t anchor = anchor_, to = WordMove(caret_, forward);
    Select(extend ? anchor : to, to);
}

std::size_t TMemoText::WordMove(std::size_t from, bool forward) const {
    // Each byte answers for the character that holds it.
    const TInWord inWord = [this](std::size_t position) {
        const std::size_t at = Utf8Start(text_, position), next = Utf8Next(text_, at);
        const char32_t before = at > 0 ? Utf8At(text_, Utf8Previous(text_, at)) : 0;
        const char32_t after = next < text_.size() ? Utf8At(text_, next) : 0;
        return CharKindOf(before, Utf8At(text_, at), after) == TCharKind::Word;
    };
    return forward ? NextWordEnd(from, text_.size(), inWord) : PreviousWordStart(from, inWord);
}

void TMemoText::RecordRemove(std::size_t from, std::size_t to) {
    const std::string removed = text_.substr(from, to - from);
    if (undo_.valid && undo_.at == to && undo_.cut > 0) {
        // Deleting on backwards (Backspace after Backspace) grows the cut text at its front.
        undo_.saved = removed + undo_.saved.substr(0, undo_.cut);
        undo_.cut += to - from;
    } else {
        undo_.saved = removed;
        undo_.cut = to - from;
    }
    undo_.at = from;
    undo_.inserted = 0;
    undo_.yankCut = 0;
    undo_.valid = true;
}

void TMemoText::RecordInsert(std::size_t at, std::size_t length) {
    if (undo_.valid && undo_.at == at && undo_.inserted > 0) {
        undo_.inserted += length;  // typing on
    } else {
        // Where text was just cut, the insertion takes its place.
        undo_.yankCut = undo_.valid && undo_.at == at ? undo_.cut : 0;
        undo_.inserted = length;
    }
    undo_.at = at + length;
    undo_.cut = 0;
    undo_.valid = true;
}

void TMemoText::Change(std::size_t from, std::size_t to, std::string_view text, bool undoable) {
    if (from == to && text.empty()) return;
    if (undoable && to > from) RecordRemove(from, to);
    TTextChange change{from, text_.substr(from, to - from), std::string(text)};
    text_.replace(from, to - from, text);
    if (undoable && !text.empty()) RecordInsert(from, text.size());
    if (listener_) listener_(change);
}

}  // namespace forms
