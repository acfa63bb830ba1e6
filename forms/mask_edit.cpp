// The masked edit field: its widget, which draws the mask rules' content, caret
// and selection and turns keys and clicks into calls on them, and the control.
#include "forms/mask_edit.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "forms/accessibility.h"
#include "forms/edit_menu.h"
#include "forms/native_control.h"
#include "forms/x_selection.h"

namespace forms {

namespace {

// The crystal field: draws the mask rules' content, caret and selection, and
// turns keys and clicks into calls on the rules. It keeps no text, caret or
// selection of its own, so the screen cannot disagree with what the rules hold.
class MaskEditWidget : public Fl_Widget {
public:
    // Members are initialised in their declared order, and FittingFont is handed pad_, so pad_ has
    // to stay declared before font_. The position, size, font and mask are read from the control
    // here, once.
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
        // Centres the line by its full height, then steps down to the baseline. With ih 17, a
        // height of 13 and a descent of 3 this gives iy + 2 + 13 - 3, or iy + 12.
        const int baseline = iy + (ih - fl_height()) / 2 + fl_height() - fl_descent();
        const bool focused = Fl::focus() == this;
        fl_color(ToFl(font_.Color));
        fl_draw(content.c_str(), static_cast<int>(content.size()), TextX(0), baseline);
        if (focused && mask.HasSelection()) {
            const int from = TextX(mask.SelectionStart()), to = TextX(mask.SelectionEnd());
            fl_color(ToFl(TColor::clHighlight));
            fl_rectf(from, iy + 1, to - from, ih - 2);
            // The whole text is drawn again from position 0 and clipped to the selection, so the
            // highlighted digits land exactly on the ones drawn before.
            fl_push_clip(from, iy, to - from, ih);
            fl_color(ToFl(TColor::clHighlightText));
            fl_draw(content.c_str(), static_cast<int>(content.size()), TextX(0), baseline);
            fl_pop_clip();
        }
        if (focused) {
            fl_color(ToFl(font_.Color));
            const int caret = TextX(mask.Caret());
            // The caret covers the line's full height: with height 13 and descent 3 it runs from
            // baseline - 10 to baseline + 2, which is 13 pixels.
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
        // With a width of 100, a border of 2 and a pad of 3, room is 100 - 4 - 6 = 90; ten
        // positions then fit as long as the widest digit is at most 9 pixels.
        const int room = edit.Width - 2 * Fl::box_dx(FL_DOWN_BOX) - 2 * pad;
        const auto fits = [&](const TFont& candidate) {
            toolkit::UseFont(candidate);
            double widest = 0;
            for (char digit = '0'; digit <= '9'; ++digit) widest = std::max(widest, fl_width(digit));
            return widest * static_cast<double>(edit.Mask().Size()) <= room;
        };
        if (!fits(font)) {
            TFont narrow = font;
            // The narrow face is taken without being measured in turn; if the lookup gives back
            // the same name, the regular face stays.
            narrow.Name = toolkit::NarrowFamily(font.Name);
            if (narrow.Name != font.Name) font = narrow;
        }
        return font;
    }

    // Left edge of position i; the content is measured in the field's face.
    int TextX(std::size_t position) const {
        // fl_width measures in whatever font is current, and mouse and key handling call this
        // outside draw(), so the font is set each time. A position past the content gives the
        // content's right edge.
        toolkit::UseFont(font_);
        const std::string& content = edit_.Mask().Content();
        return x() + Fl::box_dx(box()) + pad_ +
               static_cast<int>(fl_width(content.c_str(), static_cast<int>(std::min(position, content.size()))));
    }

