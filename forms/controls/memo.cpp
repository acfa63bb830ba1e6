// The memo: its widget, a toolkit text editor whose buffer holds the memo's text
// once it exists, and the control.
#include "forms/controls/memo.h"

#include <FL/Fl.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include <algorithm>
#ifdef VANTOREL_TIMING_LOG
#include <chrono>
#endif
#include <cstdlib>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include "forms/controls/edit_menu.h"
#include "forms/rules/memo_rules.h"
#include "forms/controls/native_control.h"
#include "forms/x11/primary_selection.h"
#include "forms/controls/refusal_note.h"
#include "forms/rules/word_rules.h"
#include "forms/x11/x_selection.h"

namespace forms {

namespace {

// before the editor and destroyed after it.
struct BufferHolder {
    Fl_Text_Buffer textBuffer;
    Fl_Text_Buffer styleBuffer;  // a face for each byte of the text: 'A' the memo's, 'B' the fallback
};

class MemoWidget : private BufferHolder, public Fl_Text_Editor {
public:
    explicit MemoWidget(TMemo& memo)
        : Fl_Text_Editor(memo.Left, memo.Top, memo.Width, memo.Height), memo_(memo), font_(memo.Font) {
        // The face before the buffer: the toolkit measures the text as it takes
        // the buffer, and would otherwise open its default face for nothing.
        textfont(static_cast<Fl_Font>(toolkit::FontFace(font_)));
        textsize(toolkit::FontSize(font_));
        Fl_Text_Editor::buffer(&textBuffer);
        textcolor(ToFl(font_.Color));
        cursor_color(ToFl(font_.Color));
        color(ToFl(TColor::clWindow), ToFl(TColor::clHighlight));
        alwaysVertical_ = memo.ScrollBars == TScrollStyle::ssVertical || memo.ScrollBars == TScrollStyle::ssBoth;
        if (memo.ScrollBars == TScrollStyle::ssNone) scrollbar_width(0);
        // Only a vertical bar, on the right: without a bottom alignment the
        // editor never shows a horizontal one.
        if (memo.ScrollBars != TScrollStyle::ssHorizontal && memo.ScrollBars != TScrollStyle::ssBoth) {
            scrollbar_align(FL_ALIGN_RIGHT);
        }
        UseFaces();
        textBuffer.add_modify_callback(
            [](int position, int inserted, int deleted, int, const char* deletedText, void* data) {
                auto* self = static_cast<MemoWidget*>(data);
                if (inserted == 0 && deleted == 0) {  // the selection changed
                    self->memo_.Changed();
                    return;
                }
                if (!self->programChange_) self->undoable_ = true;
                self->Restyle(position, inserted, deleted);
                self->memo_.BufferChanged(static_cast<std::size_t>(position),
                                          deleted > 0 && deletedText != nullptr ? std::string(deletedText, deleted) : "",
                                          self->Range(position, position + inserted));
            },
            this);
        resize(x(), y(), w(), h());
        Wrap();
        // The lines the program writes are each whole on one row: where the
        // memo's face cannot hold the widest of them, its narrow variant, as
        // the crystal field does.
        if (!Holds(font_, memo.WidestLines)) {
            TFont narrow = font_;
            narrow.Name = toolkit::NarrowFamily(font_.Name);
            if (narrow.Name != font_.Name) {
                font_ = narrow;
                textfont(static_cast<Fl_Font>(toolkit::FontFace(font_)));
                UseFaces();
            }
        }
    }
    ~MemoWidget() override { native::ForgetPrimaryOwner(this); }

    /// X habit: what is selected is the primary selection, however it was
    /// selected; another program taking the primary selection takes the
    /// highlight away.
    void OfferPrimary() {
        const std::string copied = memo_.CopiedText();
        if (copied.empty()) return;
        native::OfferPrimary(copied, this, [this] { textBuffer.unselect(); });
    }

