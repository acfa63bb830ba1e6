// The list box: items, one selected item, and the top item shown.
#pragma once

#include <memory>
#include <string>

#include "forms/controls/control.h"
#include "forms/rules/graphics.h"

namespace forms {

class TListBox : public TControl {
public:
    explicit TListBox(TComponent* owner);
    ~TListBox() override;
    const char* ClassName() const override { return "TListBox"; }
    bool CanFocus() const override { return true; }

    TStrings& Items();
    const TStrings& Items() const;
    int ItemHeight = 16;
    void ScaleFigures(const std::function<void(int&)>& scale) override {
        TControl::ScaleFigures(scale);
        scale(ItemHeight);
    }
    /// -1 when nothing is selected.
    int ItemIndex() const { return itemIndex_; }
    /// Throws std::out_of_range unless -1 <= index < Items().Count().
    void SetItemIndex(int index);
    /// The top item shown, for scrolling.
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int index);
    /// How many items fit fully, at least one.
    int VisibleItems() const;
    /// Selects an item, clamped to the list, and scrolls as little as it takes
    /// to show it; nothing in an empty list. What every client selects with.
    void SelectInView(int index);
    /// Scrolls so that top is the first item shown (clamped). A list that shows
    /// one item at a time is a choice, as a combo box is: what it shows is what
    /// it holds, so it selects the item it brings into view instead.
    void ScrollTo(int top);
    /// Scrolls by rows (the wheel's notches): from the selected item in a list
    /// that shows one item, else from the top item.
    void ScrollBy(int rows);
    /// The item that characters typed in one burst select, counted from the item
    /// selected when the burst began (origin): the first after it that starts
    /// with them all; when none does and they are one character again and again,
    /// the item that as many single presses of it would reach (each goes on to
    /// the next item starting with it). -1 when nothing matches. Letters match
    /// in either case.
    int ItemTypedAhead(int origin, const std::string& typed) const;
    /// Where an item is drawn, in the form's client coordinates (it may be
    /// scrolled out of the list's bounds).
    TRect ItemBounds(int index) const;
    /// The part of an item the list draws, in the form's client coordinates:
    /// inside its frame, beside its scroll bar; empty for an item out of view.
    TRect ItemShownBounds(int index) const;

    void CreateNative() override;
    /// Brings the widget in line with the items, the selection and the top item
    /// after any of them changed; called by the control and its item list.
    void Changed();

private:
    class ItemList;
    std::unique_ptr<ItemList> items_;
    int itemIndex_ = -1;
    int topIndex_ = 0;
};

}  // namespace forms
