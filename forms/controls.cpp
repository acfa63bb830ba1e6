// The controls' toolkit widgets. Each control class owns its state; the widget
// here draws it and turns input into calls on the control. Texts are always drawn
// with symbol and shortcut codes off, so captions and items show verbatim.
#include "forms/controls.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/fl_ask.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#ifdef VANTOREL_TIMING_LOG
#include <FL/x.H>

#include <chrono>
#include <cstdio>
#endif
#include <optional>
#include <stdexcept>

#include "forms/accessibility.h"
#include "forms/form.h"
#include "forms/native_control.h"
#include "forms/toolkit.h"
#include "forms/utf8.h"
#include "forms/x_selection.h"

namespace forms {

namespace {

Fl_Color ToFl(TColor color) { return static_cast<Fl_Color>(toolkit::Color(color)); }

// Draws text verbatim: no '@' symbols, no '&' shortcuts.
void DrawText(const std::string& text, int x, int y, int w, int h, Fl_Align align) {
    // The last argument, 0, turns the toolkit's '@' symbols off, so a caption such as "@home"
    // keeps its first character.
    fl_draw(text.c_str(), x, y, w, h, align, nullptr, 0);
}

// Tells the form which control has the focus, so that it comes back there.
void NoteFocus(TControl& control);

// Gives the widget behind a control, or null before CreateNative and after DropNative; callers
// then change just their own state. The cast is unchecked, so W must be the class that the
// control's CreateNative passed to Attach.
template <class W>
W* WidgetOf(const TControl& control) {
    return control.NativeWidget() ? static_cast<W*>(control.NativeWidget()->widget) : nullptr;
}

// A decoration that takes no events and no focus: handle returns 0, so a click on it stays unused
// and may go to another widget.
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
        // The last pixel column and row inside the widget: with x 10 and w 50, right is 59.
        const int right = x() + w() - 1;
        const int bottom = y() + h() - 1;
        fl_color(raised ? highlight : shadow);
        fl_xyline(x(), y(), right);
        fl_yxline(x(), y(), bottom);
        // The bottom and right edges are drawn last and so own the two corners they share with the
        // left and top edges.
        fl_color(raised ? shadow : highlight);
        fl_xyline(x(), bottom, right);
        fl_yxline(right, y(), bottom);
    }
    int handle(int) override { return 0; }

private:
    const TBevel& bevel_;
};

// Draws the caption from the top left corner and cuts it off at the control's bounds; text that is
// too long does not spill over its neighbours. Like the bevel, it takes neither events nor focus.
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
    // Flushing sends the drawing requests; XSync then waits until the X server has processed them,
    // so the measured time includes the server's share.
    XSync(fl_display, False);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "click-to-screen-us %lld\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
}
#endif