    /// The most text the memo holds on screen: within the memo's rules, and
    /// never more than copying can hand to another program in one piece.
    static std::size_t Limit() {
        static const std::size_t limit = std::min(kMemoLimit, native::LargestServableText());
        return limit;
    }

    /// The memo's text, as the program sets it: not a step the user can undo.
    std::string Whole() { return Range(0, textBuffer.length()); }
    std::size_t Size() const { return static_cast<std::size_t>(textBuffer.length()); }
    void ProgramAppend(const std::string& text) {
        if (static_cast<std::size_t>(textBuffer.length()) + text.size() > Limit()) {
            throw std::length_error("the text area is full");
        }
        if (!RoomToGrow(text.size())) throw std::runtime_error("There is not enough memory to show the results");
        ProgramChange([&] { textBuffer.append(text.c_str()); });
        // The caret follows the lines the program adds, as after typing them and
        // as in a GTK text view: a screen reader's Ctrl+Home then moves it, and
        // reads the first line.
        SetCaret(static_cast<std::size_t>(textBuffer.length()));
        memo_.Changed();
    }
    void ProgramSet(const std::string& text) {
        if (!text.empty() && !RoomToGrow(text.size())) throw std::runtime_error("There is not enough memory for the text");
        // Before text goes, the toolkit measures every character of it as wrapped,
        // to learn which lines on screen change: tens of milliseconds for a full
        // memo. When all of it is replaced none of that is needed: the old text
        // goes unwrapped (its lines are only counted), and the new one is laid out
        // afresh.
        mContinuousWrap = 0;
        try {
            ProgramChange([&] { textBuffer.text(text.c_str()); });
        } catch (...) {
            Wrap();
            throw;
        }
        Wrap();
    }
    /// Replaces the bytes from..to with text as the user's edit would (one that
    /// can be undone); refused, changing nothing, where a paste would be.
    bool Replace(std::size_t from, std::size_t to, const std::string& text) {
        const auto size = static_cast<std::size_t>(textBuffer.length());
        from = std::min(from, size);
        to = std::clamp(to, from, size);
        if (!Takes(text, to - from)) return false;
        textBuffer.replace(static_cast<int>(from), static_cast<int>(to), text.c_str());
        return true;
    }

    // A memo with a vertical scroll bar always shows it, as desktop memos do.
    void resize(int X, int Y, int W, int H) override {
        Fl_Text_Editor::resize(X, Y, W, H);
        if (alwaysVertical_ && !mVScrollBar->visible()) {
            const int bar = ScrollBarWidth();
            text_area.w -= bar;
            mVScrollBar->resize(X + W - Fl::box_dx(box()) - bar, Y + Fl::box_dy(box()), bar,
                                H - Fl::box_dh(box()) - (mHScrollBar->visible() ? mHScrollBar->h() : 0));
            mVScrollBar->show();
            mVScrollBar->value(0, 1, 0, 1);
        }
    }

    /// The bytes from..to of the text.
    std::string Range(int from, int to) {
        char* raw = textBuffer.text_range(from, to);
        std::string text(raw);
        free(raw);
        return text;
    }

    /// The selected bytes from..to, if any.
    bool Selection(std::size_t& from, std::size_t& to) {
        int start = 0, end = 0;
        const bool selected = textBuffer.selection_position(&start, &end) != 0 && start != end;
        from = static_cast<std::size_t>(selected ? start : insert_position());
        to = static_cast<std::size_t>(selected ? end : insert_position());
        return selected;
    }

    void SetCaret(std::size_t position) {
        textBuffer.unselect();
        insert_position(static_cast<int>(std::min<std::size_t>(position, static_cast<std::size_t>(textBuffer.length()))));
    }

    void Select(std::size_t from, std::size_t to) {
        const auto size = static_cast<std::size_t>(textBuffer.length());
        from = std::min(from, size);
        to = std::clamp(to, from, size);
        insert_position(static_cast<int>(to));
        textBuffer.select(static_cast<int>(from), static_cast<int>(to));
    }

