// The rules of a masked edit field; see mask_rules.h.
#include "forms/rules/mask_rules.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "forms/rules/utf8.h"
#include "forms/rules/word_rules.h"

namespace forms {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The word moves' rule over the field's positions: its digits are words, its
// blanks are not.
TInWord InWordOf(const std::string& content) {
    return [&content](std::size_t i) {
        const auto at = [&content](std::size_t j) {
            return j < content.size() ? static_cast<char32_t>(static_cast<unsigned char>(content[j])) : U'\0';
        };
        return CharKindOf(i > 0 ? at(i - 1) : 0, at(i), at(i + 1)) == TCharKind::Word;
    };
}
}  // namespace

TEditMask::TEditMask(const std::string& mask) {
    // Sections: positions ; save-literals flag ; blank character.
    const std::size_t first = mask.find(';');
    const std::string positions = mask.substr(0, first);
    for (char c : positions) {
        if (c != '9' && c != '0') {
            throw std::invalid_argument("unsupported edit mask character '" + std::string(1, c) +
                                        "' (digit positions '9' and '0' only)");
        }
    }
    if (first != std::string::npos) {
        const std::size_t second = mask.find(';', first + 1);
        if (second == std::string::npos || second == first + 1) {
            throw std::invalid_argument("edit mask '" + mask + "' lacks its blank character");
        }
        if (mask.size() != second + 2) {
            throw std::invalid_argument("edit mask '" + mask + "' must end in one blank character");
        }
        blank_ = mask[second + 1];
        if (IsDigit(blank_)) {
            throw std::invalid_argument("the blank character of an edit mask cannot be a digit");
        }
    }
    content_.assign(positions.size(), blank_);
    focusContent_ = content_;
}

std::string TEditMask::Text() const {
    const std::size_t last = content_.find_last_not_of(blank_);
    std::string text = last == std::string::npos ? std::string() : content_.substr(0, last + 1);
    // Inner blanks read as spaces whatever the blank character.
    for (char& c : text) {
        if (c == blank_) c = ' ';
    }
    return text;
}

void TEditMask::SetText(const std::string& text) {
    if (text.size() > content_.size()) {
        throw std::invalid_argument("text '" + text + "' is longer than the mask's " +
                                    std::to_string(content_.size()) + " positions");
    }
    for (char c : text) {
        if (!IsDigit(c) && c != ' ' && c != blank_) {
            throw std::invalid_argument("text '" + text + "' does not fit the mask: digits only");
        }
    }
    content_.assign(content_.size(), blank_);
    for (std::size_t i = 0; i < text.size(); ++i) {
        content_[i] = IsDigit(text[i]) ? text[i] : blank_;
    }
    caret_ = anchor_ = 0;
    hasUndo_ = false;
}

