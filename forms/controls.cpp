// The controls' toolkit widgets. Each control class owns its state; the widget
// here draws it and turns input into calls on the control. Texts are always drawn
// with symbol and shortcut codes off, so captions and items show verbatim.
#include "forms/controls.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/fl_ask.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdlib>
#ifdef VANTOREL_TIMING_LOG
#include <FL/x.H>

#include <chrono>
#include <cstdio>
#endif
#include <stdexcept>

#include "forms/form.h"
#include "forms/toolkit.h"

namespace forms {

struct TControl::Native {
    Fl_Widget* widget = nullptr;  // owned by the form's window
};

namespace {

Fl_Color ToFl(TColor color) { return static_cast<Fl_Color>(toolkit::Color(color)); }

// Draws text verbatim: no '@' symbols, no '&' shortcuts.
void DrawText(const std::string& text, int x, int y, int w, int h, Fl_Align align) {
    fl_draw(text.c_str(), x, y, w, h, align, nullptr, 0);
}

// Tells the form which control has the focus, so that it comes back there.
void NoteFocus(TControl& control);

template <class W>
W* WidgetOf(const TControl& control) {
    return control.NativeWidget() ? static_cast<W*>(control.NativeWidget()->widget) : nullptr;
}

class BevelWidget : public Fl_Widget {
public:
    explicit BevelWidget(const TBevel& bevel)
        : Fl_Widget(bevel.Left, bevel.Top, bevel.Width, bevel.Height), bevel_(bevel) {
        clear_visible_focus();
    }
    void draw() override {
        const bool raised = bevel_.Style == TBevelStyle::bsRaised;
        const Fl_Color shadow = ToFl(TColor::clBtnShadow);
        const Fl_Color highlight = ToFl(TColor::clBtnHighlight);
        if (bevel_.Shape == TBevelShape::bsFrame) {
            // An etched frame: two offset rectangles.
            fl_color(raised ? highlight : shadow);
            fl_rect(x(), y(), w() - 1, h() - 1);
            fl_color(raised ? shadow : highlight);
            fl_rect(x() + 1, y() + 1, w() - 1, h() - 1);
            return;
        }
        const int right = x() + w() - 1;
        const int bottom = y() + h() - 1;
        fl_color(raised ? highlight : shadow);
        fl_xyline(x(), y(), right);
        fl_yxline(x(), y(), bottom);
        fl_color(raised ? shadow : highlight);
        fl_xyline(x(), bottom, right);
        fl_yxline(right, y(), bottom);
    }
    int handle(int) override { return 0; }

private:
    const TBevel& bevel_;
};

class LabelWidget : public Fl_Widget {
public:
    explicit LabelWidget(const TLabel& label)
        : Fl_Widget(label.Left, label.Top, label.Width, label.Height), label_(label) {
        clear_visible_focus();
    }
    void draw() override {
        fl_push_clip(x(), y(), w(), h());
        toolkit::UseFont(label_.Font);
        fl_color(ToFl(label_.Font.Color));
        DrawText(label_.Caption, x(), y(), w(), h(), FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
        fl_pop_clip();
    }
    int handle(int) override { return 0; }

private:
    const TLabel& label_;
};

#ifdef VANTOREL_TIMING_LOG
// Benchmark builds only: the time from a button's release to its handler's work
// being drawn and on the display.
void LogClickToScreen(std::chrono::steady_clock::time_point start) {
    Fl::flush();
    XSync(fl_display, False);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "click-to-screen-us %lld\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
}
#endif

class ButtonWidget : public Fl_Button {
public:
    explicit ButtonWidget(TButton& button)
        : Fl_Button(button.Left, button.Top, button.Width, button.Height), button_(button) {
        clear_flag(SHORTCUT_LABEL);
        color(ToFl(TColor::clBtnFace));
        callback([](Fl_Widget*, void* data) {
            auto* self = static_cast<ButtonWidget*>(data);
            toolkit::Guarded([self] { self->button_.Click(); });
        }, this);
    }
    void draw() override {
        draw_box(value() ? FL_DOWN_BOX : FL_UP_BOX, color());
        fl_push_clip(x() + 2, y() + 2, w() - 4, h() - 4);
        toolkit::UseFont(button_.Font);
        fl_color(ToFl(button_.Font.Color));
        const int shift = value() ? 1 : 0;
        DrawText(button_.Caption, x() + shift, y() + shift, w(), h(), FL_ALIGN_CENTER);
        fl_pop_clip();
        if (Fl::focus() == this) draw_focus(FL_UP_BOX, x() + 1, y() + 1, w() - 2, h() - 2);
    }
    int handle(int event) override {
        return toolkit::GuardedHandle([&] {
            if (event == FL_FOCUS) NoteFocus(button_);
            // Enter clicks the focused button, as Space does.
            if (event == FL_KEYBOARD && Fl::focus() == this &&
                (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) &&
                !(Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META))) {
                do_callback();
                return 1;
            }
#ifdef VANTOREL_TIMING_LOG
            const auto start = std::chrono::steady_clock::now();
            const int used = Fl_Button::handle(event);
            if (event == FL_RELEASE) LogClickToScreen(start);
            return used;
#else
            return Fl_Button::handle(event);
#endif
        });
    }

private:
    TButton& button_;
};

class ListBoxWidget : public Fl_Group {
public:
    explicit ListBoxWidget(TListBox& list)
        : Fl_Group(list.Left, list.Top, list.Width, list.Height), list_(list) {
        box(FL_DOWN_BOX);
        color(ToFl(TColor::clWindow));
        const int bar = Fl::scrollbar_size();
        scrollbar_ = new Fl_Scrollbar(x() + w() - Fl::box_dx(box()) - bar, y() + Fl::box_dy(box()), bar,
                                      h() - Fl::box_dh(box()));
        scrollbar_->type(FL_VERTICAL);
        scrollbar_->linesize(1);
        scrollbar_->clear_visible_focus();
        scrollbar_->callback([](Fl_Widget* w, void* data) {
            auto* self = static_cast<ListBoxWidget*>(data);
            toolkit::Guarded([&] { self->list_.SetTopIndex(static_cast<Fl_Scrollbar*>(w)->value()); });
        }, this);
        end();
        Sync();
    }