    /// Where position's character is drawn, in the window's (the form's client)
    /// coordinates; the memo's bounds when it is scrolled out of view.
    TRect CharacterBounds(std::size_t position) const {
        const int length = textBuffer.length();
        const int at = static_cast<int>(std::min<std::size_t>(position, static_cast<std::size_t>(length)));
        int left = 0, top = 0;
        if (!position_to_xy(at, &left, &top)) return memo_.Bounds();
        int nextLeft = left, nextTop = top;
        const bool sameLine = at < length && position_to_xy(textBuffer.next_char(at), &nextLeft, &nextTop) != 0 &&
                              nextTop == top && nextLeft > left;
        return {left, top, sameLine ? nextLeft - left : 1, mMaxsize};
    }

    /// The character drawn at a point of the window, if any: within the text
    /// area, on a line that holds text.
    bool CharacterAt(int pointX, int pointY, std::size_t& position) const {
        if (pointX < text_area.x || pointX >= text_area.x + text_area.w || pointY < text_area.y ||
            pointY >= text_area.y + text_area.h) {
            return false;
        }
        const int at = xy_to_position(pointX, pointY, CHARACTER_POS);
        if (at < 0 || at >= textBuffer.length()) return false;
        // Past a line's end the nearest position is its line break.
        int left = 0, top = 0;
        if (!position_to_xy(at, &left, &top) || pointY < top || pointY >= top + mMaxsize) return false;
        position = static_cast<std::size_t>(at);
        return true;
    }

    /// Where the shown line that holds position begins, wrapped as laid out.
    std::size_t LineStartOf(std::size_t position) const {
        return static_cast<std::size_t>(line_start(static_cast<int>(std::min(position, Size()))));
    }

    /// Where each shown line after the one at from begins, up to to, wrapped as laid out.
    std::vector<std::size_t> LineStarts(std::size_t from, std::size_t to) {
        std::vector<std::size_t> starts;
        const int length = textBuffer.length();
        const int last = static_cast<int>(std::min(to, Size()));
        for (int start = static_cast<int>(std::min(from, Size())); start < last;) {
            const int next = skip_lines(start, 1, true);
            // The end starts a line only after a line break.
            if (next <= start || next > last || (next >= length && textBuffer.byte_at(length - 1) != '\n')) break;
            starts.push_back(static_cast<std::size_t>(next));
            start = next;
        }
        return starts;
    }

