// The memo: the control around its text model (memo_text.h), and its widget, a
// toolkit text editor that draws the model and turns keys and clicks into calls
// on it. The editor's buffer is fed from the model, for drawing and wrapping,
// and never the other way.
#include "forms/controls/memo.h"

#include <FL/Fl.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "forms/controls/key_event.h"
#include "forms/controls/native_control.h"
#include "forms/controls/text_commands.h"
#include "forms/toolkit/memory.h"
#include "forms/x11/x_selection.h"

namespace forms {

namespace {

// The text buffer must outlive the editor that refers to it: a base class built
// before the editor and destroyed after it.
struct BufferHolder {
    Fl_Text_Buffer textBuffer;
    Fl_Text_Buffer styleBuffer;  // a face for each byte of the text: 'A' the memo's, 'B' the fallback
};

class MemoWidget : private BufferHolder, public Fl_Text_Editor, public TTextView, private TTextEditing {
public:
    explicit MemoWidget(TMemo& memo)
        : Fl_Text_Editor(memo.Left, memo.Top, memo.Width, memo.Height),
          memo_(memo),
          text_(memo.Model()),
          font_(memo.Font) {
        // The face before the buffer: the toolkit measures the text as it takes
        // the buffer, and would otherwise open its default face for nothing.
        textfont(static_cast<Fl_Font>(toolkit::FontFace(font_)));
        textsize(toolkit::FontSize(font_));
        Fl_Text_Editor::buffer(&textBuffer);
        // The model keeps the step to undo; the buffer only shows the text.
        textBuffer.canUndo(0);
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
            [](int position, int inserted, int deleted, int, const char*, void* data) {
                auto* self = static_cast<MemoWidget*>(data);
                if (inserted == 0 && deleted == 0) {  // the selection changed
                    self->TakeToolkitMove();
                    self->memo_.Changed();
                    return;
                }
                if (!self->feeding_) self->strayChange_ = true;
                self->Restyle(position, inserted, deleted);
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
    ~MemoWidget() override { ForgetPrimary(*this); }

    void OfferSelection() { OfferPrimary(*this); }

    /// Shows a change of the model's text; all of it, set by the program, when whole.
    void Feed(const TTextChange& change, bool whole) {
        Feeding feeding(*this);
        if (whole) {
            // Before text goes, the toolkit measures every character of it as
            // wrapped, to learn which lines on screen change: tens of
            // milliseconds for a full memo. When all of it is replaced none of
            // that is needed: the old text goes unwrapped (its lines are only
            // counted), and the new one is laid out afresh.
            mContinuousWrap = 0;
            try {
                textBuffer.text(change.inserted.c_str());
            } catch (...) {
                Wrap();
                throw;
            }
            Wrap();
            return;
        }
        const int from = static_cast<int>(change.position), to = from + static_cast<int>(change.deleted.size());
        if (change.deleted.empty()) {
            textBuffer.insert(from, change.inserted.c_str());
        } else if (change.inserted.empty()) {
            textBuffer.remove(from, to);
        } else {
            textBuffer.replace(from, to, change.inserted.c_str());
        }
    }

    /// Shows the model's caret and selection.
    void ShowModel() {
        Feeding feeding(*this);
        if (text_.HasSelection()) {
            textBuffer.select(static_cast<int>(text_.SelectionStart()), static_cast<int>(text_.SelectionEnd()));
        } else {
            textBuffer.unselect();
        }
        insert_position(static_cast<int>(text_.Caret()));
        dragPos = static_cast<int>(text_.Anchor());  // where the toolkit's Shift+arrows extend from
    }

    // The toolkit brings the caret into view by measuring every wrapped line
    // from the view down to it: after a large paste into an empty memo, all of
    // the text a second time. At the text's end the caret's line is the last,
    // and the view the toolkit would scroll to is the lowest one it allows;
    // going there first (found from the end, a few lines back) leaves it
    // nothing to count.
    /// Brings the caret into view after a paste.
    void ShowCaret() {
        int caretX = 0, caretY = 0;
        if (insert_position() == textBuffer.length() && !position_to_xy(insert_position(), &caretX, &caretY)) {
            scroll(mNBufferLines + 3 - mNVisibleLines, mHorizOffset);
        }
        show_insert_position();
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

    /// Where position's character is drawn, in the window's (the form's client)
    /// coordinates; the memo's bounds when it is scrolled out of view.
    TRect CharacterBounds(std::size_t position) const override {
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
    bool CharacterAt(int pointX, int pointY, std::size_t& position) const override {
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

    std::size_t Size() const { return text_.Size(); }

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

    /// Shows what an input method is composing at the caret, in place of the
    /// toolkit's caret.
    void ShowComposing() {
        const bool composing = !memo_.Composing().empty();
        show_cursor(!composing);
        if (composing) show_insert_position();
        redraw();
    }

    // What is being composed shows inline where its commit goes (the caret, or
    // the start of the selection it replaces): the rest of that shown line
    // moves right to make room for it (it is not in the buffer).
    void draw() override {
        Fl_Text_Editor::draw();
        const std::string& composing = memo_.Composing();
        const int caret = static_cast<int>(text_.HasSelection() ? text_.SelectionStart() : text_.Caret());
        int caretX = 0, caretY = 0;
        if (composing.empty() || Fl::focus() != this || !position_to_xy(caret, &caretX, &caretY)) return;
        // The rest of the shown line, from the model (the toolkit's layout says
        // where the line ends).
        const std::string& whole = text_.Text();
        const std::size_t end = std::min(static_cast<std::size_t>(line_end(line_start(caret), true)), whole.size());
        const std::size_t from = std::min(static_cast<std::size_t>(caret), end);
        std::string after = whole.substr(from, end - from);
        if (!after.empty() && after.back() == '\n') after.pop_back();
        toolkit::UseFont(font_);
        const int baseline = caretY + mMaxsize - fl_descent();
        fl_push_clip(text_area.x, text_area.y, text_area.w, text_area.h);
        fl_color(color());
        fl_rectf(caretX, caretY, text_area.x + text_area.w - caretX, mMaxsize);
        DrawComposition(composing, memo_.ComposingCaret(), font_, {caretX, caretY, mMaxsize, baseline});
        fl_color(textcolor());
        DrawFaced(after, font_, caretX + FacedWidth(composing, font_) + 1, baseline);
        fl_pop_clip();
    }

    int handle(int event) override {
        return toolkit::GuardedHandle([&] {
            const int used = Handle(event);
            memo_.Changed();  // a key or click may have moved the caret or selection
            return used;
        });
    }

private:
    // While the model's state goes to the buffer: what the buffer then tells
    // is the model's already.
    struct Feeding {
        explicit Feeding(MemoWidget& widget) : widget_(widget), was_(widget.feeding_) { widget.feeding_ = true; }
        ~Feeding() { widget_.feeding_ = was_; }
        MemoWidget& widget_;
        bool was_;
    };

    int Handle(int event) {
        if (event == FL_FOCUS) memo_.FocusReceived();
        if (event == FL_UNFOCUS) memo_.FocusLost();
        if (event == FL_PUSH && Fl::event_button() == FL_RIGHT_MOUSE) {
            if (Fl::focus() != this) take_focus();
            ShowEditMenu(*this, Fl::event_x(), Fl::event_y());
            return 1;
        }
        if (event == FL_PUSH && Fl::event_button() == FL_MIDDLE_MOUSE) {
            if (Fl::focus() != this) take_focus();
            PastePrimaryAt(*this, PointerPosition());
            return 1;
        }
        // Text arrives only through the commands, which judge it by the rules.
        if (event == FL_DND_ENTER || event == FL_DND_DRAG || event == FL_DND_LEAVE) return 1;
        if (event == FL_DND_RELEASE) {
            DropAt(*this, PointerPosition());
            return 0;  // taken already: the toolkit only tells the source the drop is done
        }
        if (event == FL_PASTE) return 0;
        if (event == FL_KEYBOARD) {
            const int used = Key();
            if (used >= 0) return used;
        }
        // What is left to the toolkit moves the caret or the selection (clicks,
        // drags, the keys that move by lines and pages, which only its layout
        // knows); the model takes where they went.
        const int used = Fl_Text_Editor::handle(event);
        TakeToolkitMove();
        if (strayChange_) {
            // Never meant to happen: the toolkit changed the text itself. The
            // screen shows the model's again.
            strayChange_ = false;
            Feed({0, {}, text_.Text()}, true);
            ShowModel();
        }
        return used;
    }

    // A key; -1 for one the toolkit's own table moves the caret by.
    int Key() {
        const TKeyMatch match = EventCommand(TKeyMap::Memo);
        switch (match.command) {
            case EditCommand::Nothing: break;
            case EditCommand::LeaveToForm: return 0;  // Tab moves the focus on, as in other controls
            case EditCommand::MoveCharBefore:
            case EditCommand::MoveCharAfter:
                // Left or Right on a selection ends it at its own start or end, as in
                // GTK's text views; the editor would move one on from the caret.
                if (!match.extend && text_.HasSelection()) {
                    text_.SetCaret(match.command == EditCommand::MoveCharBefore ? text_.SelectionStart()
                                                                                : text_.SelectionEnd());
                    ShowModel();
                    show_insert_position();
                    return 1;
                }
                return ToolkitMove(match);
            case EditCommand::MoveWordBefore:
            case EditCommand::MoveWordAfter:
                // Ctrl+Right to the end of the word, Ctrl+Left to its start, as
                // on the desktop (the toolkit's own stop at the next word's start).
                text_.MoveByWord(match.command == EditCommand::MoveWordAfter, match.extend);
                ShowModel();
                show_insert_position();
                return 1;
            default:
                if (const int moved = ToolkitMove(match)) return moved;
                RunEditCommand(*this, match.command);
                return 1;
        }
        const int key = Fl::event_key(), state = Fl::event_state();
        // The keys of the toolkit's own table that change the text change the
        // model instead: its second undo key, Enter, Backspace and Delete
        // whatever the modifiers, and what it types (by its own rule).
        if (key == '/' && (state & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META)) == FL_CTRL) {
            RunEditCommand(*this, EditCommand::Undo);
            return 1;
        }
        int composed = 0;
        if (key == FL_Enter || key == FL_KP_Enter || key == FL_BackSpace || key == FL_Delete ||
            Fl::compose(composed)) {
            // As the editor does on every key, the pointer hides while one types.
            if (active_r() && window() != nullptr && Fl::belowmouse() == this) window()->cursor(FL_CURSOR_NONE);
            if (key == FL_Enter || key == FL_KP_Enter) {
                Type("\n", false);
            } else if (key == FL_BackSpace || key == FL_Delete) {
                if (key == FL_BackSpace) text_.Backspace();
                else text_.DeleteForward();
                ShowModel();
                show_insert_position();
            } else {
                // An input method's commit may take back bytes it typed before.
                if (composed > 0) {
                    text_.Select(text_.Caret() - std::min<std::size_t>(static_cast<std::size_t>(composed), text_.Caret()),
                                 text_.Caret());
                }
                if (Fl::event_length() > 0) {
                    Type(std::string(Fl::event_text(), static_cast<std::size_t>(Fl::event_length())), !insert_mode());
                } else if (composed > 0) {
                    text_.DeleteSelection();
                    ShowModel();
                }
            }
            return 1;
        }
        return -1;
    }

    void Type(const std::string& typed, bool overstrike) {
        const TEditResult result = text_.Type(typed, overstrike);
        ShowModel();
        if (result) show_insert_position();
        ReactTo(memo_, result, "type");
    }

    // The position between characters nearest the pointer.
    std::size_t PointerPosition() const {
        return static_cast<std::size_t>(xy_to_position(Fl::event_x(), Fl::event_y(), CURSOR_POS));
    }

    // Where the toolkit's own handling left the caret and the selection, for
    // the model; the screen follows the model where the two cannot agree.
    void TakeToolkitMove() {
        // While the model's state goes to the buffer, the buffer is half way
        // there: a listener told of the move may give the memo the focus, whose
        // handling lands here.
        if (feeding_) return;
        int start = 0, end = 0;
        const bool selected = textBuffer.selection_position(&start, &end) != 0 && start != end;
        const auto caret = static_cast<std::size_t>(insert_position());
        if (!selected) {
            text_.SetCaret(caret);
            return;
        }
        const auto from = static_cast<std::size_t>(start), to = static_cast<std::size_t>(end);
        text_.Select(caret == from ? to : from, caret == from ? from : to);
        if (caret != from && caret != to) ShowModel();
    }

    // ----- the commands (text_commands.h) on the model

    TTextControl& EditedControl() override { return memo_; }
    bool CanUndo() const override { return text_.CanUndo(); }

    TEditResult EditBy(EditCommand command) override {
        bool done = true;
        switch (command) {
            case EditCommand::Undo: done = text_.Undo(); break;
            case EditCommand::Delete: text_.DeleteSelection(); break;
            case EditCommand::SelectAll:
                text_.SelectAll();
                ShowModel();
                return TEditResult::Taken();
            case EditCommand::DeleteWordBefore: done = text_.DeleteWord(true); break;
            case EditCommand::DeleteWordAfter: done = text_.DeleteWord(false); break;
            case EditCommand::DeleteToLineStart: done = text_.DeleteToLineStart(); break;
            default: break;
        }
        ShowModel();
        if (!done) return TEditResult::Refused({});
        show_insert_position();
        return TEditResult::Taken();
    }

    void MenuPlace(int& menuX, int& menuY) const override {
        menuX = x();
        menuY = y();
        position_to_xy(insert_position(), &menuX, &menuY);
        menuY += textsize();
    }

    void Unselect() override {
        text_.SetCaret(text_.Caret());
        ShowModel();
    }

    // The moves the memo leaves to the toolkit's editor, as the key table names
    // them: the key the editor's move reads, and whether it is its Ctrl move.
    // 0 for a command that is none of them.
    int ToolkitMove(const TKeyMatch& match) {
        struct Move {
            EditCommand command;
            int key;
            bool ctrl;
        };
        static constexpr Move moves[] = {
            {EditCommand::MoveCharBefore, FL_Left, false},  {EditCommand::MoveCharAfter, FL_Right, false},
            {EditCommand::MoveLineStart, FL_Home, false},   {EditCommand::MoveLineEnd, FL_End, false},
            {EditCommand::MoveLineUp, FL_Up, false},        {EditCommand::MoveLineDown, FL_Down, false},
            {EditCommand::MovePageUp, FL_Page_Up, false},   {EditCommand::MovePageDown, FL_Page_Down, false},
            {EditCommand::MoveToStart, FL_Home, true},      {EditCommand::MoveToEnd, FL_End, true},
            {EditCommand::ScrollLineUp, FL_Up, true},       {EditCommand::ScrollLineDown, FL_Down, true},
            {EditCommand::MoveViewTop, FL_Page_Up, true},   {EditCommand::MoveViewBottom, FL_Page_Down, true},
        };
        const Move* move = std::find_if(std::begin(moves), std::end(moves),
                                        [&](const Move& m) { return m.command == match.command; });
        if (move == std::end(moves)) return 0;
        // As the editor does for each key it takes: the pointer hides over the text.
        if (active_r() && window() != nullptr && this == Fl::belowmouse()) window()->cursor(FL_CURSOR_NONE);
        int used = 0;
        if (match.extend) {
            used = move->ctrl ? kf_c_s_move(move->key, this) : kf_shift_move(move->key, this);
        } else {
            // A move that selects nothing leaves the primary selection as it was.
            native::KeepPrimaryThrough(
                [&] { used = move->ctrl ? kf_ctrl_move(move->key, this) : kf_move(move->key, this); });
        }
        TakeToolkitMove();
        return used;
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

    TMemo& memo_;
    TMemoText& text_;
    TFont font_;  // the memo's face, or its narrow variant
    Style_Table_Entry faces_[2];
    bool alwaysVertical_ = false;
    bool feeding_ = false;
    bool strayChange_ = false;
};

}  // namespace

// ----- TMemo

// The lines of the model's text.
class TMemo::LineList : public TStrings {
public:
    explicit LineList(TMemo& memo) : memo_(memo) {}

    int Count() const override {
        const std::string& text = memo_.text_.Text();
        return static_cast<int>(std::count(text.begin(), text.end(), '\n')) +
               (text.empty() || text.back() == '\n' ? 0 : 1);
    }
    std::string Get(int index) const override {
        CheckIndex(index, Count());
        const std::string& text = memo_.text_.Text();
        std::size_t start = 0;
        for (int i = 0; i < index; ++i) start = text.find('\n', start) + 1;
        const std::size_t end = text.find('\n', start);
        return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    void Add(const std::string& line) override {
        const std::string& text = memo_.text_.Text();
        memo_.text_.ProgramAppend((text.empty() || text.back() == '\n' ? "" : "\n") + line + "\n");
        memo_.ModelMoved();
    }
    void Clear() override {
        memo_.wholeSet_ = true;
        try {
            memo_.text_.ProgramSet("");
        } catch (...) {
            memo_.wholeSet_ = false;
            throw;
        }
        memo_.wholeSet_ = false;
        memo_.ModelMoved();
    }

private:
    TMemo& memo_;
};

namespace {

// FLTK 1.3's text buffers grow, and hand out copies of their text, with malloc,
// and never look at the result: memory that runs short is a crash inside the
// toolkit, not an error. So before any change that adds text, the most the
// change can take is asked for (memory.h), and the change is refused whole
// when it is not there. The model's text moves to a block of its new size
// while the old one is held, and the change is told once. On screen, each
// buffer (the text and its styles) does the same; the whole text is copied for
// the lines, and the added text a few times on its way (for its styles and the
// listeners).
bool RoomToGrow(std::size_t length, std::size_t adding, bool shown) {
    std::size_t need = 2 * (length + adding) + 2 * adding;
    const std::size_t gap = 1024;  // the buffer's own spare room when it grows
    if (shown) need += 2 * (length + adding + gap) + length + 3 * adding;
    return toolkit::MemoryFor(need);
}

}  // namespace

TMemo::TMemo(TComponent* owner) : TTextControl(owner), lines_(std::make_unique<LineList>(*this)) {
    text_.SetRoomCheck([this](std::size_t length, std::size_t adding) {
        return RoomToGrow(length, adding, WidgetOf<MemoWidget>(*this) != nullptr);
    });
    text_.SetChangeListener([this](const TTextChange& change) { TextChanged(change); });
}
TMemo::~TMemo() = default;
TStrings& TMemo::Lines() { return *lines_; }
const TStrings& TMemo::Lines() const { return *lines_; }
std::string TMemo::Text() const { return text_.Text(); }

std::string TMemo::ContentRange(std::size_t from, std::size_t to) const {
    const std::size_t size = text_.Size();
    from = std::min(from, size);
    to = std::clamp(to, from, size);
    return text_.Text().substr(from, to - from);
}

std::size_t TMemo::ContentSize() const { return text_.Size(); }

TEditResult TMemo::ReplaceText(std::size_t from, std::size_t to, const std::string& text, TReplace how) {
    if (how == TReplace::InPlace) {
        const TEditResult result = text_.Replace(from, to, text);
        ModelMoved();
        return result;
    }
    const TEditResult result = text_.Paste(from, to, text);
    ModelMoved();
    if (auto* widget = WidgetOf<MemoWidget>(*this); widget != nullptr && result) widget->ShowCaret();
    return result;
}

std::size_t TMemo::Caret() const { return WidgetOf<MemoWidget>(*this) != nullptr ? text_.Caret() : 0; }

bool TMemo::Selection(std::size_t& from, std::size_t& to) const {
    const bool shown = WidgetOf<MemoWidget>(*this) != nullptr;
    from = shown ? text_.SelectionStart() : 0;
    to = shown ? text_.SelectionEnd() : 0;
    return shown && text_.HasSelection();
}

void TMemo::SetCaret(std::size_t position) {
    text_.SetCaret(position);
    ModelMoved();
}

void TMemo::Select(std::size_t from, std::size_t to) {
    text_.Select(from, std::max(from, to));
    ModelMoved();
}

std::string TMemo::CopiedText() const {
    return WidgetOf<MemoWidget>(*this) != nullptr ? text_.Selected() : std::string();
}

const TTextView* TMemo::View() const { return WidgetOf<MemoWidget>(*this); }

void TMemo::ComposingChanged() {
    if (auto* widget = WidgetOf<MemoWidget>(*this)) widget->ShowComposing();
}

std::size_t TMemo::LineStartOf(std::size_t position) const {
    if (auto* widget = WidgetOf<MemoWidget>(*this)) return widget->LineStartOf(position);
    return TTextControl::LineStartOf(position);
}

std::vector<std::size_t> TMemo::LineStarts(std::size_t from, std::size_t to) const {
    if (auto* widget = WidgetOf<MemoWidget>(*this)) return widget->LineStarts(from, to);
    return TTextControl::LineStarts(from, to);
}

void TMemo::TextChanged(const TTextChange& change) {
    auto* widget = WidgetOf<MemoWidget>(*this);
    if (widget == nullptr) return;
    widget->Feed(change, wholeSet_);
    if (TControlListener* listener = Listener()) {
        listener->TextReplaced(*this, change.position, change.deleted, change.inserted);
    }
}

void TMemo::ModelMoved() {
    if (auto* widget = WidgetOf<MemoWidget>(*this)) widget->ShowModel();
    Changed();
}

void TMemo::Changed() {
    if (ReportCaretAndSelection()) {
        if (auto* widget = WidgetOf<MemoWidget>(*this)) widget->OfferSelection();
    }
}

void TMemo::CreateNative() {
    Attach<MemoWidget>(*this, native_);
    auto* widget = static_cast<MemoWidget*>(native_->widget);
    // On screen, never more than copying can hand to another program in one piece.
    text_.SetLimit(std::min(kMemoLimit, native::LargestServableText()));
    text_.SetName(Hint);
    text_.SetCaret(0);
    widget->Feed({0, {}, text_.Text()}, true);
    widget->ShowModel();
}

}  // namespace forms