    // Brings the scroll bar in line with the items and redraws.
    void Sync() {
        const int count = list_.Items().Count();
        const int visible = list_.VisibleItems();
        if (count > visible) {
            scrollbar_->show();
            scrollbar_->value(list_.TopIndex(), visible, 0, count);
        } else {
            scrollbar_->hide();
        }
        redraw();
    }

    void draw() override {
        draw_box();
        const int ix = x() + Fl::box_dx(box());
        const int iy = y() + Fl::box_dy(box());
        const int iw = w() - Fl::box_dw(box()) - (scrollbar_->visible() ? scrollbar_->w() : 0);
        const int ih = h() - Fl::box_dh(box());
        fl_push_clip(ix, iy, iw, ih);
        toolkit::UseFont(list_.Font);
        const int count = list_.Items().Count();
        const bool focused = Fl::focus() == this;
        for (int i = list_.TopIndex(), row = 0; i < count && row * list_.ItemHeight < ih; ++i, ++row) {
            const int top = iy + row * list_.ItemHeight;
            const bool selected = i == list_.ItemIndex();
            if (selected) {
                fl_color(ToFl(TColor::clHighlight));
                fl_rectf(ix, top, iw, list_.ItemHeight);
            }
            fl_color(selected ? ToFl(TColor::clHighlightText) : ToFl(list_.Font.Color));
            DrawText(list_.Items()[i], ix + 2, top, iw - 4, list_.ItemHeight, FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
            const bool caretRow = selected || (list_.ItemIndex() < 0 && i == list_.TopIndex());
            if (focused && caretRow) {
                fl_color(selected ? ToFl(TColor::clHighlightText) : ToFl(TColor::clWindowText));
                fl_line_style(FL_DOT);
                fl_rect(ix, top, iw, list_.ItemHeight);
                fl_line_style(0);
            }
        }
        fl_pop_clip();
        if (scrollbar_->visible()) draw_child(*scrollbar_);
    }

    int handle(int event) override {
        return toolkit::GuardedHandle([&] { return Handle(event); });
    }

private:
    int ItemAt(int mouseY) const {
        const int offset = mouseY - (y() + Fl::box_dy(box()));
        if (offset < 0) return -1;
        const int index = list_.TopIndex() + offset / list_.ItemHeight;
        return index < list_.Items().Count() ? index : -1;
    }

    void Select(int index) {
        const int count = list_.Items().Count();
        if (count == 0) return;
        list_.SetItemIndex(std::clamp(index, 0, count - 1));
        // Keep the selection in view.
        const int selected = list_.ItemIndex();
        if (selected < list_.TopIndex()) list_.SetTopIndex(selected);
        else if (selected >= list_.TopIndex() + list_.VisibleItems())
            list_.SetTopIndex(selected - list_.VisibleItems() + 1);
    }

    int Handle(int event) {
        switch (event) {
            case FL_PUSH:
            case FL_DRAG: {
                if (scrollbar_->visible() && Fl::event_inside(scrollbar_)) return Fl_Group::handle(event);
                if (event == FL_PUSH && Fl::focus() != this) take_focus();
                const int index = ItemAt(Fl::event_y());
                if (index >= 0) Select(index);
                return 1;
            }
            case FL_RELEASE:
                if (scrollbar_->visible() && Fl::pushed() == scrollbar_) return Fl_Group::handle(event);
                return 1;
            case FL_FOCUS:
                NoteFocus(list_);
                redraw();
                return 1;
            case FL_UNFOCUS:
                redraw();
                return 1;
            case FL_MOUSEWHEEL:
                if (Fl::event_dy() == 0) return 0;
                list_.SetTopIndex(list_.TopIndex() + Fl::event_dy());
                return 1;
            case FL_KEYBOARD: {
                const int current = list_.ItemIndex();
                const int page = list_.VisibleItems();
                switch (Fl::event_key()) {
                    case FL_Up: Select(current < 0 ? 0 : current - 1); return 1;
                    case FL_Down: Select(current + 1); return 1;
                    case FL_Home: Select(0); return 1;
                    case FL_End: Select(list_.Items().Count() - 1); return 1;
                    case FL_Page_Up: Select(current < 0 ? 0 : current - page); return 1;
                    case FL_Page_Down: Select(current + page); return 1;
                    default: return 0;
                }
            }
            case FL_ENTER:
            case FL_LEAVE:
            case FL_MOVE:
                return 1;
            default:
                return Fl_Group::handle(event);
        }
    }

    TListBox& list_;
    Fl_Scrollbar* scrollbar_;
};

class MaskEditWidget : public Fl_Input {
public:
    explicit MaskEditWidget(TMaskEdit& edit)
        : Fl_Input(edit.Left, edit.Top, edit.Width, edit.Height), edit_(edit) {
        textfont(static_cast<Fl_Font>(toolkit::FontFace(edit.Font)));
        textsize(toolkit::FontSize(edit.Font));
        textcolor(ToFl(edit.Font.Color));
        color(ToFl(TColor::clWindow));
        selection_color(ToFl(TColor::clHighlight));
        Show();
    }

