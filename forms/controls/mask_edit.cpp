// The masked edit field: its widget, which draws the mask rules' content, caret
// and selection and turns keys and clicks into calls on them, and the control.
#include "forms/controls/mask_edit.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "forms/controls/key_event.h"
#include "forms/controls/native_control.h"
#include "forms/controls/text_commands.h"
#include "forms/rules/scaling.h"

namespace forms {

namespace {

// The crystal field: draws the mask rules' content, caret and selection, and
// turns keys and clicks into calls on the rules. It keeps no text, caret or
// selection of its own, so the screen cannot disagree with what the rules hold.
class MaskEditWidget : public Fl_Widget, public TTextView, private TTextEditing {
public:
    explicit MaskEditWidget(TMaskEdit& edit)
        : Fl_Widget(edit.Left, edit.Top, edit.Width, edit.Height),
          edit_(edit),
          pad_(Scaled(3)),
          font_(FittingFont(edit, pad_)) {
        box(FL_DOWN_BOX);
        color(ToFl(TColor::clWindow));
        clear_flag(SHORTCUT_LABEL);
    }
    ~MaskEditWidget() override { ForgetPrimary(*this); }

    /// Where position's character is drawn, in the window's (the form's client) coordinates.
    TRect CharacterBounds(std::size_t position) const override {
        const std::size_t size = edit_.Mask().Size();
        position = std::min(position, size);
        const int left = TextX(position);
        const int right = position < size ? TextX(position + 1) : left + 1;
        return {left, y() + Fl::box_dy(box()), right - left, h() - Fl::box_dh(box())};
    }

    /// The position drawn at a point of the window, if any.
    bool CharacterAt(int pointX, int pointY, std::size_t& position) const override {
        const std::size_t size = edit_.Mask().Size();
        if (pointY < y() || pointY >= y() + h() || size == 0 || pointX < TextX(0) || pointX >= TextX(size)) {
            return false;
        }
        position = 0;
        while (position + 1 < size && TextX(position + 1) <= pointX) ++position;
        return true;
    }