std::string TEditMask::SelectedText() const {
    return content_.substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

void TEditMask::MoveCaret(std::size_t position, bool extend) {
    caret_ = position > content_.size() ? content_.size() : position;
    if (!extend) anchor_ = caret_;
}

std::string TEditMask::CopiedText() const {
    const std::string selected = SelectedText();
    const std::size_t last = selected.find_last_not_of(blank_);
    if (last == std::string::npos) return {};
    std::string text = selected.substr(0, last + 1);
    for (char& c : text) {
        if (c == blank_) c = ' ';
    }
    return text;
}

void TEditMask::SelectAll() {
    anchor_ = 0;
    caret_ = EndPosition();
}

std::size_t TEditMask::EndPosition() const {
    const std::size_t last = content_.find_last_not_of(blank_);
    return last == std::string::npos ? 0 : last + 1;
}

std::size_t TEditMask::ClickPosition(std::size_t position) const { return std::min(position, EndPosition()); }

std::size_t TEditMask::NextRunEnd(std::size_t position) const {
    const std::size_t from = std::min(position, content_.size());
    const std::size_t at = NextWordEnd(from, content_.size(), InWordOf(content_));
    // Past the last run only blanks follow: stay at End (or where the caret is, beyond it).
    return std::min(at, std::max(from, EndPosition()));
}

std::size_t TEditMask::PreviousRunStart(std::size_t position) const {
    return PreviousWordStart(std::min(position, content_.size()), InWordOf(content_));
}

void TEditMask::SelectRunAt(std::size_t position) {
    if (content_.empty()) return;
    const std::size_t at = position >= content_.size() ? content_.size() - 1 : position;
    const bool digit = content_[at] != blank_;
    std::size_t start = at, end = at + 1;
    while (start > 0 && (content_[start - 1] != blank_) == digit) --start;
    while (end < content_.size() && (content_[end] != blank_) == digit) ++end;
    anchor_ = start;
    caret_ = end;
}

bool TEditMask::Commit(const Snapshot& before) {
    if (before.content != content_) {
        undo_ = before;
        hasUndo_ = true;
    }
    return true;
}

bool TEditMask::Undo() {
    if (!hasUndo_) return false;
    const Snapshot redo = Save();
    content_ = undo_.content;
    caret_ = undo_.caret;
    anchor_ = undo_.anchor;
    undo_ = redo;
    return true;
}

void TEditMask::BlankSelection() {
    for (std::size_t i = SelectionStart(); i < SelectionEnd(); ++i) {
        content_[i] = blank_;
    }
    caret_ = anchor_ = SelectionStart();
}

bool TEditMask::TypeText(const std::string& text) {
    const std::string digits = WithAsciiDigits(text);
    if (digits.empty()) return Refuse({TRefusalKind::NotADigit});
    bool all = true;
    for (std::size_t i = 0; i < digits.size();) {
        // A lead byte is never a digit: a character of several bytes is refused whole.
        all = Type(digits[i]) && all;
        for (++i; i < digits.size() && (static_cast<unsigned char>(digits[i]) & 0xC0) == 0x80;) ++i;
    }
    return all;
}

bool TEditMask::Refuse(TRefusal refusal) {
    refusal.decimal = format_.decimal;
    refusal_ = std::move(refusal);
    return false;
}

bool TEditMask::BlankRange(std::size_t from, std::size_t to) {
    to = std::min(to, content_.size());
    if (from >= to) return false;
    const Snapshot before = Save();
    anchor_ = from;
    caret_ = to;
    BlankSelection();
    return Commit(before);
}

bool TEditMask::DeleteRunBefore() {
    if (HasSelection()) return Backspace();
    return BlankRange(PreviousRunStart(caret_), caret_);
}

bool TEditMask::DeleteRunAfter() {
    if (HasSelection()) return Delete();
    // Past the last digit Ctrl+Right stays put: nothing is left to delete.
    return BlankRange(caret_, NextRunEnd(caret_));
}

bool TEditMask::DeleteToStart() {
    if (HasSelection()) return Backspace();
    return BlankRange(0, caret_);
}

bool TEditMask::Type(char c) {
    if (!IsDigit(c)) return Refuse({TRefusalKind::NotADigit});
    if (SelectionStart() >= content_.size()) return Refuse({TRefusalKind::NoRoom});
    const Snapshot before = Save();
    if (HasSelection()) {
        BlankSelection();
    }
    content_[caret_] = c;
    caret_ = anchor_ = caret_ + 1;
    return Commit(before);
}

bool TEditMask::Backspace() {
    const Snapshot before = Save();
    if (HasSelection()) {
        BlankSelection();
        return Commit(before);
    }
    if (caret_ == 0) return false;
    --caret_;
    anchor_ = caret_;
    content_[caret_] = blank_;
    return Commit(before);
}

bool TEditMask::Delete() {
    const Snapshot before = Save();
    if (HasSelection()) {
        BlankSelection();
        return Commit(before);
    }
    if (caret_ >= content_.size()) return false;
    content_[caret_] = blank_;
    return Commit(before);
}

bool TEditMask::Paste(const std::string& original) {
    if (!IsUtf8(original)) return Refuse({TRefusalKind::NotUtf8});
    const std::string pasted = WithAsciiDigits(original);
    // What a terminal or a datasheet adds around a number is not part of it.
    std::size_t first = 0, last = pasted.size();
    while (first < last && IsSpace(pasted[first])) ++first;
    while (last > first && IsSpace(pasted[last - 1])) --last;
    const std::string text = pasted.substr(first, last - first);
    if (text.empty()) return Refuse({TRefusalKind::NothingToPaste});
    const std::size_t start = SelectionStart();
    if (std::all_of(text.begin(), text.end(), IsDigit)) {
        const std::size_t room = content_.size() - std::min(start, content_.size());
        if (text.size() > room) return Refuse({TRefusalKind::NoRoom, "", room, start == 0});
        const Snapshot before = Save();
        if (HasSelection()) {
            BlankSelection();
        }
        content_.replace(start, text.size(), text);
        caret_ = anchor_ = start + text.size();
        return Commit(before);
    }
    // Written as a datasheet writes it: the whole field becomes its hertz.
    const TFrequency frequency = ReadFrequency(original, format_, content_.size());
    std::size_t from = 0, to = original.size();
    while (from < to && IsSpace(original[from])) ++from;
    while (to > from && IsSpace(original[to - 1])) --to;
    const std::string written = original.substr(from, to - from);
    switch (frequency.reading) {
        case TFrequencyReading::NotAFrequency: return Refuse({TRefusalKind::NotAFrequency});
        case TFrequencyReading::NotWholeHertz: return Refuse({TRefusalKind::NotWholeHertz, written});
        case TFrequencyReading::TooManyDigits: return Refuse({TRefusalKind::TooManyDigits, written, content_.size()});
        case TFrequencyReading::Hertz: break;
    }
    const Snapshot before = Save();
    content_.assign(content_.size(), blank_);
    content_.replace(0, frequency.digits.size(), frequency.digits);
    caret_ = anchor_ = frequency.digits.size();
    return Commit(before);
}

void TEditMask::KeepForEscape() { focusContent_ = content_; }

bool TEditMask::Restore() {
    const Snapshot before = Save();
    content_ = focusContent_;
    anchor_ = caret_ = caret_ > content_.size() ? content_.size() : caret_;
    return Commit(before);
}

}  // namespace forms