    // Puts the rules' content, caret and selection on screen.
    void Show() {
        const TEditMask& mask = edit_.Mask();
        value(mask.Content().c_str());
        const auto caret = static_cast<int>(mask.Caret());
        position(caret, static_cast<int>(mask.Anchor()));
    }

    int handle(int event) override {
        return toolkit::GuardedHandle([&] { return Handle(event); });
    }

private:
    void Refuse() { fl_beep(FL_BEEP_ERROR); }

    void CopySelection() {
        const std::string selected = edit_.Mask().SelectedText();
        if (!selected.empty()) Fl::copy(selected.c_str(), static_cast<int>(selected.size()), 1);
    }

    // Mouse clicks and drags are the toolkit's; read the caret back from it.
    void TakeCaretFromWidget() {
        TEditMask& mask = edit_.Mask();
        mask.MoveCaret(static_cast<std::size_t>(mark()));
        mask.MoveCaret(static_cast<std::size_t>(position()), true);
    }

    int Handle(int event) {
        TEditMask& mask = edit_.Mask();
        switch (event) {
            case FL_FOCUS:
                mask.Focused();
                NoteFocus(edit_);
                return Fl_Input::handle(event);
            case FL_KEYBOARD:
                return Key();
            case FL_PASTE: {
                const std::string text(Fl::event_text(), static_cast<std::size_t>(Fl::event_length()));
                if (!mask.Paste(text)) Refuse();
                Show();
                return 1;
            }
            case FL_PUSH:
            case FL_DRAG:
            case FL_RELEASE: {
                const int used = Fl_Input::handle(event);
                if (value() != mask.Content()) Show();  // the toolkit must not edit on its own
                TakeCaretFromWidget();
                return used;
            }
            default:
                return Fl_Input::handle(event);
        }
    }

