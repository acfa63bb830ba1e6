// The list box: its widget (mouse, wheel, arrows and type-ahead) and the control.
#include "forms/controls/list_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/controls/key_event.h"
#include "forms/controls/native_control.h"

namespace forms {

namespace {

// The list's sunken frame, on each side; the items are drawn inside it.
int Frame() { return Fl::box_dy(FL_DOWN_BOX); }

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
            toolkit::Guarded([&] { self->Scroll(static_cast<Fl_Scrollbar*>(w)->value()); });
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

    // A selection by the mouse or the arrow keys also ends a burst of type-ahead.
    void Select(int index) {
        typedAhead_.clear();
        list_.SelectInView(index);
    }

    // Scrolling a one-item list selects, which also ends a burst of type-ahead.
    void Scroll(int top) {
        typedAhead_.clear();
        list_.ScrollTo(top);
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
                list_.FocusReceived();
                redraw();
                return 1;
            case FL_UNFOCUS:
                redraw();
                return 1;
            case FL_MOUSEWHEEL:
                if (Fl::event_dy() == 0) return 0;
                typedAhead_.clear();
                list_.ScrollBy(Fl::event_dy());  // one item a notch
                return 1;
            case FL_KEYBOARD: {
                const int current = list_.ItemIndex();
                const int page = list_.VisibleItems();
                switch (EventCommand(TKeyMap::List).command) {
                    case EditCommand::MoveLineUp: Select(current < 0 ? 0 : current - 1); return 1;
                    case EditCommand::MoveLineDown: Select(current + 1); return 1;
                    case EditCommand::MoveToStart: Select(0); return 1;
                    case EditCommand::MoveToEnd: Select(list_.Items().Count() - 1); return 1;
                    case EditCommand::MovePageUp: Select(current < 0 ? 0 : current - page); return 1;
                    case EditCommand::MovePageDown: Select(current + page); return 1;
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

    // When a key was typed, in milliseconds (differences wrap as the server's do):
    // the X server's time of the press where the key came from the server with
    // one, so that keys typed apart stay apart when a busy or slow machine reads
    // them in one go; otherwise when it is handled.
    struct TypedAt {
        bool server = false;
        std::uint32_t ms = 0;
    };
    static TypedAt KeyTime() {
        if (fl_xevent != nullptr && fl_xevent->type == KeyPress && fl_xevent->xkey.time != CurrentTime) {
            return {true, static_cast<std::uint32_t>(fl_xevent->xkey.time)};
        }
        const auto handled = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        return {false, static_cast<std::uint32_t>(handled.count())};
    }

    // Characters typed within about a second of each other form a prefix, as in
    // desktop list boxes; after a pause, a click or an arrow key a new search
    // starts from the selection.
    int TypeAhead() {
        if (Fl::event_length() != 1 || (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) return 0;
        const char typed = Fl::event_text()[0];
        if (static_cast<unsigned char>(typed) < ' ') return 0;
        const TypedAt now = KeyTime();
        if (typedAhead_.empty() || now.server != lastTyped_.server || now.ms - lastTyped_.ms > 1000) {
            typedAhead_.clear();
            origin_ = list_.ItemIndex();
        }
        lastTyped_ = now;
        typedAhead_ += typed;
        const int index = list_.ItemTypedAhead(origin_, typedAhead_);
        if (index >= 0) list_.SelectInView(index);
        return 1;  // characters no item starts with: used, nothing changes
    }

    TListBox& list_;
    Fl_Scrollbar* scrollbar_;
    std::string typedAhead_;  // this burst's characters
    int origin_ = -1;         // the selection when the burst began
    TypedAt lastTyped_;       // the burst's last character
};

}  // namespace

// ----- TListBox

class TListBox::ItemList : public TStrings {
public:
    explicit ItemList(TListBox& list) : list_(list) {}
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

TListBox::TListBox(TComponent* owner) : TControl(owner), items_(std::make_unique<ItemList>(*this)) {}
TListBox::~TListBox() = default;

int TListBox::ItemTypedAhead(int origin, const std::string& typed) const {
    const int count = items_->Count();
    if (count == 0 || typed.empty()) return -1;
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    const auto startsWith = [&](int index, const std::string& prefix) {
        const std::string item = items_->Get(index);
        if (item.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (lower(item[i]) != lower(prefix[i])) return false;
        }
        return true;
    };
    // The items after the origin, round again and ending with it.
    std::vector<int> order;
    for (int step = 1; step <= count; ++step) order.push_back((std::max(origin, -1) + step + count) % count);
    for (int index : order) {
        if (startsWith(index, typed)) return index;
    }
    if (typed.find_first_not_of(typed[0]) != std::string::npos) return -1;
    std::vector<int> walk;
    for (int index : order) {
        if (startsWith(index, typed.substr(0, 1))) walk.push_back(index);
    }
    return walk.empty() ? -1 : walk[(typed.size() - 1) % walk.size()];
}

TStrings& TListBox::Items() { return *items_; }
const TStrings& TListBox::Items() const { return *items_; }

void TListBox::SetItemIndex(int index) {
    if (index != -1) TStrings::CheckIndex(index, items_->Count());
    const bool changed = index != itemIndex_;
    itemIndex_ = index;
    Changed();
    if (changed && Listener() != nullptr) Listener()->SelectionChanged(*this);
}

int TListBox::VisibleItems() const {
    const int inner = Height - 2 * Frame();
    return std::max(1, inner / std::max(1, ItemHeight));
}

void TListBox::SelectInView(int index) {
    const int count = items_->Count();
    if (count == 0) return;
    SetItemIndex(std::clamp(index, 0, count - 1));
    if (itemIndex_ < topIndex_) SetTopIndex(itemIndex_);
    else if (itemIndex_ >= topIndex_ + VisibleItems()) SetTopIndex(itemIndex_ - VisibleItems() + 1);
}

void TListBox::ScrollTo(int top) {
    if (VisibleItems() == 1 && items_->Count() > 0) {
        SelectInView(top);
    } else {
        SetTopIndex(top);
    }
}

void TListBox::ScrollBy(int rows) {
    ScrollTo((VisibleItems() == 1 && itemIndex_ >= 0 ? itemIndex_ : topIndex_) + rows);
}

TRect TListBox::ItemBounds(int index) const {
    return {Left, Top + Frame() + (index - topIndex_) * ItemHeight, Width, ItemHeight};
}

TRect TListBox::ItemShownBounds(int index) const {
    const int bar = items_->Count() > VisibleItems() ? Fl::scrollbar_size() : 0;
    const TRect inner{Left + Frame(), Top + Frame(), Width - 2 * Frame() - bar, Height - 2 * Frame()};
    return Intersection(ItemBounds(index), inner);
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

}  // namespace forms
