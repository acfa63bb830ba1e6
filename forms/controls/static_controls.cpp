// The bevel and the label: their widgets, which only draw, and their controls.
#include "forms/controls/static_controls.h"

#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#include "forms/controls/native_control.h"

namespace forms {

namespace {

// Shows bevels and labels through widgets that draw and take no events. CreateNative attaches the
// widget, which copies the control's bounds once but keeps a reference to the control and reads
// its style, caption and font at each draw. The control must therefore outlive any drawing of its
// widget.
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
            // Each rectangle is one pixel short of the widget: at width 100 the first covers
            // columns 0 to 98 and the second 1 to 99, so the pair just fills it.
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
        // Drawn last, the bottom and right lines take the two corners they share with the left and
        // top ones.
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
        // A caption larger than the label is cut at its bounds; the push needs its pop below, or
        // later drawing would stay clipped.
        fl_push_clip(x(), y(), w(), h());
        toolkit::UseFont(label_.Font);
        fl_color(ToFl(label_.Font.Color));
        DrawText(label_.Caption, x(), y(), w(), h(), FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
        fl_pop_clip();
    }
    // Zero tells the toolkit that the event was not used here.
    int handle(int) override { return 0; }

private:
    const TLabel& label_;
};

}  // namespace

void TBevel::CreateNative() { Attach<BevelWidget>(*this, native_); }
void TLabel::CreateNative() { Attach<LabelWidget>(*this, native_); }

}  // namespace forms