    int Key() {
        TEditMask& mask = edit_.Mask();
        const int key = Fl::event_key();
        const int state = Fl::event_state();
        const bool shift = state & FL_SHIFT;
        const bool ctrl = state & FL_CTRL;
        bool done = true;
        if (ctrl && (key == 'a' || key == 'A')) {
            mask.SelectAll();
        } else if ((ctrl && (key == 'c' || key == 'C')) || (ctrl && key == FL_Insert)) {
            CopySelection();
        } else if (ctrl && (key == 'x' || key == 'X')) {
            CopySelection();
            done = mask.Delete();
        } else if ((ctrl && (key == 'v' || key == 'V')) || (shift && key == FL_Insert)) {
            Fl::paste(*this, 1);  // arrives as FL_PASTE
        } else if (key == FL_Escape) {
            mask.Restore();
        } else if (key == FL_Left) {
            mask.MoveCaret(mask.Caret() == 0 ? 0 : mask.Caret() - 1, shift);
        } else if (key == FL_Right) {
            mask.MoveCaret(mask.Caret() + 1, shift);
        } else if (key == FL_Home) {
            mask.MoveCaret(0, shift);
        } else if (key == FL_End) {
            mask.MoveCaret(mask.Size(), shift);
        } else if (key == FL_BackSpace) {
            done = mask.Backspace();
        } else if (key == FL_Delete) {
            done = mask.Delete();
        } else if (key == FL_Tab || key == FL_Enter || key == FL_KP_Enter || key == FL_Up || key == FL_Down ||
                   ctrl || (state & (FL_ALT | FL_META)) || Fl::event_length() == 0) {
            return 0;  // not the field's: navigation, shortcuts, modifiers alone
        } else if (Fl::event_length() == 1) {
            done = mask.Type(Fl::event_text()[0]);
        } else {
            done = false;  // a character that is not a digit
        }
        if (!done) Refuse();
        Show();
        return 1;
    }

    TMaskEdit& edit_;
};

// The text buffer must outlive the editor that refers to it: a base class built
// before the editor and destroyed after it.
struct BufferHolder {
    Fl_Text_Buffer textBuffer;
};

class MemoWidget : private BufferHolder, public Fl_Text_Editor {
public:
    explicit MemoWidget(TMemo& memo) : Fl_Text_Editor(memo.Left, memo.Top, memo.Width, memo.Height), memo_(memo) {
        Fl_Text_Editor::buffer(&textBuffer);
        textfont(static_cast<Fl_Font>(toolkit::FontFace(memo.Font)));
        textsize(toolkit::FontSize(memo.Font));
        textcolor(ToFl(memo.Font.Color));
        cursor_color(ToFl(memo.Font.Color));
        color(ToFl(TColor::clWindow), ToFl(TColor::clHighlight));
        alwaysVertical_ = memo.ScrollBars == TScrollStyle::ssVertical || memo.ScrollBars == TScrollStyle::ssBoth;
        if (memo.ScrollBars == TScrollStyle::ssNone) scrollbar_width(0);
        resize(x(), y(), w(), h());
    }

    Fl_Text_Buffer& Text() { return textBuffer; }

    // A memo with a vertical scroll bar always shows it, as desktop memos do.
    void resize(int X, int Y, int W, int H) override {
        Fl_Text_Editor::resize(X, Y, W, H);
        if (alwaysVertical_ && !mVScrollBar->visible()) {
            const int bar = scrollbar_width() ? scrollbar_width() : Fl::scrollbar_size();
            text_area.w -= bar;
            mVScrollBar->resize(X + W - Fl::box_dx(box()) - bar, Y + Fl::box_dy(box()), bar,
                                H - Fl::box_dh(box()) - (mHScrollBar->visible() ? mHScrollBar->h() : 0));
            mVScrollBar->show();
            mVScrollBar->value(0, 1, 0, 1);
        }
    }