    void draw() override {
        draw_box(box(), color());
        const TEditMask& mask = edit_.Mask();
        const int ix = x() + Fl::box_dx(box()), iy = y() + Fl::box_dy(box());
        const int iw = w() - Fl::box_dw(box()), ih = h() - Fl::box_dh(box());
        fl_push_clip(ix, iy, iw, ih);
        toolkit::UseFont(font_);
        const std::string& content = mask.Content();
        const int baseline = iy + (ih - fl_height()) / 2 + fl_height() - fl_descent();
        const bool focused = Fl::focus() == this;
        fl_color(ToFl(font_.Color));
        fl_draw(content.c_str(), static_cast<int>(content.size()), TextX(0), baseline);
        if (focused && mask.HasSelection()) {
            const int from = TextX(mask.SelectionStart()), to = TextX(mask.SelectionEnd());
            fl_color(ToFl(TColor::clHighlight));
            fl_rectf(from, iy + 1, to - from, ih - 2);
            fl_push_clip(from, iy, to - from, ih);
            fl_color(ToFl(TColor::clHighlightText));
            fl_draw(content.c_str(), static_cast<int>(content.size()), TextX(0), baseline);
            fl_pop_clip();
        }
        const std::string& composing = edit_.Composing();
        if (focused && !composing.empty()) {
            // Over the positions its commit types over (from the selection's
            // start or the caret on), the mask staying where it is; moved left
            // as far as it must be to show whole.
            const int right = ix + iw - pad_, width = FacedWidth(composing, font_);
            const std::size_t from = mask.HasSelection() ? mask.SelectionStart() : mask.Caret();
            const int at = std::max(std::min(TextX(from), right - width), TextX(0));
            DrawComposition(composing, edit_.ComposingCaret(), font_, {at, iy + 1, ih - 2, baseline});
        } else if (focused) {
            fl_color(ToFl(font_.Color));
            const int caret = TextX(mask.Caret());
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
        const int room = edit.Width - 2 * Fl::box_dx(FL_DOWN_BOX) - 2 * pad;
        const auto fits = [&](const TFont& candidate) {
            toolkit::UseFont(candidate);
            double widest = 0;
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
        return x() + Fl::box_dx(box()) + pad_ +
               static_cast<int>(fl_width(content.c_str(), static_cast<int>(std::min(position, content.size()))));
    }

    // The position boundary nearest to a mouse x.
    std::size_t PositionAt(int mouseX) const {
        const std::size_t size = edit_.Mask().Size();
        std::size_t best = 0;
        for (std::size_t i = 1; i <= size; ++i) {
            if (std::abs(TextX(i) - mouseX) < std::abs(TextX(best) - mouseX)) best = i;
        }
        return best;
    }

    // The commands (text_commands.h) on the mask rules.
    TTextControl& EditedControl() override { return edit_; }
    bool CanUndo() const override { return edit_.Mask().CanUndo(); }

    TEditResult EditBy(EditCommand command) override {
        return Judged(edit_.Edit([&](TEditMask& mask) {
            switch (command) {
                case EditCommand::Undo: return mask.Undo();
                case EditCommand::Delete: return mask.Delete();
                case EditCommand::SelectAll: mask.SelectAll(); return true;
                case EditCommand::DeleteWordBefore: return mask.DeleteRunBefore();
                case EditCommand::DeleteWordAfter: return mask.DeleteRunAfter();
                case EditCommand::DeleteToLineStart: return mask.DeleteToStart();
                default: return true;
            }
        }));
    }

    void MenuPlace(int& menuX, int& menuY) const override {
        menuX = TextX(edit_.Mask().Caret());
        menuY = y() + h();
    }

    void Unselect() override {
        edit_.Edit([](TEditMask& mask) {
            mask.MoveCaret(mask.Caret());
            return true;
        });
    }

    // What became of an edit: refused, with the rules' reason.
    TEditResult Judged(bool done) const {
        return done ? TEditResult::Taken() : TEditResult::Refused(edit_.Mask().Refusal());
    }

    int Handle(int event) {
        switch (event) {
            case FL_FOCUS:
                edit_.Edit([](TEditMask& mask) {
                    mask.KeepForEscape();
                    return true;
                });
                edit_.FocusReceived();
                return 1;
            case FL_UNFOCUS:
                edit_.FocusLost();
                redraw();
                return 1;
            case FL_KEYBOARD:
                return Key();
            case FL_PUSH: {
                if (Fl::focus() != this) take_focus();
                const std::size_t at = edit_.Mask().ClickPosition(PositionAt(Fl::event_x()));
                if (Fl::event_button() == FL_MIDDLE_MOUSE) {
                    PastePrimaryAt(*this, at);
                } else if (Fl::event_button() == FL_RIGHT_MOUSE) {
                    ShowEditMenu(*this, Fl::event_x(), Fl::event_y());
                } else {
                    // A double click selects the run under the pointer, a third
                    // click the whole field.
                    const bool extend = Fl::event_state() & FL_SHIFT;
                    const int clicks = Fl::event_clicks();
                    edit_.Edit([&](TEditMask& mask) {
                        if (clicks >= 2) mask.SelectAll();
                        else if (clicks == 1) mask.SelectRunAt(at);
                        else mask.MoveCaret(at, extend);
                        return true;
                    });
                }
                return 1;
            }
            case FL_DRAG:
                if (Fl::event_state() & FL_BUTTON1) {
                    // Out of the field above or below, the selection reaches its
                    // start or its end, as in a one-line entry.
                    const TEditMask& mask = edit_.Mask();
                    const std::size_t at = Fl::event_y() < y()        ? 0
                                           : Fl::event_y() >= y() + h() ? mask.EndPosition()
                                                                        : mask.ClickPosition(PositionAt(Fl::event_x()));
                    edit_.Edit([at](TEditMask& mask) {
                        mask.MoveCaret(at, true);
                        return true;
                    });
                }
                return 1;
            case FL_RELEASE:
                if (Fl::event_button() == FL_LEFT_MOUSE) OfferPrimary(*this);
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
                DropAt(*this, PositionAt(Fl::event_x()));
                return 0;  // taken already: the toolkit only tells the source the drop is done
            default:
                return Fl_Widget::handle(event);
        }
    }

    int Key() {
        const TKeyStroke stroke = EventStroke();
        const TKeyMatch match = MatchKey(TKeyMap::Field, stroke);
        const EditCommand command = match.command;
        const bool extend = match.extend;
        switch (command) {
            case EditCommand::Nothing:
            case EditCommand::Restore:
            case EditCommand::MoveCharBefore:
            case EditCommand::MoveCharAfter:
            case EditCommand::MoveWordBefore:
            case EditCommand::MoveWordAfter:
            case EditCommand::MoveLineStart:
            case EditCommand::MoveLineEnd:
            case EditCommand::DeleteCharBefore:
            case EditCommand::DeleteCharAfter: break;
            case EditCommand::LeaveToForm: return 0;  // navigation: the form's
            default: RunEditCommand(*this, command); return 1;
        }
        bool used = true;
        const bool done = edit_.Edit([&](TEditMask& mask) {
            switch (command) {
                case EditCommand::Restore: return mask.Restore();
                case EditCommand::MoveWordBefore: mask.MoveCaret(mask.PreviousRunStart(mask.Caret()), extend); break;
                case EditCommand::MoveWordAfter: mask.MoveCaret(mask.NextRunEnd(mask.Caret()), extend); break;
                case EditCommand::MoveCharBefore:
                    mask.MoveCaret(mask.Caret() == 0 ? 0 : mask.Caret() - 1, extend);
                    break;
                case EditCommand::MoveCharAfter: mask.MoveCaret(mask.Caret() + 1, extend); break;
                case EditCommand::MoveLineStart: mask.MoveCaret(0, extend); break;
                case EditCommand::MoveLineEnd: mask.MoveCaret(mask.EndPosition(), extend); break;
                case EditCommand::DeleteCharBefore: return mask.Backspace();
                case EditCommand::DeleteCharAfter: return mask.Delete();
                default:
                    if ((stroke.modifiers & (kCtrl | kAlt | kMeta)) || Fl::event_length() == 0) {
                        used = false;  // not the field's: shortcuts, modifiers alone
                        break;
                    }
                    // A key's character, or what an input method commits at once.
                    return mask.TypeText(std::string(Fl::event_text(), static_cast<std::size_t>(Fl::event_length())));
            }
            return true;
        });
        if (!used) return 0;
        ReactTo(edit_, Judged(done));
        if ((stroke.modifiers & kShift) && edit_.Mask().HasSelection()) OfferPrimary(*this);
        return 1;
    }

    TMaskEdit& edit_;
    const int pad_;  // between the sunken border and the first position
    TFont font_;
};

}  // namespace

// ----- TMaskEdit

void TMaskEdit::SetEditMask(const std::string& mask) {
    mask_ = TEditMask(mask);
    mask_.SetNumberFormat(RegionalNumberFormat());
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
    mask_.KeepForEscape();
    Changed();
}

bool TMaskEdit::Edit(const std::function<bool(TEditMask&)>& change) {
    mask_.ForgetRefusal();  // a change refused without a word has no note
    const bool done = change(mask_);
    Changed();
    return done;
}

void TMaskEdit::TabbedInto() {
    Edit([](TEditMask& mask) {
        mask.SelectAll();
        return true;
    });
}

bool TMaskEdit::Selection(std::size_t& from, std::size_t& to) const {
    from = mask_.SelectionStart();
    to = mask_.SelectionEnd();
    return mask_.HasSelection();
}

void TMaskEdit::SetCaret(std::size_t position) {
    Edit([position](TEditMask& mask) {
        mask.MoveCaret(position);
        return true;
    });
}

void TMaskEdit::Select(std::size_t from, std::size_t to) {
    Edit([from, to](TEditMask& mask) {
        mask.MoveCaret(from);
        mask.MoveCaret(to, true);
        return true;
    });
}

TEditResult TMaskEdit::ReplaceText(std::size_t from, std::size_t to, const std::string& text, TReplace how) {
    const bool done = Edit([&](TEditMask& mask) {
        const std::size_t caret = mask.Caret(), anchor = mask.Anchor();
        mask.MoveCaret(from);
        mask.MoveCaret(to, true);
        // Nothing in place of nothing changes nothing; Delete would blank the
        // position after the caret.
        const bool taken = how == TReplace::InPlace && text.empty() ? !mask.HasSelection() || mask.Delete()
                                                                    : mask.Paste(text);
        if (taken) return true;
        mask.MoveCaret(anchor);
        mask.MoveCaret(caret, true);
        return false;
    });
    return done ? TEditResult::Taken() : TEditResult::Refused(mask_.Refusal());
}

const TTextView* TMaskEdit::View() const { return WidgetOf<MaskEditWidget>(*this); }

void TMaskEdit::ComposingChanged() {
    if (auto* widget = WidgetOf<MaskEditWidget>(*this)) widget->redraw();
}

void TMaskEdit::Changed() {
    if (auto* widget = WidgetOf<MaskEditWidget>(*this)) widget->redraw();
    TControlListener* listener = Listener();
    const std::string& now = mask_.Content();
    if (now != toldContent_) {
        // The positions keep their places: tell the span that differs.
        std::size_t first = 0;
        while (first < now.size() && first < toldContent_.size() && now[first] == toldContent_[first]) ++first;
        std::size_t last = 0;
        while (last < now.size() - first && last < toldContent_.size() - first &&
               now[now.size() - 1 - last] == toldContent_[toldContent_.size() - 1 - last]) {
            ++last;
        }
        const std::string deleted = toldContent_.substr(first, toldContent_.size() - first - last);
        const std::string inserted = now.substr(first, now.size() - first - last);
        toldContent_ = now;
        if (listener != nullptr) listener->TextReplaced(*this, first, deleted, inserted);
    }
    ReportCaretAndSelection();
}

void TMaskEdit::CreateNative() { Attach<MaskEditWidget>(*this, native_); }

}  // namespace forms