// The control owns the caption, font and handler, and the widget adds the pressed state, which it
// takes from Fl_Button. A click goes from the toolkit's callback through toolkit::Guarded to
// TButton::Click.
class ButtonWidget : public Fl_Button {
public:
    explicit ButtonWidget(TButton& button)
        : Fl_Button(button.Left, button.Top, button.Width, button.Height), button_(button) {
        clear_flag(SHORTCUT_LABEL);
        color(ToFl(TColor::clBtnFace));
        callback([](Fl_Widget*, void* data) {
            auto* self = static_cast<ButtonWidget*>(data);
            // OnClick may throw, and the exception must not unwind through the toolkit's own event
            // code, hence the guarded call.
            toolkit::Guarded([self] { self->button_.Click(); });
        }, this);
    }
    void draw() override {
        draw_box(value() ? FL_DOWN_BOX : FL_UP_BOX, color());
        // The clip leaves a two pixel border on all sides, so a long caption cannot paint over the
        // box's edge.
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
            // The form and the accessibility module hear of the focus first; the event then still
            // reaches Fl_Button::handle below, which does the toolkit's part.
            if (event == FL_FOCUS) NoteFocus(button_);
            // Enter clicks the focused button, as Space does.
            if (event == FL_KEYBOARD && Fl::focus() == this &&
                (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) &&
                !(Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META))) {
                // With a modifier held the key is not taken here and goes to Fl_Button::handle
                // like the rest.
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

// Draws the list's items itself and has one child, the scroll bar. Items, selection and top index
// live in TListBox: input calls its setters, these call Changed, and Changed comes back here
// through Sync, which updates the bar and redraws.
class ListBoxWidget : public Fl_Group {
public:
    explicit ListBoxWidget(TListBox& list)
        : Fl_Group(list.Left, list.Top, list.Width, list.Height), list_(list) {
        box(FL_DOWN_BOX);
        color(ToFl(TColor::clWindow));
        const int bar = Fl::scrollbar_size();
        // The bar sits inside the sunken border at the right. With x 10, w 100, a border of 2 and
        // a bar of 16, its left edge is 10 + 100 - 2 - 16 = 92.
        scrollbar_ = new Fl_Scrollbar(x() + w() - Fl::box_dx(box()) - bar, y() + Fl::box_dy(box()), bar,
                                      h() - Fl::box_dh(box()));
        scrollbar_->type(FL_VERTICAL);
        // The bar's value counts items, not pixels, so one step of its arrows moves the list by
        // one item.
        scrollbar_->linesize(1);
        scrollbar_->clear_visible_focus();
        // Dragging the bar sets the top index, which leads back to Sync and scrollbar_->value().
        // Setting the value from code does not run the callback, so this cannot loop.
        scrollbar_->callback([](Fl_Widget* w, void* data) {
            auto* self = static_cast<ListBoxWidget*>(data);
            toolkit::Guarded([&] { self->list_.SetTopIndex(static_cast<Fl_Scrollbar*>(w)->value()); });
        }, this);
        // An Fl_Group makes itself the current group when it is built. Without end(), the form's
        // next controls would become children of this list instead of the window.
        end();
        // The control may have been filled before its widget exists, so the bar starts from the
        // items it already holds.
        Sync();
    }

    // Brings the scroll bar in line with the items and redraws.
    void Sync() {
        const int count = list_.Items().Count();
        const int visible = list_.VisibleItems();
        if (count > visible) {
            scrollbar_->show();
            // The arguments are the first item shown, how many fit, the lowest value and the
            // total. With 20 items and 7 visible, the slider takes about a third of the track.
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
        // The rows give up the bar's width only while the bar is visible, so a short list uses the
        // whole inside of the box.
        const int iw = w() - Fl::box_dw(box()) - (scrollbar_->visible() ? scrollbar_->w() : 0);
        const int ih = h() - Fl::box_dh(box());
        fl_push_clip(ix, iy, iw, ih);
        toolkit::UseFont(list_.Font);
        const int count = list_.Items().Count();
        const bool focused = Fl::focus() == this;
        // The row limit is in pixels, so a last row that fits only in part is drawn too, cut by
        // the clip. With ih 93 and ItemHeight 13, rows 0 to 7 are drawn, as 7 * 13 = 91 is below
        // 93, although VisibleItems counts 7.
        for (int i = list_.TopIndex(), row = 0; i < count && row * list_.ItemHeight < ih; ++i, ++row) {
            const int top = iy + row * list_.ItemHeight;
            const bool selected = i == list_.ItemIndex();
            if (selected) {
                fl_color(ToFl(TColor::clHighlight));
                fl_rectf(ix, top, iw, list_.ItemHeight);
            }
            fl_color(selected ? ToFl(TColor::clHighlightText) : ToFl(list_.Font.Color));
            DrawText(list_.Items()[i], ix + 2, top, iw - 4, list_.ItemHeight, FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
            // With nothing selected, the dotted focus frame goes on the top row, so the user can
            // still see that the list has the focus.
            const bool caretRow = selected || (list_.ItemIndex() < 0 && i == list_.TopIndex());
            if (focused && caretRow) {
                fl_color(selected ? ToFl(TColor::clHighlightText) : ToFl(TColor::clWindowText));
                fl_line_style(FL_DOT);
                fl_rect(ix, top, iw, list_.ItemHeight);
                // The line style is global to the toolkit's drawing; left dotted, it would carry
                // over into whatever is drawn next.
                fl_line_style(0);
            }
        }
        fl_pop_clip();
        // Fl_Group::draw is not called, so the bar has to be drawn here, after the clip that
        // excludes its area has been removed.
        if (scrollbar_->visible()) draw_child(*scrollbar_);
    }

    int handle(int event) override {
        return toolkit::GuardedHandle([&] { return Handle(event); });
    }

private:
    // Turns a mouse position into an item index, or -1 above the first row and below the last
    // item. With ItemHeight 13 and top index 5, an offset of 30 gives 5 + 30 / 13 = 7.
    int ItemAt(int mouseY) const {
        const int offset = mouseY - (y() + Fl::box_dy(box()));
        if (offset < 0) return -1;
        const int index = list_.TopIndex() + offset / list_.ItemHeight;
        return index < list_.Items().Count() ? index : -1;
    }

    // Clamps the index, so the key handling can pass values beyond either end. It then scrolls by
    // the least amount that shows the item: with 7 visible rows and top index 0, selecting 9 sets
    // the top to 9 - 7 + 1 = 3, and rows 3 to 9 show.
    void Select(int index) {
        const int count = list_.Items().Count();
        // An empty list has no valid index, and clamping to 0..-1 would be undefined.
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
                // Events over the bar belong to the bar; the base class passes them on to it, and
                // the selection stays as it is.
                if (scrollbar_->visible() && Fl::event_inside(scrollbar_)) return Fl_Group::handle(event);
                if (event == FL_PUSH && Fl::focus() != this) take_focus();
                const int index = ItemAt(Fl::event_y());
                // A press or drag over the empty area below the last item keeps the present
                // selection.
                if (index >= 0) Select(index);
                return 1;
            }
            case FL_RELEASE:
                // The bar must hear of the release of a press that began on it, even when the
                // mouse has since left it.
                if (scrollbar_->visible() && Fl::pushed() == scrollbar_) return Fl_Group::handle(event);
                return 1;
            case FL_FOCUS:
                // The redraw on gaining and losing the focus is what shows and removes the dotted
                // frame.
                NoteFocus(list_);
                redraw();
                return 1;
            case FL_UNFOCUS:
                redraw();
                return 1;
            case FL_MOUSEWHEEL:
                // A wheel event without vertical movement is left for others. Otherwise
                // SetTopIndex limits the result, so turning past either end is harmless.
                if (Fl::event_dy() == 0) return 0;
                list_.SetTopIndex(list_.TopIndex() + Fl::event_dy());
                return 1;
            case FL_KEYBOARD: {
                const int current = list_.ItemIndex();
                const int page = list_.VisibleItems();
                switch (Fl::event_key()) {
                    // With no selection the index is -1, so Up and Page Up begin at item 0. Down
                    // needs no such case, since -1 + 1 is 0.
                    case FL_Up: Select(current < 0 ? 0 : current - 1); return 1;
                    case FL_Down: Select(current + 1); return 1;
                    case FL_Home: Select(0); return 1;
                    case FL_End: Select(list_.Items().Count() - 1); return 1;
                    case FL_Page_Up: Select(current < 0 ? 0 : current - page); return 1;
                    // Page Down from no selection with 7 visible rows gives -1 + 7 = 6, the last
                    // row of the first page. Near the end, Select clamps the sum to the last item.
                    case FL_Page_Down: Select(current + page); return 1;
                    default: return TypeAhead();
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

    // A typed character selects the next item that starts with it, after the
    // current one and round again, as desktop list boxes do.
    int TypeAhead() {
        // Handles single-byte characters without Ctrl, Alt or Meta. Returning 0 leaves shortcuts
        // and longer UTF-8 characters to other handlers.
        if (Fl::event_length() != 1 || (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) return 0;
        const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
        const char typed = lower(Fl::event_text()[0]);
        // Tab, Enter and Escape arrive as control characters; they are passed on so that they can
        // still serve the form.
        if (static_cast<unsigned char>(typed) < ' ') return 0;
        const int count = list_.Items().Count();
        for (int step = 1; step <= count; ++step) {
            // Starts after the selected item and wraps. With 5 items and item 3 selected, the
            // steps look at 4, 0, 1, 2 and at last 3 itself; with none selected, (-1 + 1 + 5) % 5
            // starts at 0. An empty list never enters the loop, so there is no division by zero.
            const int index = (std::max(list_.ItemIndex(), -1) + step + count) % count;
            const std::string item = list_.Items()[index];
            if (!item.empty() && lower(item[0]) == typed) {
                Select(index);
                return 1;
            }
        }
        return 1;  // a character no item starts with: used, nothing changes
    }

    TListBox& list_;
    Fl_Scrollbar* scrollbar_;
};

// The edit menu of the text controls, opened with a right-click or the menu key.
enum class EditCommand { Nothing, Undo, Cut, Copy, Paste, Delete, SelectAll };

// What the calling widget knows when the menu opens; it decides which items can be chosen. Whether
// pasting is possible is asked of the clipboard in PopUpEditMenu.
struct EditMenuState {
    bool canUndo = false;
    bool hasSelection = false;
    bool hasText = false;
};

// Shows the menu at the given place and returns the command picked, without carrying it out. The
// text widgets run it themselves, as each has its own rules for edits.
EditCommand PopUpEditMenu(const EditMenuState& state, int x, int y) {
    const bool canPaste = Fl::clipboard_contains(Fl::clipboard_plain_text) != 0;
    const auto flags = [](bool enabled, int more = 0) { return (enabled ? 0 : FL_MENU_INACTIVE) | more; };
    // Labels use '&' for the key that picks the item while the menu is open.
    Fl_Menu_Item items[] = {
        {"&Undo", FL_CTRL + 'z', nullptr, nullptr, flags(state.canUndo, FL_MENU_DIVIDER), 0, 0, 0, 0},
        {"Cu&t", FL_CTRL + 'x', nullptr, nullptr, flags(state.hasSelection), 0, 0, 0, 0},
        {"&Copy", FL_CTRL + 'c', nullptr, nullptr, flags(state.hasSelection), 0, 0, 0, 0},
        {"&Paste", FL_CTRL + 'v', nullptr, nullptr, flags(canPaste), 0, 0, 0, 0},
        {"&Delete", 0, nullptr, nullptr, flags(state.hasSelection, FL_MENU_DIVIDER), 0, 0, 0, 0},
        {"Select &All", FL_CTRL + 'a', nullptr, nullptr, flags(state.hasText), 0, 0, 0, 0},
        {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    };
    const TFont menuFont{"MS Sans Serif", toolkit::Scaled(-13), TColor::clWindowText, false, false,
                         "DEFAULT_CHARSET"};
    // Every item carries its own font, so all of them are set; the entry with a null text ends the
    // array for this loop as for the toolkit.
    for (Fl_Menu_Item& item : items) {
        if (item.text == nullptr) break;
        item.labelfont(static_cast<Fl_Font>(toolkit::FontFace(menuFont)));
        item.labelsize(toolkit::FontSize(menuFont));
    }
    const Fl_Menu_Item* chosen = items->popup(x, y);
    // Null means the menu was closed without a choice.
    if (chosen == nullptr) return EditCommand::Nothing;
    // The order must match items above, because the position of the chosen entry is the index
    // here: Paste is entry 3 in both. An item added to one needs its command at the same place in
    // the other.
    static constexpr EditCommand kCommands[] = {EditCommand::Undo,  EditCommand::Cut,    EditCommand::Copy,
                                               EditCommand::Paste, EditCommand::Delete, EditCommand::SelectAll};
    return kCommands[chosen - items];
}

// The menu key, or Shift+F10 for keyboards that lack one.
bool IsMenuKey(int key, int state) { return key == FL_Menu || ((state & FL_SHIFT) && key == FL_F + 10); }

// The crystal field: draws the mask rules' content, caret and selection, and
// turns keys and clicks into calls on the rules. It keeps no text, caret or
// selection of its own, so the screen cannot disagree with what the rules hold.
class MaskEditWidget : public Fl_Widget {
public:
    // The initialisers run in the order in which the members are declared. FittingFont reads pad_,
    // so pad_ has to stay declared before font_.
    explicit MaskEditWidget(TMaskEdit& edit)
        : Fl_Widget(edit.Left, edit.Top, edit.Width, edit.Height),
          edit_(edit),
          pad_(toolkit::Scaled(3)),
          font_(FittingFont(edit, pad_)) {
        box(FL_DOWN_BOX);
        color(ToFl(TColor::clWindow));
        clear_flag(SHORTCUT_LABEL);
    }

    void Show() { redraw(); }

    void draw() override {
        draw_box(box(), color());
        const TEditMask& mask = edit_.Mask();
        const int ix = x() + Fl::box_dx(box()), iy = y() + Fl::box_dy(box());
        const int iw = w() - Fl::box_dw(box()), ih = h() - Fl::box_dh(box());
        fl_push_clip(ix, iy, iw, ih);
        toolkit::UseFont(font_);
        const std::string& content = mask.Content();
        // The line is centred in the box. With iy 2, ih 20, a font height of 16 and a descent of
        // 4, the baseline is 2 + 2 + 16 - 4 = 16.
        const int baseline = iy + (ih - fl_height()) / 2 + fl_height() - fl_descent();
        const bool focused = Fl::focus() == this;
        fl_color(ToFl(font_.Color));
        fl_draw(content.c_str(), static_cast<int>(content.size()), TextX(0), baseline);
        if (focused && mask.HasSelection()) {
            const int from = TextX(mask.SelectionStart()), to = TextX(mask.SelectionEnd());
            fl_color(ToFl(TColor::clHighlight));
            fl_rectf(from, iy + 1, to - from, ih - 2);
            // The whole content is drawn a second time from the same start, clipped to the
            // selected strip. Drawing just the selected piece could place its glyphs differently
            // from the first pass.
            fl_push_clip(from, iy, to - from, ih);
            fl_color(ToFl(TColor::clHighlightText));
            fl_draw(content.c_str(), static_cast<int>(content.size()), TextX(0), baseline);
            fl_pop_clip();
        }
        if (focused) {
            fl_color(ToFl(font_.Color));
            const int caret = TextX(mask.Caret());
            // The caret covers the full line height: with the baseline at 16, height 16 and
            // descent 4, it runs from 4 to 19.
            fl_yxline(caret, baseline - fl_height() + fl_descent(), baseline + fl_descent() - 1);
        }
        fl_pop_clip();
    }

    int handle(int event) override {
        return toolkit::GuardedHandle([&] { return Handle(event); });
    }

private:
    // The control's face, or its narrow variant when the regular one cannot show
    // every position at once: the field must never scroll.
    static TFont FittingFont(const TMaskEdit& edit, int pad) {
        TFont font = edit.Font;
        // The room is what remains inside the border and the padding on both sides. With Width
        // 100, a border of 2 and a pad of 3, it is 90 pixels, so ten positions fit while the
        // widest digit takes 9 or less.
        const int room = edit.Width - 2 * Fl::box_dx(FL_DOWN_BOX) - 2 * pad;
        const auto fits = [&](const TFont& candidate) {
            toolkit::UseFont(candidate);
            double widest = 0;
            // Measuring the widest digit means the choice of face does not depend on what is typed
            // later.
            for (char digit = '0'; digit <= '9'; ++digit) widest = std::max(widest, fl_width(digit));
            return widest * static_cast<double>(edit.Mask().Size()) <= room;
        };
        if (!fits(font)) {
            TFont narrow = font;
            narrow.Name = toolkit::NarrowFamily(font.Name);
            if (narrow.Name != font.Name) font = narrow;
        }
        return font;
    }

    // Left edge of position i; the content is measured in the field's face.
    int TextX(std::size_t position) const {
        toolkit::UseFont(font_);
        const std::string& content = edit_.Mask().Content();
        // Positions count bytes of the content, and one beyond its end is measured as the end.
        return x() + Fl::box_dx(box()) + pad_ +
               static_cast<int>(fl_width(content.c_str(), static_cast<int>(std::min(position, content.size()))));
    }

    // The position boundary nearest to a mouse x.
    std::size_t PositionAt(int mouseX) const {
        const std::size_t size = edit_.Mask().Size();
        std::size_t best = 0;
        for (std::size_t i = 1; i <= size; ++i) {
            // The strict comparison gives a tie to the left boundary. With boundaries at 5, 13 and
            // 21, a mouse at 12 picks 1, and one at 9, four pixels from both 5 and 13, picks 0.
            if (std::abs(TextX(i) - mouseX) < std::abs(TextX(best) - mouseX)) best = i;
        }
        return best;
    }

    // Redraws and tells the bus, through the control.
    void Changed() { edit_.Changed(); }
    void Refuse() { fl_beep(FL_BEEP_ERROR); }

    // X habit: what is selected is also the primary selection.
    void OfferPrimary() {
        const std::string selected = edit_.Mask().SelectedText();
        // The last argument picks the target: 0 is the primary selection, 1 the clipboard. An
        // empty selection leaves what was offered before in place.
        if (!selected.empty()) Fl::copy(selected.c_str(), static_cast<int>(selected.size()), 0);
    }

    void CopySelection() {
        const std::string selected = edit_.Mask().SelectedText();
        if (!selected.empty()) Fl::copy(selected.c_str(), static_cast<int>(selected.size()), 1);
    }

    // The rules judge the whole text; a transfer that failed changes nothing.
    void PasteFrom(bool clipboard) {
        const std::optional<std::string> text = native::ReceiveSelection(clipboard);
        // Paste is reached only with a received text; a failed transfer and a refused text both
        // end in the beep.
        if (!text || !edit_.Mask().Paste(*text)) Refuse();
        Changed();
    }

    // A drop is a paste where it lands; one refused leaves the caret and the
    // selection where they were.
    void DropAt(std::size_t position) {
        const std::optional<std::string> text = native::ReceiveDrop();
        TEditMask& mask = edit_.Mask();
        // MoveCaret below gives up the present selection, so both of its ends are kept for a drop
        // that is refused.
        const std::size_t caret = mask.Caret(), anchor = mask.Anchor();
        mask.MoveCaret(position);
        if (!text || !mask.Paste(*text)) {
            // The order rebuilds the selection: the first move sets the anchor, the second extends
            // from it. With anchor 2 and caret 5, a refused drop at 8 ends with 2 to 5 selected
            // again, the caret at 5.
            mask.MoveCaret(anchor);
            mask.MoveCaret(caret, true);
            Refuse();
        }
        Changed();
    }

    // Carries out a menu command or Ctrl+A. Commands that the rules turn down leave done false and
    // beep; Changed runs after all those that reach the end.
    void Run(EditCommand command) {
        TEditMask& mask = edit_.Mask();
        bool done = true;
        switch (command) {
            case EditCommand::Nothing: return;
            case EditCommand::Undo: done = mask.Undo(); break;
            // The copy must come first, since the deletion takes the selected text away.
            case EditCommand::Cut: CopySelection(); done = mask.HasSelection() && mask.Delete(); break;
            case EditCommand::Copy: CopySelection(); break;
            // PasteFrom beeps and calls Changed itself, so this returns at once.
            case EditCommand::Paste: PasteFrom(true); return;
            case EditCommand::Delete: done = mask.HasSelection() && mask.Delete(); break;
            case EditCommand::SelectAll: mask.SelectAll(); OfferPrimary(); break;
        }
        if (!done) Refuse();
        Changed();
    }

    void ShowMenu(int menuX, int menuY) {
        const TEditMask& mask = edit_.Mask();
        Run(PopUpEditMenu({mask.CanUndo(), mask.HasSelection(), mask.Size() > 0}, menuX, menuY));
    }

    int Handle(int event) {
        TEditMask& mask = edit_.Mask();
        switch (event) {
            case FL_FOCUS:
                // The rules place the caret for a field that has just gained the focus, before
                // Changed shows and announces it.
                mask.Focused();
                NoteFocus(edit_);
                Changed();
                return 1;
            case FL_UNFOCUS:
                // Caret and selection are drawn only with the focus, so losing it needs a redraw
                // too.
                Changed();
                return 1;
            case FL_KEYBOARD:
                return Key();
            case FL_PUSH: {
                // Taking the focus delivers FL_FOCUS at once, and that runs mask.Focused(). It has
                // to happen before the click sets the caret, or the click's position could be
                // lost.
                if (Fl::focus() != this) take_focus();
                const std::size_t at = PositionAt(Fl::event_x());
                if (Fl::event_button() == FL_MIDDLE_MOUSE) {
                    mask.MoveCaret(at);  // X habit: paste where the mouse is
                    PasteFrom(false);
                } else if (Fl::event_button() == FL_RIGHT_MOUSE) {
                    ShowMenu(Fl::event_x(), Fl::event_y());
                } else if (Fl::event_clicks() > 0) {
                    // event_clicks() is 0 for a single click, so this is the second click of a
                    // double click or a later one.
                    mask.SelectRunAt(at);
                } else {
                    // A plain click moves the caret and drops the selection; with Shift it extends
                    // the selection to the click.
                    mask.MoveCaret(at, Fl::event_state() & FL_SHIFT);
                }
                Changed();
                return 1;
            }
            case FL_DRAG:
                // Only the left button selects by dragging; a drag with another button is used up
                // without effect.
                if (Fl::event_state() & FL_BUTTON1) {
                    mask.MoveCaret(PositionAt(Fl::event_x()), true);
                    Changed();
                }
                return 1;
            case FL_RELEASE:
                // The selection is offered once, when the mouse lets go, instead of at every step
                // of the drag.
                if (Fl::event_button() == FL_LEFT_MOUSE) OfferPrimary();
                return 1;
            case FL_ENTER:
                if (window() != nullptr) window()->cursor(FL_CURSOR_INSERT);
                return 1;
            case FL_LEAVE:
                if (window() != nullptr) window()->cursor(FL_CURSOR_DEFAULT);
                return 1;
            case FL_MOVE:
                return 1;
            case FL_DND_ENTER:
            case FL_DND_DRAG:
            case FL_DND_LEAVE:
                return 1;  // text may be dropped here
            case FL_DND_RELEASE:
                DropAt(PositionAt(Fl::event_x()));
                return 0;  // taken already: the toolkit only tells the source the drop is done
            default:
                return Fl_Widget::handle(event);
        }
    }

    // Returns 1 for keys the field uses, also when the rules refuse them with a beep, and 0 for
    // keys left to the form. The order of the tests matters: combinations such as Shift+Delete and
    // Shift+Insert come before the bare keys, and the test that gives up other Ctrl combinations
    // comes before typing.
    int Key() {
        TEditMask& mask = edit_.Mask();
        const int key = Fl::event_key();
        const int state = Fl::event_state();
        const bool shift = state & FL_SHIFT;
        const bool ctrl = state & FL_CTRL;
        bool done = true;
        if (IsMenuKey(key, state)) {
            // Opened from the keyboard, the menu appears under the caret, at the field's lower
            // edge.
            ShowMenu(TextX(mask.Caret()), y() + h());
            return 1;
        } else if (ctrl && (key == 'a' || key == 'A')) {
            Run(EditCommand::SelectAll);
            return 1;
        } else if ((ctrl && (key == 'c' || key == 'C')) || (ctrl && key == FL_Insert)) {
            CopySelection();
        } else if ((ctrl && (key == 'x' || key == 'X')) || (shift && key == FL_Delete)) {
            CopySelection();
            done = mask.Delete();
        } else if ((ctrl && (key == 'v' || key == 'V')) || (shift && key == FL_Insert)) {
            PasteFrom(true);
            // Pasting has already beeped if need be and called Changed.
            return 1;
        } else if (ctrl && (key == 'z' || key == 'Z')) {
            done = mask.Undo();
        } else if (key == FL_Escape) {
            mask.Restore();
        } else if (key == FL_Left) {
            // The caret is unsigned, so at 0 a subtraction would wrap round to a huge position.
            mask.MoveCaret(mask.Caret() == 0 ? 0 : mask.Caret() - 1, shift);
        } else if (key == FL_Right) {
            mask.MoveCaret(mask.Caret() + 1, shift);
        } else if (key == FL_Home) {
            mask.MoveCaret(0, shift);
        } else if (key == FL_End) {
            mask.MoveCaret(mask.EndPosition(), shift);
        } else if (key == FL_BackSpace) {
            done = mask.Backspace();
        } else if (key == FL_Delete) {
            done = mask.Delete();
        } else if (key == FL_Tab || key == FL_Enter || key == FL_KP_Enter || key == FL_Up || key == FL_Down ||
                   ctrl || (state & (FL_ALT | FL_META)) || Fl::event_length() == 0) {
            return 0;  // not the field's: navigation, shortcuts, modifiers alone
        } else if (Fl::event_length() == 1) {
            // The rules decide whether this character may stand at the caret; a refusal returns
            // false and beeps below.
            done = mask.Type(Fl::event_text()[0]);
        } else {
            done = false;  // a character that is not a digit
        }
        if (!done) Refuse();
        // A selection extended with Shift becomes the primary selection, as one made with the
        // mouse does.
        if (shift && mask.HasSelection()) OfferPrimary();
        Changed();
        return 1;
    }

    TMaskEdit& edit_;
    const int pad_;  // between the sunken border and the first position
    // Chosen once, in the constructor, from the control's font and the mask's size, so both must
    // be set before the widget is built.
    TFont font_;
};

// The text buffer must outlive the editor that refers to it: a base class built
// before the editor and destroyed after it.
struct BufferHolder {
    Fl_Text_Buffer textBuffer;
    // Must have as many bytes as textBuffer, since the editor looks up the face of a byte at the
    // same offset; Restyle keeps the two in step.
    Fl_Text_Buffer styleBuffer;  // a face for each byte of the text: 'A' the memo's, 'B' the fallback
};

// The memo's editor, whose buffer holds the text while the form is shown. All edits, by the user
// or the program, pass through the buffer's modify callback, which notes whether they can be
// undone, updates the faces and tells the accessibility module. Entry points that add text check
// the size limit beforehand, as the callback runs after the change.
class MemoWidget : private BufferHolder, public Fl_Text_Editor {
public:
    explicit MemoWidget(TMemo& memo) : Fl_Text_Editor(memo.Left, memo.Top, memo.Width, memo.Height), memo_(memo) {
        Fl_Text_Editor::buffer(&textBuffer);
        textfont(static_cast<Fl_Font>(toolkit::FontFace(memo.Font)));
        textsize(toolkit::FontSize(memo.Font));
        textcolor(ToFl(memo.Font.Color));
        cursor_color(ToFl(memo.Font.Color));
        color(ToFl(TColor::clWindow), ToFl(TColor::clHighlight));
        // Read by resize, which runs at the end of this constructor, so it has to be set by then.
        alwaysVertical_ = memo.ScrollBars == TScrollStyle::ssVertical || memo.ScrollBars == TScrollStyle::ssBoth;
        if (memo.ScrollBars == TScrollStyle::ssNone) scrollbar_width(0);
        // Only a vertical bar, on the right: without a bottom alignment the
        // editor never shows a horizontal one.
        if (memo.ScrollBars != TScrollStyle::ssHorizontal && memo.ScrollBars != TScrollStyle::ssBoth) {
            scrollbar_align(FL_ALIGN_RIGHT);
        }
        // Words wrap, as in the platform memo: every line is whole on screen and
        // never needs a horizontal scroll bar. With the vertical bar always
        // shown, the wrap width is the text area beside it.
        if (alwaysVertical_) {
            // The bar's space is subtracted up front, since the editor does not count a bar that
            // it would hide itself. With Width 300, a border of 4 in all and a bar of 16, lines
            // wrap at 300 - 4 - 16 - 6 = 274 pixels.
            wrap_mode(WRAP_AT_PIXEL, memo.Width - Fl::box_dw(box()) - ScrollBarWidth() - kTextMargins);
        } else {
            wrap_mode(WRAP_AT_BOUNDS, 0);
        }
        // Characters the memo's face lacks (an Arabic decimal separator, say) are
        // drawn in the fallback face.
        const TFont fallback = toolkit::FallbackFont(memo.Font);
        // The style letter picks the entry by its distance from 'A', so 'A' is entry 0 and 'B'
        // entry 1. Restyle writes just these two letters.
        faces_[0] = {ToFl(memo.Font.Color), static_cast<Fl_Font>(toolkit::FontFace(memo.Font)),
                     toolkit::FontSize(memo.Font), 0};
        faces_[1] = {ToFl(memo.Font.Color), static_cast<Fl_Font>(toolkit::FontFace(fallback)),
                     toolkit::FontSize(fallback), 0};
        highlight_data(&styleBuffer, faces_, 2, 'A', nullptr, nullptr);
        textBuffer.add_modify_callback(
            [](int position, int inserted, int deleted, int, const char* deletedText, void* data) {
                auto* self = static_cast<MemoWidget*>(data);
                // The buffer also reports changes of the selection alone, with both counts 0;
                // these alter no text.
                if (inserted == 0 && deleted == 0) return;
                if (!self->programChange_) self->undoable_ = true;
                // The faces are brought in step before the listener hears of the change, so
                // whoever reacts to it finds text and faces of equal length.
                self->Restyle(position, inserted, deleted);
                access::MemoChanged(self->memo_, position, inserted,
                                    deleted > 0 && deletedText != nullptr ? std::string(deletedText, deleted) : "");
            },
            this);
        // The base class constructor cannot reach the override below, so this call is what first
        // puts the permanent scroll bar in place.
        resize(x(), y(), w(), h());
    }

    /// The most text the memo holds: more than any real use, and never more than
    /// copying can hand to another program in one piece.
    static std::size_t Limit() {
        // At most 1 << 20 bytes, which is 1,048,576, or less where the largest text that can be
        // served is smaller. It is worked out on the first call and kept.
        static const std::size_t limit = std::min<std::size_t>(std::size_t{1} << 20, native::LargestServableText());
        return limit;
    }

    /// The memo's text, as the program sets it: not a step the user can undo.
    std::string Whole() {
        char* raw = textBuffer.text();
        std::string text(raw);
        // The buffer returns a copy allocated with malloc that belongs to the caller.
        free(raw);
        return text;
    }
    void ProgramAppend(const std::string& text) {
        // Checked before the buffer is touched, so a text too long leaves the memo as it was. With
        // a limit of 1,048,576 and 1,048,570 bytes held, 6 more bytes fit and 7 throw.
        if (static_cast<std::size_t>(textBuffer.length()) + text.size() > Limit()) {
            throw std::length_error("the text area is full");
        }
        ProgramChange([&] { textBuffer.append(text.c_str()); });
    }
    void ProgramSet(const std::string& text) { ProgramChange([&] { textBuffer.text(text.c_str()); }); }
    /// Replaces the bytes from..to with text as the user's edit would (one that
    /// can be undone); refused, changing nothing, where a paste would be.
    bool Replace(std::size_t from, std::size_t to, const std::string& text) {
        const auto size = static_cast<std::size_t>(textBuffer.length());
        // Both ends are brought into range, the start first, because the end is clamped against
        // it. In a text of 10 bytes, 12..5 becomes 10..10, an insertion at the end.
        from = std::min(from, size);
        to = std::clamp(to, from, size);
        if (!Takes(text, to - from)) return false;
        // Made outside ProgramChange, so the modify callback counts it as an edit that can be
        // undone.
        textBuffer.replace(static_cast<int>(from), static_cast<int>(to), text.c_str());
        return true;
    }

    // A memo with a vertical scroll bar always shows it, as desktop memos do.
    void resize(int X, int Y, int W, int H) override {
        // The base class lays out the text and decides on its bars first; the lines below add the
        // vertical bar where it left that hidden.
        Fl_Text_Editor::resize(X, Y, W, H);
        if (alwaysVertical_ && !mVScrollBar->visible()) {
            const int bar = ScrollBarWidth();
            // Narrows the text area by the bar's width so that no text is drawn beneath it.
            text_area.w -= bar;
            mVScrollBar->resize(X + W - Fl::box_dx(box()) - bar, Y + Fl::box_dy(box()), bar,
                                H - Fl::box_dh(box()) - (mHScrollBar->visible() ? mHScrollBar->h() : 0));
            mVScrollBar->show();
            // One position out of one: the slider fills the track and there is nothing to scroll.
            mVScrollBar->value(0, 1, 0, 1);
        }
    }

    int handle(int event) override {
        return toolkit::GuardedHandle([&] {
            if (event == FL_FOCUS) NoteFocus(memo_);
            if (event == FL_PUSH && Fl::event_button() == FL_RIGHT_MOUSE) {
                // Taken before the menu opens, so the command chosen acts on the control that has
                // the focus.
                if (Fl::focus() != this) take_focus();
                ShowMenu(Fl::event_x(), Fl::event_y());
                return 1;
            }
            if (event == FL_PUSH && Fl::event_button() == FL_MIDDLE_MOUSE) {
                if (Fl::focus() != this) take_focus();
                // The caret moves to the click first, because PasteFrom inserts at the caret.
                insert_position(xy_to_position(Fl::event_x(), Fl::event_y(), CURSOR_POS));
                PasteFrom(false);  // X habit: where the mouse is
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
                if (IsMenuKey(key, state)) {
                    int cursorX = x(), cursorY = y();
                    position_to_xy(insert_position(), &cursorX, &cursorY);
                    // One text height lower, so that the menu does not cover the caret's line.
                    ShowMenu(cursorX, cursorY + textsize());
                    return 1;
                }
                if ((state & FL_CTRL) && (key == 'z' || key == 'Z')) {
                    // Goes through Run instead of the editor's own key binding, so that undoable_
                    // is respected.
                    Run(EditCommand::Undo);
                    return 1;
                }
                if (((state & FL_CTRL) && (key == 'v' || key == 'V')) || ((state & FL_SHIFT) && key == FL_Insert)) {
                    PasteFrom(true);
                    return 1;
                }
                // What typing adds: a line break for Enter, else printable text.
                const auto first = static_cast<unsigned char>(Fl::event_length() > 0 ? Fl::event_text()[0] : 0);
                // The bytes this key would add: 1 for a line break, 2 for a letter such as é, 0
                // for Backspace, Delete and other control characters, which are let through even
                // in a full memo.
                const int typed = key == FL_Enter || key == FL_KP_Enter ? 1
                                  : (first >= ' ' && first != 0x7f)        ? Fl::event_length()
                                                                           : 0;
                // A selection would be replaced, so its bytes count as free: a full memo still
                // accepts a letter typed over a selected one. A key that does not fit is used up
                // with a beep.
                if (typed > 0 && !(state & (FL_CTRL | FL_ALT | FL_META)) &&
                    !Fits(SelectedBytes(), static_cast<std::size_t>(typed))) {
                    fl_beep(FL_BEEP_ERROR);
                    return 1;
                }
            }
            return Fl_Text_Editor::handle(event);
        });
    }

private:
    static constexpr int kTextMargins = 6;  // the editor's left and right text margins

    int ScrollBarWidth() const { return scrollbar_width() ? scrollbar_width() : Fl::scrollbar_size(); }

    // Keeps the face of each byte in step with the text: 'B' for the bytes of a
    // character that the memo's face lacks and the fallback has.
    void Restyle(int position, int inserted, int deleted) {
        // The old bytes' faces go first, and the new ones are then put in at the same position, as
        // in the text itself.
        if (deleted > 0) styleBuffer.remove(position, position + deleted);
        if (inserted <= 0) return;
        char* raw = textBuffer.text_range(position, position + inserted);
        // All bytes start with the memo's face, so the loop only has to mark exceptions. If the
        // face lacks a two-byte character that the fallback has, that character between two ASCII
        // letters gives "ABBA".
        std::string faces(static_cast<std::size_t>(inserted), 'A');
        const TFont fallback = toolkit::FallbackFont(memo_.Font);
        for (int i = 0; i < inserted;) {
            const auto lead = static_cast<unsigned char>(raw[i]);
            // ASCII is taken to be in the memo's face, which saves a glyph lookup for most
            // ordinary text.
            if (lead < 0x80) {
                ++i;
                continue;
            }
            int length = 0;
            const auto character = static_cast<char32_t>(fl_utf8decode(raw + i, raw + inserted, &length));
            // At least one byte is consumed, so the loop ends whatever the bytes are.
            length = std::max(length, 1);
            // If neither face has the glyph, the memo's own is kept.
            if (!toolkit::HasGlyph(memo_.Font, character) && toolkit::HasGlyph(fallback, character)) {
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
        // The buffer calls its modify callback during change(), so the flag has to be up for
        // exactly that time. Clearing undoable_ afterwards also ends the chance to undo an earlier
        // edit by the user, so that undo cannot take back what the program wrote.
        programChange_ = true;
        change();
        programChange_ = false;
        undoable_ = false;
    }

    void ShowMenu(int menuX, int menuY) {
        Run(PopUpEditMenu({undoable_, textBuffer.selected() != 0, textBuffer.length() > 0}, menuX, menuY));
    }

    // Whether adding bytes in place of replaced ones stays within the limit.
    bool Fits(std::size_t replaced, std::size_t adding) const {
        // With 100 bytes held, 20 replaced and 30 added, the result is 110. The sizes are
        // unsigned, so replaced must not exceed the length; callers pass the selection, a clamped
        // range or 0.
        return static_cast<std::size_t>(textBuffer.length()) - replaced + adding <= Limit();
    }

    // What typing and pastes replace.
    std::size_t SelectedBytes() {
        int start = 0, end = 0;
        return textBuffer.selection_position(&start, &end) ? static_cast<std::size_t>(end - start) : 0;
    }

    // Whether text can go in whole in place of replaced bytes: well-formed UTF-8
    // (what the memo draws and tells the bus is read as such), within the limit,
    // and without a NUL, which the buffer cannot carry.
    bool Takes(const std::string& text, std::size_t replaced) const {
        return IsUtf8(text) && text.find('\0') == std::string::npos && Fits(replaced, text.size());
    }

    // A paste goes in whole or not at all: one that fails or that the memo
    // cannot take changes nothing.
    void PasteFrom(bool clipboard) {
        const std::optional<std::string> text = native::ReceiveSelection(clipboard);
        // All checks come before the selection is removed, so a refused paste leaves both text and
        // selection alone.
        if (!text || !Takes(*text, SelectedBytes())) {
            fl_beep(FL_BEEP_ERROR);
            return;
        }
        int start = 0, end = 0;
        if (textBuffer.selection_position(&start, &end)) {
            textBuffer.remove_selection();
            // The caret may stand at either end of the selection; the pasted text belongs where
            // the removed text began.
            insert_position(start);
        }
        InsertAtCaret(*text);
    }

    // A drop is a paste where it lands, beside the selection, not over it.
    void DropAt(int position) {
        const std::optional<std::string> text = native::ReceiveDrop();
        // A drop replaces nothing, so the whole of its length must fit beside the present text.
        if (!text || !Takes(*text, 0)) {
            fl_beep(FL_BEEP_ERROR);
            return;
        }
        textBuffer.unselect();
        insert_position(position);
        InsertAtCaret(*text);
    }

    // The user's edit: it can be undone, and the memo tells whoever listens.
    void InsertAtCaret(const std::string& text) {
        // The insertion runs the buffer's modify callback, which marks the edit as undoable and
        // announces it; the lines after it do what the editor does for a typed change.
        insert(text.c_str());
        show_insert_position();
        set_changed();
        if (when() & FL_WHEN_CHANGED) do_callback();
    }

    void Run(EditCommand command) {
        switch (command) {
            case EditCommand::Nothing: break;
            case EditCommand::Undo:
                // Off when nothing has been edited, and again after a change by the program.
                if (!undoable_) {
                    fl_beep(FL_BEEP_ERROR);
                    break;
                }
                kf_undo(0, this);
                break;
            case EditCommand::Cut: kf_cut(0, this); break;
            case EditCommand::Copy: kf_copy(0, this); break;
            case EditCommand::Paste: PasteFrom(true); break;
            case EditCommand::Delete: kf_delete(0, this); break;
            case EditCommand::SelectAll: kf_select_all(0, this); break;
        }
    }

    TMemo& memo_;
    Style_Table_Entry faces_[2];
    bool alwaysVertical_ = false;
    bool programChange_ = false;
    bool undoable_ = false;
};

// Tells the owning form, when the owner is one, so that it can return the focus there, and in any
// case the accessibility module.
void NoteFocus(TControl& control) {
    if (auto* form = dynamic_cast<TForm*>(control.Owner())) form->NoteFocus(control);
    access::FocusChanged(control);
}

// Builds the widget of class W for a control and records it in the control's native_. The form's
// window must be the current group when this runs, as the toolkit adds a new widget to the group
// that is open.
template <class W, class C>
void Attach(C& control, std::unique_ptr<TControl::Native>& native) {
    native = std::make_unique<TControl::Native>();
    native->widget = new W(control);  // the current group, the form's window, owns it
}

}  // namespace

// ----- TStrings

std::string TStrings::Text() const {
    std::string text;
    // The items "a" and "b" give "a\nb\n", and an empty list gives an empty text.
    for (int i = 0; i < Count(); ++i) text += Get(i) + "\n";
    return text;
}

void TStrings::Assign(const std::vector<std::string>& texts) {
    Clear();
    // If an Add throws, as a full memo does, the texts added before it stay and the old ones are
    // gone.
    for (const std::string& text : texts) Add(text);
}

void TStrings::CheckIndex(int index, int count) {
    // With 3 items, 0 to 2 pass; 3 and -1 throw.
    if (index < 0 || index >= count) {
        throw std::out_of_range("list index " + std::to_string(index) + " out of bounds (" +
                                std::to_string(count) + " items)");
    }
}

// ----- TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {}
// Defined here, where Native is a complete type, as the unique_ptr needs that to destroy it.
TControl::~TControl() = default;

// From here on WidgetOf returns null, so later changes to the control touch its own state and no
// widget that has gone.
void TControl::DropNative() { native_.reset(); }

bool TControl::Focused() const { return native_ && Fl::focus() == native_->widget; }

void TControl::SetFocus() {
    // Without a widget the request is dropped, not remembered for later.
    if (native_) native_->widget->take_focus();
}

void TBevel::CreateNative() { Attach<BevelWidget>(*this, native_); }
void TLabel::CreateNative() { Attach<LabelWidget>(*this, native_); }

void TButton::Click() {
    // A button without a handler is allowed; calling an empty std::function would throw.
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
        // The item is stored before the widget is told, because Sync counts the items. Selection
        // and top index stay as they are.
        items_.push_back(text);
        list_.Changed();
    }
    void Clear() override {
        items_.clear();
        // Both indexes are reset before Changed, so the widget never sees them pointing into items
        // that are gone.
        list_.itemIndex_ = -1;
        list_.topIndex_ = 0;
        list_.Changed();
    }

private:
    TListBox& list_;
    std::vector<std::string> items_;
};

// Items_ receives a list still under construction, but its constructor only keeps the reference.
TListBox::TListBox(TComponent* owner) : TControl(owner), items_(std::make_unique<Items_>(*this)) {}
TListBox::~TListBox() = default;
TStrings& TListBox::Items() { return *items_; }
const TStrings& TListBox::Items() const { return *items_; }

void TListBox::SetItemIndex(int index) {
    // -1 means no selection and is exempt from the check. A bad index throws before anything has
    // changed.
    if (index != -1) TStrings::CheckIndex(index, items_->Count());
    const bool changed = index != itemIndex_;
    itemIndex_ = index;
    Changed();
    // The widget is redrawn on every call, but the accessibility module hears only of a selection
    // that really differs, so repeated keys at the end of the list stay quiet.
    if (changed) access::SelectionChanged(*this);
}

int TListBox::VisibleItems() const {
    const int inner = Height - 4;  // the sunken border
    // Counts whole rows: Height 97 and ItemHeight 13 give 93 / 13 = 7. The result is at least 1,
    // so paging always moves, and an ItemHeight of 0 does not divide by zero.
    return std::max(1, inner / std::max(1, ItemHeight));
}

void TListBox::SetTopIndex(int index) {
    // The last allowed top index fills the box to its end: with 20 items and 7 visible it is 13,
    // so a request for 18 gives 13. When all items fit it is 0.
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
    // The mask object holds the content, caret and selection, so a new mask starts afresh with its
    // own. It is built before either member changes.
    mask_ = TEditMask(mask);
    editMask_ = mask;
    Changed();
}

void TMaskEdit::SetMaxLength(int length) {
    // A check on the description, not a limit of its own: 0 means not given, and any other value
    // must equal the mask's positions. The mask must therefore be set first; with a mask of 5
    // positions, 8 throws.
    if (length != 0 && static_cast<std::size_t>(length) != mask_.Size()) {
        throw std::invalid_argument("MaxLength " + std::to_string(length) + " does not match the mask's " +
                                    std::to_string(mask_.Size()) + " positions");
    }
    maxLength_ = length;
}

void TMaskEdit::SetText(const std::string& text) {
    mask_.SetText(text);
    // Places the caret for the new text as gaining the focus does.
    mask_.Focused();
    Changed();
}

void TMaskEdit::TabbedInto() {
    // Tabbing in selects the whole field, while a mouse click sets the caret where it lands.
    mask_.SelectAll();
    Changed();
}

void TMaskEdit::Changed() {
    // Before the form is shown there is no widget to redraw, but the accessibility module is still
    // told.
    if (auto* widget = WidgetOf<MaskEditWidget>(*this)) widget->Show();
    access::FieldChanged(*this);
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
        // Counts line breaks, plus one for a last line that has none: "a\nb" and "a\nb\n" both
        // have 2 lines, and an empty text has 0.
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
        // The user may have left the last line without a break; one is put in so that the new line
        // does not join it. Adding "b" to "a" or to "a\n" gives "a\nb\n" in both cases.
        const std::string added = (text.empty() || text.back() == '\n' ? "" : "\n") + line + "\n";
        if (auto* widget = WidgetOf<MemoWidget>(memo_)) {
            widget->ProgramAppend(added);
        } else {
            text_ += added;
        }
    }
    void Clear() override {
        text_.clear();
        if (auto* widget = WidgetOf<MemoWidget>(memo_)) widget->ProgramSet("");
    }
    bool Replace(std::size_t from, std::size_t to, const std::string& text) {
        if (auto* widget = WidgetOf<MemoWidget>(memo_)) return widget->Replace(from, to, text);
        // The same clamping as in the widget: the start is limited first, since std::clamp needs
        // its lower bound to be no greater than the upper one.
        from = std::min(from, text_.size());
        text_.replace(from, std::clamp(to, from, text_.size()) - from, text);
        return true;
    }
    // Hands the text to a new widget.
    void MoveInto(MemoWidget& widget) {
        // The text moves into the buffer and is then cleared here, so it lives in one place at a
        // time. ProgramSet keeps it from counting as an edit the user could undo.
        widget.ProgramSet(text_);
        text_.clear();
    }

    std::string Whole() const {
        // Read anew on each call, since the user may have typed since the last one.
        if (auto* widget = WidgetOf<MemoWidget>(memo_)) return widget->Whole();
        return text_;
    }

private:
    TMemo& memo_;
    std::string text_;
};

TMemo::TMemo(TComponent* owner) : TControl(owner), lines_(std::make_unique<Lines_>(*this)) {}
TMemo::~TMemo() = default;
TStrings& TMemo::Lines() { return *lines_; }
std::string TMemo::Text() const { return lines_->Whole(); }
bool TMemo::ReplaceText(std::size_t from, std::size_t to, const std::string& text) {
    return lines_->Replace(from, to, text);
}
const TStrings& TMemo::Lines() const { return *lines_; }

void TMemo::CreateNative() {
    // The widget must exist before the lines can move into it; text added earlier has been waiting
    // in text_.
    Attach<MemoWidget>(*this, native_);
    lines_->MoveInto(*static_cast<MemoWidget*>(native_->widget));
}

}  // namespace forms