    int handle(int event) override {
        return toolkit::GuardedHandle([&] {
            if (event == FL_FOCUS) NoteFocus(memo_);
            // Tab moves the focus on, as in other controls.
            if (event == FL_KEYBOARD && Fl::event_key() == FL_Tab && !(Fl::event_state() & FL_CTRL)) return 0;
            return Fl_Text_Editor::handle(event);
        });
    }

private:
    TMemo& memo_;
    bool alwaysVertical_ = false;
};

void NoteFocus(TControl& control) {
    if (auto* form = dynamic_cast<TForm*>(control.Owner())) form->NoteFocus(control);
}

template <class W, class C>
void Attach(C& control, std::unique_ptr<TControl::Native>& native) {
    native = std::make_unique<TControl::Native>();
    native->widget = new W(control);  // the current group, the form's window, owns it
}

}  // namespace

// ----- TStrings

std::string TStrings::Text() const {
    std::string text;
    for (int i = 0; i < Count(); ++i) text += Get(i) + "\n";
    return text;
}

void TStrings::Assign(const std::vector<std::string>& texts) {
    Clear();
    for (const std::string& text : texts) Add(text);
}

void TStrings::CheckIndex(int index, int count) {
    if (index < 0 || index >= count) {
        throw std::out_of_range("list index " + std::to_string(index) + " out of bounds (" +
                                std::to_string(count) + " items)");
    }
}

// ----- TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {}
TControl::~TControl() = default;

void TControl::DropNative() { native_.reset(); }

bool TControl::Focused() const { return native_ && Fl::focus() == native_->widget; }

void TControl::SetFocus() {
    if (native_) native_->widget->take_focus();
}

void TBevel::CreateNative() { Attach<BevelWidget>(*this, native_); }
void TLabel::CreateNative() { Attach<LabelWidget>(*this, native_); }

void TButton::Click() {
    if (OnClick) OnClick(this);
}
void TButton::CreateNative() { Attach<ButtonWidget>(*this, native_); }

// ----- TListBox

class TListBox::Items_ : public TStrings {
public:
    explicit Items_(TListBox& list) : list_(list) {}
    int Count() const override { return static_cast<int>(items_.size()); }
    std::string Get(int index) const override {
        CheckIndex(index, Count());
        return items_[static_cast<std::size_t>(index)];
    }
    void Add(const std::string& text) override {
        items_.push_back(text);
        list_.Changed();
    }
    void Clear() override {
        items_.clear();
        list_.itemIndex_ = -1;
        list_.topIndex_ = 0;
        list_.Changed();
    }

private:
    TListBox& list_;
    std::vector<std::string> items_;
};

TListBox::TListBox(TComponent* owner) : TControl(owner), items_(std::make_unique<Items_>(*this)) {}
TListBox::~TListBox() = default;
TStrings& TListBox::Items() { return *items_; }
const TStrings& TListBox::Items() const { return *items_; }

void TListBox::SetItemIndex(int index) {
    if (index != -1) TStrings::CheckIndex(index, items_->Count());
    itemIndex_ = index;
    Changed();
}

int TListBox::VisibleItems() const {
    const int inner = Height - 4;  // the sunken border
    return std::max(1, inner / std::max(1, ItemHeight));
}

void TListBox::SetTopIndex(int index) {
    const int last = std::max(0, items_->Count() - VisibleItems());
    topIndex_ = std::clamp(index, 0, last);
    Changed();
}

void TListBox::Changed() {
    if (auto* widget = WidgetOf<ListBoxWidget>(*this)) widget->Sync();
}

void TListBox::CreateNative() { Attach<ListBoxWidget>(*this, native_); }

// ----- TMaskEdit

void TMaskEdit::SetEditMask(const std::string& mask) {
    mask_ = TEditMask(mask);
    editMask_ = mask;
    Changed();
}

void TMaskEdit::SetMaxLength(int length) {
    if (length != 0 && static_cast<std::size_t>(length) != mask_.Size()) {
        throw std::invalid_argument("MaxLength " + std::to_string(length) + " does not match the mask's " +
                                    std::to_string(mask_.Size()) + " positions");
    }
    maxLength_ = length;
}

void TMaskEdit::SetText(const std::string& text) {
    mask_.SetText(text);
    mask_.Focused();
    Changed();
}

void TMaskEdit::Changed() {
    if (auto* widget = WidgetOf<MaskEditWidget>(*this)) widget->Show();
}

void TMaskEdit::CreateNative() { Attach<MaskEditWidget>(*this, native_); }

// ----- TMemo

// Lines live in the widget's buffer once it exists (the user may type there),
// and in a plain text before.
class TMemo::Lines_ : public TStrings {
public:
    explicit Lines_(TMemo& memo) : memo_(memo) {}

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
            widget->Text().append(added.c_str());
        } else {
            text_ += added;
        }
    }
    void Clear() override {
        text_.clear();
        if (auto* widget = WidgetOf<MemoWidget>(memo_)) widget->Text().text("");
    }
    // Hands the text to a new widget.
    void MoveInto(MemoWidget& widget) {
        widget.Text().text(text_.c_str());
        text_.clear();
    }

private:
    std::string Whole() const {
        if (auto* widget = WidgetOf<MemoWidget>(memo_)) {
            char* raw = widget->Text().text();
            std::string text(raw);
            free(raw);
            return text;
        }
        return text_;
    }

    TMemo& memo_;
    std::string text_;
};

TMemo::TMemo(TComponent* owner) : TControl(owner), lines_(std::make_unique<Lines_>(*this)) {}
TMemo::~TMemo() = default;
TStrings& TMemo::Lines() { return *lines_; }
const TStrings& TMemo::Lines() const { return *lines_; }

void TMemo::CreateNative() {
    Attach<MemoWidget>(*this, native_);
    lines_->MoveInto(*static_cast<MemoWidget*>(native_->widget));
}

}  // namespace forms