    int handle(int event) override {
        return toolkit::GuardedHandle([&] {
            const int used = Handle(event);
            memo_.Changed();  // a key or click may have moved the caret or selection
            return used;
        });
    }

private:
    int Handle(int event) {
        if (event == FL_FOCUS) memo_.FocusReceived();
        if (event == FL_PUSH && Fl::event_button() == FL_RIGHT_MOUSE) {
            if (Fl::focus() != this) take_focus();
            ShowMenu(Fl::event_x(), Fl::event_y());
            return 1;
        }
        if (event == FL_PUSH && Fl::event_button() == FL_MIDDLE_MOUSE) {
            if (Fl::focus() != this) take_focus();
            PastePrimaryAt(xy_to_position(Fl::event_x(), Fl::event_y(), CURSOR_POS));  // X habit
            return 1;
        }
        // Text arrives only through PasteFrom and DropAt, which know the limit.
        if (event == FL_DND_ENTER || event == FL_DND_DRAG || event == FL_DND_LEAVE) return 1;
        if (event == FL_DND_RELEASE) {
            DropAt(xy_to_position(Fl::event_x(), Fl::event_y(), CURSOR_POS));
            return 0;  // taken already: the toolkit only tells the source the drop is done
        }
        if (event == FL_KEYBOARD) {
            const int key = Fl::event_key(), state = Fl::event_state();
            // Tab moves the focus on, as in other controls.
            if (key == FL_Tab && !(state & FL_CTRL)) return 0;
            // Left or Right on a selection ends it at its own start or end, as in
            // GTK's text views; the editor would move one on from the caret.
            int start = 0, end = 0;
            if ((key == FL_Left || key == FL_Right) && !(state & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META)) &&
                textBuffer.selection_position(&start, &end) && start != end) {
                SetCaret(static_cast<std::size_t>(key == FL_Left ? start : end));
                show_insert_position();
                return 1;
            }
            if ((key == FL_Left || key == FL_Right) && (state & FL_CTRL) && !(state & (FL_ALT | FL_META))) {
                MoveByWord(key == FL_Right, state & FL_SHIFT);
                return 1;
            }
            const EditCommand command = CommandForKey(key, state);
            if (command != EditCommand::Nothing) {
                Run(command);
                return 1;
            }
            // What typing adds: a line break for Enter, else printable text.
            const auto first = static_cast<unsigned char>(Fl::event_length() > 0 ? Fl::event_text()[0] : 0);
            const int typed = key == FL_Enter || key == FL_KP_Enter ? 1
                              : (first >= ' ' && first != 0x7f)        ? Fl::event_length()
                                                                       : 0;
            if (typed > 0 && !(state & (FL_CTRL | FL_ALT | FL_META))) {
                if (!Fits(SelectedBytes(), static_cast<std::size_t>(typed))) {
                    Refuse({TRefusalKind::TooLarge, memo_.Hint, Limit()});
                    return 1;
                }
                if (!RoomToGrow(static_cast<std::size_t>(typed))) {
                    toolkit::Beep();
                    return 1;
                }
            }
            // A move that selects nothing leaves the primary selection as it was.
            static constexpr int moves[] = {FL_Home, FL_End, FL_Left, FL_Right, FL_Up, FL_Down, FL_Page_Up, FL_Page_Down};
            if (!(state & FL_SHIFT) && std::find(std::begin(moves), std::end(moves), key) != std::end(moves)) {
                int used = 0;
                native::KeepPrimaryThrough([&] { used = Fl_Text_Editor::handle(event); });
                return used;
            }
        }
        return Fl_Text_Editor::handle(event);
    }

    // Words wrap, as in the platform memo: every line is whole on screen and
    // never needs a horizontal scroll bar. With the vertical bar always shown,
    // the wrap width is the text area the editor laid out beside it.
    void Wrap() {
        if (alwaysVertical_) {
            wrap_mode(WRAP_AT_PIXEL, text_area.w);
        } else {
            wrap_mode(WRAP_AT_BOUNDS, 0);
        }
    }

    int ScrollBarWidth() const { return scrollbar_width() ? scrollbar_width() : Fl::scrollbar_size(); }

    // Characters the memo's face lacks (an Arabic decimal separator, say) are
    // drawn in the fallback face.
    void UseFaces() {
        const TFont fallback = toolkit::FallbackFont(font_);
        faces_[0] = {ToFl(font_.Color), static_cast<Fl_Font>(toolkit::FontFace(font_)), toolkit::FontSize(font_), 0};
        faces_[1] = {ToFl(font_.Color), static_cast<Fl_Font>(toolkit::FontFace(fallback)),
                     toolkit::FontSize(fallback), 0};
        highlight_data(&styleBuffer, faces_, 2, 'A', nullptr, nullptr);
    }

