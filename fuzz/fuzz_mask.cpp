// Fuzzes the masked-edit rules: any sequence of keys (digits of any script, the
// word keys), pastes (frequencies as written among them, in three number
// formats), caret moves, focus changes, Escapes, undos and
// double-clicks leaves nine positions of digits or blanks, the caret and
// selection inside them, and a refused edit changes nothing; a copy holds the
// selection's digits and no blank after them. The field's widget draws these rules' state and keeps none of its own,
// so what the screen shows cannot drift from what is checked here.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "forms/rules/mask_rules.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckInvariants(const forms::TEditMask& mask) {
    Check(mask.Content().size() == 9);
    Check(mask.Content().find_first_not_of("0123456789 ") == std::string::npos);
    Check(mask.Caret() <= 9 && mask.SelectionStart() <= mask.SelectionEnd() && mask.SelectionEnd() <= 9);
    const std::string text = mask.Text();
    Check(text.size() <= 9 && (text.empty() || text.back() != ' '));
    Check(mask.Content().compare(0, text.size(), text) == 0);
    const std::string copied = mask.CopiedText();
    const std::string selected = mask.SelectedText();
    Check(copied.empty() == (selected.find_first_not_of(' ') == std::string::npos));
    Check(copied.empty() || (copied.back() != ' ' && selected.compare(0, copied.size(), copied) == 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    forms::TEditMask mask("999999999;0; ");
    mask.SetText("4000000");
    mask.KeepForEscape();
    std::size_t i = 0;
    const auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    while (i < size) {
        const uint8_t op = next();
        const std::string before = mask.Content();
        bool changed = true;
        switch (op % 17) {
            case 0: changed = mask.Type(static_cast<char>(next())); break;
            case 1: changed = mask.Backspace(); break;
            case 2: changed = mask.Delete(); break;
            case 3: mask.MoveCaret(next() % 16, next() & 1); break;
            case 4: mask.SelectAll(); break;
            case 5: {
                std::string text;
                for (int n = next() % 12; n > 0; --n) text += static_cast<char>(next());
                changed = mask.Paste(text);
                break;
            }
            case 6: mask.KeepForEscape(); break;
            case 7: mask.Restore(); break;
            case 8: mask.MoveCaret(mask.Caret() + 1, next() & 1); break;
            case 9: {
                // Frequencies pasted as written, read in the formats of C, German and French.
                static const forms::TNumberFormat formats[] = {{".", ","}, {",", "."}, {",", "\u202F"}};
                mask.SetNumberFormat(formats[next() % 3]);
                break;
            }
            case 10: changed = mask.Undo(); break;
            case 11: mask.SelectRunAt(next() % 16); break;
            case 12: mask.MoveCaret(mask.EndPosition(), next() & 1); break;
            case 13: {
                std::string character;
                for (int n = next() % 4; n > 0; --n) character += static_cast<char>(next());
                // False when any character was refused: those before it may be in.
                mask.TypeText(character);
                break;
            }
            case 14: changed = mask.DeleteRunBefore(); break;
            case 15: changed = mask.DeleteRunAfter(); break;
            case 16: changed = mask.DeleteToStart(); break;
            default: mask.MoveCaret(mask.Caret() == 0 ? 0 : mask.Caret() - 1, next() & 1); break;
        }
        if (!changed) Check(mask.Content() == before);
        if (op % 17 == 12) Check(mask.Caret() == mask.Text().size());
        CheckInvariants(mask);
    }
    return 0;
}