    // The position boundary nearest to a mouse x.
    std::size_t PositionAt(int mouseX) const {
        // The strict comparison leaves a tie with the left boundary: with boundaries at 10, 18 and
        // 26, a click at 14 gives 0 and one at 15 gives 1. Clicks beyond either end give the first
        // or last boundary, and a mask without positions gives 0.
        const std::size_t size = edit_.Mask().Size();
        std::size_t best = 0;
        for (std::size_t i = 1; i <= size; ++i) {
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
        // Destination 0 is the primary selection and 1 the clipboard. An empty selection is not
        // offered, so it leaves what was there before.
        if (!selected.empty()) Fl::copy(selected.c_str(), static_cast<int>(selected.size()), 0);
    }

    void CopySelection() {
        const std::string selected = edit_.Mask().SelectedText();
        if (!selected.empty()) Fl::copy(selected.c_str(), static_cast<int>(selected.size()), 1);
    }

    // The rules judge the whole text; a transfer that failed changes nothing.
    void PasteFrom(bool clipboard) {
        const std::optional<std::string> text = native::ReceiveSelection(clipboard);
        if (!text || !edit_.Mask().Paste(*text)) Refuse();
        Changed();
    }

    // Carries out a menu choice, and Ctrl+A. Nothing returns without a redraw, and Paste returns
    // early because PasteFrom has already beeped if needed and called Changed.
    void Run(EditCommand command) {
        TEditMask& mask = edit_.Mask();
        bool done = true;
        switch (command) {
            case EditCommand::Nothing: return;
            case EditCommand::Undo: done = mask.Undo(); break;
            // The copy has to come before Delete removes the digits. With nothing selected, Delete
            // is not called and the user hears the beep.
            case EditCommand::Cut: CopySelection(); done = mask.HasSelection() && mask.Delete(); break;
            case EditCommand::Copy: CopySelection(); break;
            case EditCommand::Paste: PasteFrom(true); return;
            case EditCommand::Delete: done = mask.HasSelection() && mask.Delete(); break;
            case EditCommand::SelectAll: mask.SelectAll(); OfferPrimary(); break;
        }
        if (!done) Refuse();
        Changed();
    }

    void ShowMenu(int menuX, int menuY) {
        const TEditMask& mask = edit_.Mask();
        // The three flags are read before the menu opens, and the call returns only once the user
        // has chosen or dismissed it.
        Run(PopUpEditMenu({mask.CanUndo(), mask.HasSelection(), mask.Size() > 0}, menuX, menuY));
    }

    int Handle(int event) {
        TEditMask& mask = edit_.Mask();
        switch (event) {
            case FL_FOCUS:
                mask.Focused();
                NoteFocus(edit_);
                Changed();
                return 1;
            case FL_UNFOCUS:
                // The rules are left as they are; the redraw takes away the caret and highlight,
                // which draw() shows only with the focus.
                Changed();
                return 1;
            case FL_KEYBOARD:
                return Key();
            case FL_PUSH: {
                // Focus comes first because take_focus delivers FL_FOCUS, which calls Focused() on
                // the rules; the click's own caret move must follow that.
                if (Fl::focus() != this) take_focus();
                const std::size_t at = PositionAt(Fl::event_x());
                if (Fl::event_button() == FL_MIDDLE_MOUSE) {
                    mask.MoveCaret(at);  // X habit: paste where the mouse is
                    PasteFrom(false);
                } else if (Fl::event_button() == FL_RIGHT_MOUSE) {
                    // The caret is not moved here, so the menu's Cut, Copy and Delete still act on
                    // the existing selection.
                    ShowMenu(Fl::event_x(), Fl::event_y());
                } else if (Fl::event_clicks() > 0) {
                    // FLTK counts clicks from 0, so 1 is a double click.
                    mask.SelectRunAt(at);
                } else {
                    mask.MoveCaret(at, Fl::event_state() & FL_SHIFT);
                }
                Changed();
                // FLTK sends the later FL_DRAG and FL_RELEASE to the widget that returns 1 for the
                // push.
                return 1;
            }
            case FL_DRAG:
                if (Fl::event_state() & FL_BUTTON1) {
                    mask.MoveCaret(PositionAt(Fl::event_x()), true);
                    Changed();
                }
                return 1;
            case FL_RELEASE:
                // Offered once the button is up rather than at each step of a drag.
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
            default:
                return Fl_Widget::handle(event);
        }
    }

    // The order of the tests matters: Shift+Delete and Shift+Insert are cut and paste and must
    // come before plain Delete, and the known Ctrl keys before the test that turns away every
    // other Ctrl combination. Branches that return at once have had their beep and redraw done by
    // Run or PasteFrom; the rest share the ending below.
    int Key() {
        TEditMask& mask = edit_.Mask();
        const int key = Fl::event_key();
        const int state = Fl::event_state();
        const bool shift = state & FL_SHIFT;
        const bool ctrl = state & FL_CTRL;
        bool done = true;
        if (IsMenuKey(key, state)) {
            // Opens just under the field, at the caret, since there is no mouse position to go by.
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
            return 1;
        } else if (ctrl && (key == 'z' || key == 'Z')) {
            done = mask.Undo();
        } else if (key == FL_Escape) {
            mask.Restore();
        } else if (key == FL_Left) {
            // At position 0 the caret stays there instead of having 1 taken from it; without Shift
            // the call is still made.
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
            // Returning 0 lets the key travel on to the parent window, where the form's handler
            // turns Tab into SelectNext.
            return 0;  // not the field's: navigation, shortcuts, modifiers alone
        } else if (Fl::event_length() == 1) {
            // The length is in UTF-8 bytes: an ASCII letter has length 1 and is judged by Type,
            // while an accented one has 2 or more and is refused below.
            done = mask.Type(Fl::event_text()[0]);
        } else {
            done = false;  // a character that is not a digit
        }
        if (!done) Refuse();
        // Covers a selection extended with Shift and an arrow, Home or End, as a mouse release
        // does for a drag.
        if (shift && mask.HasSelection()) OfferPrimary();
        Changed();
        return 1;
    }

    TMaskEdit& edit_;
    const int pad_;  // between the sunken border and the first position
    TFont font_;
};

// The text buffer must outlive the editor that refers to it: a base class built

}  // namespace

// ----- TMaskEdit

void TMaskEdit::SetEditMask(const std::string& mask) {
    // The new rules are built before anything is stored, so if the constructor throws, both the
    // old mask and its text form remain.
    mask_ = TEditMask(mask);
    editMask_ = mask;
    Changed();
}

void TMaskEdit::SetMaxLength(int length) {
    // Zero skips the check, so it is accepted with any mask; otherwise the mask must be set first.
    // With 10 positions, 0 and 10 pass while 8 throws, as does a negative length, which becomes a
    // huge unsigned number. A throw leaves maxLength_ unchanged.
    if (length != 0 && static_cast<std::size_t>(length) != mask_.Size()) {
        throw std::invalid_argument("MaxLength " + std::to_string(length) + " does not match the mask's " +
                                    std::to_string(mask_.Size()) + " positions");
    }
    maxLength_ = length;
}

void TMaskEdit::SetText(const std::string& text) {
    mask_.SetText(text);
    // The same call that FL_FOCUS makes, here whether or not the field has the keyboard; it
    // follows SetText so that it works on the new content.
    mask_.Focused();
    Changed();
}

// SelectNext calls this after SetFocus, so the whole text is selected on top of what gaining the
// focus did. A mouse click does not come through here, and the primary selection is left alone.
void TMaskEdit::TabbedInto() {
    mask_.SelectAll();
    Changed();
}

void TMaskEdit::Changed() {
    // The setters may run before the widget exists; then there is nothing to redraw, but the
    // accessibility side is still told.
    if (auto* widget = WidgetOf<MaskEditWidget>(*this)) widget->Show();
    access::FieldChanged(*this);
}

// TForm::Show calls this between constructing its window and calling end() on it, so FLTK makes
// the new widget a child of that window.
void TMaskEdit::CreateNative() { Attach<MaskEditWidget>(*this, native_); }

}  // namespace forms