    // Whether each line fits the wrap width in the face.
    bool Holds(const TFont& font, const std::vector<std::string>& lines) const {
        toolkit::UseFont(font);
        const int room = alwaysVertical_ ? text_area.w : w() - Fl::box_dw(box()) - ScrollBarWidth();
        return std::all_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return fl_width(line.c_str(), static_cast<int>(line.size())) <= room;
        });
    }

    // Keeps the face of each byte in step with the text: 'B' for the bytes of a
    // character that the memo's face lacks and the fallback has.
    void Restyle(int position, int inserted, int deleted) {
        if (deleted > 0) styleBuffer.remove(position, position + deleted);
        if (inserted <= 0) return;
        char* raw = textBuffer.text_range(position, position + inserted);
        std::string faces(static_cast<std::size_t>(inserted), 'A');
        const TFont fallback = toolkit::FallbackFont(font_);
        for (int i = 0; i < inserted;) {
            const auto lead = static_cast<unsigned char>(raw[i]);
            if (lead < 0x80) {
                ++i;
                continue;
            }
            int length = 0;
            const auto character = static_cast<char32_t>(fl_utf8decode(raw + i, raw + inserted, &length));
            length = std::max(length, 1);
            if (!toolkit::HasGlyph(font_, character) && toolkit::HasGlyph(fallback, character)) {
                faces.replace(static_cast<std::size_t>(i), static_cast<std::size_t>(length),
                              static_cast<std::size_t>(length), 'B');
            }
            i += length;
        }
        free(raw);
        styleBuffer.insert(position, faces.c_str());
    }

    template <class F>
    void ProgramChange(F change) {
        programChange_ = true;
        // Not a step to undo: with undo off the buffer neither records the change
        // nor keeps its last step, which the change would join (typing after
        // Calculate's lines would undo them too).
        textBuffer.canUndo(0);
        change();
        textBuffer.canUndo(1);
        programChange_ = false;
        undoable_ = false;
    }

    void ShowMenu(int menuX, int menuY) {
        Run(PopUpEditMenu(MenuStateOf(memo_, undoable_), menuX, menuY));
    }

    void ShowMenuAtCaret() {
        int cursorX = x(), cursorY = y();
        position_to_xy(insert_position(), &cursorX, &cursorY);
        ShowMenu(cursorX, cursorY + textsize());
    }

    // Whether adding bytes in place of replaced ones stays within the limit.
    bool Fits(std::size_t replaced, std::size_t adding) const {
        return MemoFits(static_cast<std::size_t>(textBuffer.length()), replaced, adding, Limit());
    }

    // What typing and pastes replace.
    std::size_t SelectedBytes() {
        int start = 0, end = 0;
        return textBuffer.selection_position(&start, &end) ? static_cast<std::size_t>(end - start) : 0;
    }

    // The beep, and the note that says why.
    void Refuse(const TRefusal& refusal) const { RefuseInput(memo_, RefusalText(refusal)); }

    // Refuses a paste or drop the memo cannot take; false when it takes it.
    bool Refused(const std::optional<std::string>& text, std::size_t replaced) const {
        if (!text) {
            Refuse({TRefusalKind::NothingToPaste});
            return true;
        }
        const TRefusal refusal =
            MemoRefusal(*text, static_cast<std::size_t>(textBuffer.length()), replaced, Limit(), memo_.Hint);
        if (refusal.kind != TRefusalKind::Silent) Refuse(refusal);
        return refusal.kind != TRefusalKind::Silent;
    }

    // Whether text can go in whole in place of replaced bytes, by the memo's rules.
    bool Takes(const std::string& text, std::size_t replaced) const {
        return MemoTakes(text, static_cast<std::size_t>(textBuffer.length()), replaced, Limit()) &&
               RoomToGrow(text.size());
    }

    // FLTK 1.3's text buffers grow, and hand out copies of their text, with
    // malloc, and never look at the result: memory that runs short is a crash
    // inside the toolkit, not an error. So before any change that adds text,
    // the most the change can take is asked for here (and given back at once),
    // and the change is refused whole when it is not there. Each buffer (the
    // text and its styles) moves to a block of its new size while the old one
    // is held; the whole text is copied for the lines, and the added text a few
    // times on its way (for its styles and the listeners).
    bool RoomToGrow(std::size_t adding) const {
        const auto length = static_cast<std::size_t>(textBuffer.length());
        const std::size_t gap = 1024;  // the buffer's own spare room when it grows
        void* probe = std::malloc(2 * (length + adding + gap) + length + 3 * adding);
        if (probe == nullptr) return false;
        std::free(probe);
        return true;
    }

    // A paste or drop that memory cannot hold is an error the user is told of.
    void CheckRoom(const std::string& text) const {
        if (!RoomToGrow(text.size())) {
            throw std::runtime_error("There is not enough memory to paste " + std::to_string(text.size()) +
                                     " bytes of text here. Nothing was changed");
        }
    }

    // A paste goes in whole or not at all: one that fails or that the memo
    // cannot take changes nothing.
    void PasteFrom(bool clipboard) {
#ifdef VANTOREL_TIMING_LOG
        const auto started = std::chrono::steady_clock::now();
#endif
        const std::optional<std::string> text = native::ReceiveSelection(clipboard);
        if (text) CheckRoom(*text);
        if (Refused(text, SelectedBytes())) return;
        int start = 0, end = 0;
        if (textBuffer.selection_position(&start, &end)) {
            textBuffer.remove_selection();
            insert_position(start);
        }
        insert(text->c_str());
        ShowCaret();
#ifdef VANTOREL_TIMING_LOG
        toolkit::LogToScreen("paste", started);
#endif
    }

    // A drop is a paste where it lands, beside the selection, not over it.
    void DropAt(int position) { InsertAt(native::ReceiveDrop(), position); }

    // The middle button pastes the primary selection where the pointer is, not
    // over what is highlighted.
    void PastePrimaryAt(int position) { InsertAt(native::ReceiveSelection(false), position); }

    void InsertAt(const std::optional<std::string>& text, int position) {
        if (text) CheckRoom(*text);
        if (Refused(text, 0)) return;
        textBuffer.unselect();
        insert_position(position);
        insert(text->c_str());
        ShowCaret();
    }

    // The toolkit brings the caret into view by measuring every wrapped line
    // from the view down to it: after a large paste into an empty memo, all of
    // the text a second time. At the text's end the caret's line is the last,
    // and the view the toolkit would scroll to is the lowest one it allows;
    // going there first (found from the end, a few lines back) leaves it
    // nothing to count.
    void ShowCaret() {
        int caretX = 0, caretY = 0;
        if (insert_position() == textBuffer.length() && !position_to_xy(insert_position(), &caretX, &caretY)) {
            scroll(mNBufferLines + 3 - mNVisibleLines, mHorizOffset);
        }
        show_insert_position();
    }

    // The word rule over the buffer's bytes: each byte answers for the character
    // that holds it.
    bool InWord(int position) const {
        const int at = textBuffer.utf8_align(position), next = textBuffer.next_char(at);
        const char32_t before = at > 0 ? textBuffer.char_at(textBuffer.prev_char(at)) : 0;
        const char32_t after = next < textBuffer.length() ? textBuffer.char_at(next) : 0;
        return CharKindOf(before, textBuffer.char_at(at), after) == TCharKind::Word;
    }
    int WordMove(int from, bool forward) const {
        const TInWord inWord = [this](std::size_t p) { return InWord(static_cast<int>(p)); };
        const auto at = static_cast<std::size_t>(from);
        return static_cast<int>(forward ? NextWordEnd(at, static_cast<std::size_t>(textBuffer.length()), inWord)
                                        : PreviousWordStart(at, inWord));
    }

    // Ctrl+Right to the end of the word, Ctrl+Left to its start, Shift keeping the
    // selection's other end, as on the desktop (the toolkit's own stop at the
    // next word's start).
    void MoveByWord(bool forward, bool extend) {
        const int caret = insert_position(), to = WordMove(caret, forward);
        int start = 0, end = 0;
        const bool selected = textBuffer.selection_position(&start, &end) && start != end;
        const int anchor = !selected ? caret : caret == start ? end : start;
        insert_position(to);
        if (extend && to != anchor) textBuffer.select(std::min(anchor, to), std::max(anchor, to));
        else textBuffer.unselect();
        dragPos = extend ? anchor : to;  // where the toolkit's Shift+arrows extend from
        show_insert_position();
        memo_.Changed();
    }

    // Deletes from the caret back to the start of the word before it (or on to
    // its end), as Ctrl+Backspace and Ctrl+Delete do; a selection goes instead.
    void DeleteWord(bool before) {
        if (SelectedBytes() > 0) {
            kf_delete(0, this);
            return;
        }
        const int caret = insert_position(), other = WordMove(caret, !before);
        if (other == caret) {
            toolkit::Beep();
            return;
        }
        textBuffer.remove(std::min(caret, other), std::max(caret, other));
        insert_position(std::min(caret, other));
        show_insert_position();
    }

    // Ctrl+U: from the start of the caret's line to the caret, as a line editor does.
    void DeleteToLineStart() {
        if (SelectedBytes() > 0) {
            kf_delete(0, this);
            return;
        }
        const int caret = insert_position(), start = textBuffer.line_start(caret);
        if (start == caret) {
            toolkit::Beep();
            return;
        }
        textBuffer.remove(start, caret);
        insert_position(start);
        show_insert_position();
    }

    void Run(EditCommand command) {
        switch (command) {
            case EditCommand::Nothing: break;
            case EditCommand::Undo:
                if (!undoable_) {
                    toolkit::Beep();
                    break;
                }
                native::KeepPrimaryThrough([this] { kf_undo(0, this); });
                break;
            case EditCommand::Cut:
                // Nothing selected, nothing cut (the toolkit's cut would delete the next character).
                if (SelectedBytes() == 0) break;
                CopyToClipboard(memo_);
                kf_delete(0, this);
                break;
            case EditCommand::Copy: CopyToClipboard(memo_); break;
            case EditCommand::Paste: PasteFrom(true); break;
            case EditCommand::Delete:
                if (SelectedBytes() > 0) kf_delete(0, this);
                break;
            case EditCommand::SelectAll: kf_select_all(0, this); break;
            case EditCommand::DeleteWordBefore: DeleteWord(true); break;
            case EditCommand::DeleteWordAfter: DeleteWord(false); break;
            case EditCommand::DeleteToLineStart: DeleteToLineStart(); break;
            case EditCommand::Menu: ShowMenuAtCaret(); break;
        }
    }

    TMemo& memo_;
    TFont font_;  // the memo's face, or its narrow variant
    Style_Table_Entry faces_[2];
    bool alwaysVertical_ = false;
    bool programChange_ = false;
    bool undoable_ = false;
};


}  // namespace

// ----- TMemo

// Lines live in the widget's buffer once it exists (the user may type there),
// and in a plain text before.
class TMemo::LineList : public TStrings {
public:
    explicit LineList(TMemo& memo) : memo_(memo) {}

    int Count() const override {
        const std::string text = Whole();
        return static_cast<int>(std::count(text.begin(), text.end(), '\n')) +
               (text.empty() || text.back() == '\n' ? 0 : 1);
    }
    std::string Get(int index) const override {
        CheckIndex(index, Count());
        const std::string text = Whole();
        std::size_t start = 0;
        for (int i = 0; i < index; ++i) start = text.find('\n', start) + 1;
        const std::size_t end = text.find('\n', start);
        return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    void Add(const std::string& line) override {
        std::string text = Whole();
        const std::string added = (text.empty() || text.back() == '\n' ? "" : "\n") + line + "\n";
        if (auto* widget = WidgetOf<MemoWidget>(memo_)) {
            widget->ProgramAppend(added);
        } else {
            if (!MemoFits(text_.size(), 0, added.size(), kMemoLimit)) throw std::length_error("the text area is full");
            text_ += added;
        }
    }
    void Clear() override {
        text_.clear();
        if (auto* widget = WidgetOf<MemoWidget>(memo_)) widget->ProgramSet("");
    }
    bool Replace(std::size_t from, std::size_t to, const std::string& text) {
        if (auto* widget = WidgetOf<MemoWidget>(memo_)) return widget->Replace(from, to, text);
        // The same rules as on screen, before the memo has its widget.
        from = std::min(from, text_.size());
        to = std::clamp(to, from, text_.size());
        if (!MemoTakes(text, text_.size(), to - from, kMemoLimit)) return false;
        text_.replace(from, to - from, text);
        return true;
    }
    // Hands the text to a new widget.
    void MoveInto(MemoWidget& widget) {
        widget.ProgramSet(text_);
        text_.clear();
    }

    std::string Whole() const {
        if (auto* widget = WidgetOf<MemoWidget>(memo_)) return widget->Whole();
        return text_;
    }
    std::string Part(std::size_t from, std::size_t to) const {
        const std::size_t size = Size();
        from = std::min(from, size);
        to = std::clamp(to, from, size);
        if (auto* widget = WidgetOf<MemoWidget>(memo_)) return widget->Range(static_cast<int>(from), static_cast<int>(to));
        return text_.substr(from, to - from);
    }
    std::size_t Size() const {
        if (auto* widget = WidgetOf<MemoWidget>(memo_)) return widget->Size();
        return text_.size();
    }

private:
    TMemo& memo_;
    std::string text_;
};

TMemo::TMemo(TComponent* owner) : TTextControl(owner), lines_(std::make_unique<LineList>(*this)) {}
TMemo::~TMemo() = default;
TStrings& TMemo::Lines() { return *lines_; }
const TStrings& TMemo::Lines() const { return *lines_; }
std::string TMemo::Text() const { return lines_->Whole(); }
std::string TMemo::ContentRange(std::size_t from, std::size_t to) const { return lines_->Part(from, to); }
std::size_t TMemo::ContentSize() const { return lines_->Size(); }

bool TMemo::ReplaceText(std::size_t from, std::size_t to, const std::string& text) {
    return lines_->Replace(from, to, text);
}

std::size_t TMemo::Caret() const {
    auto* widget = WidgetOf<MemoWidget>(*this);
    return widget != nullptr ? static_cast<std::size_t>(widget->insert_position()) : 0;
}

bool TMemo::Selection(std::size_t& from, std::size_t& to) const {
    if (auto* widget = WidgetOf<MemoWidget>(*this)) return widget->Selection(from, to);
    from = to = 0;
    return false;
}

void TMemo::SetCaret(std::size_t position) {
    if (auto* widget = WidgetOf<MemoWidget>(*this)) widget->SetCaret(position);
    Changed();
}

void TMemo::Select(std::size_t from, std::size_t to) {
    if (auto* widget = WidgetOf<MemoWidget>(*this)) widget->Select(from, to);
    Changed();
}

std::string TMemo::CopiedText() const {
    std::size_t from = 0, to = 0;
    auto* widget = WidgetOf<MemoWidget>(*this);
    if (widget == nullptr || !widget->Selection(from, to)) return {};
    return widget->Range(static_cast<int>(from), static_cast<int>(to));
}

TRect TMemo::CharacterBounds(std::size_t position) const {
    if (auto* widget = WidgetOf<MemoWidget>(*this)) return widget->CharacterBounds(position);
    return Bounds();
}

bool TMemo::PositionAt(int x, int y, std::size_t& position) const {
    auto* widget = WidgetOf<MemoWidget>(*this);
    return widget != nullptr && widget->CharacterAt(x, y, position);
}

std::size_t TMemo::LineStartOf(std::size_t position) const {
    if (auto* widget = WidgetOf<MemoWidget>(*this)) return widget->LineStartOf(position);
    return TTextControl::LineStartOf(position);
}

std::vector<std::size_t> TMemo::LineStarts(std::size_t from, std::size_t to) const {
    if (auto* widget = WidgetOf<MemoWidget>(*this)) return widget->LineStarts(from, to);
    return TTextControl::LineStarts(from, to);
}

void TMemo::BufferChanged(std::size_t position, const std::string& deleted, const std::string& inserted) {
    if (TControlListener* listener = Listener()) listener->TextReplaced(*this, position, deleted, inserted);
    Changed();
}

void TMemo::Changed() {
    if (ReportCaretAndSelection()) {
        if (auto* widget = WidgetOf<MemoWidget>(*this)) widget->OfferPrimary();
    }
}

void TMemo::CreateNative() {
    Attach<MemoWidget>(*this, native_);
    lines_->MoveInto(*static_cast<MemoWidget*>(native_->widget));
}

}  // namespace forms
