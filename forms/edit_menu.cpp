// The text controls' edit menu; see edit_menu.h.
#include "forms/edit_menu.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>

#include "forms/scaling.h"
#include "forms/toolkit.h"
#include "forms/x_selection.h"

namespace forms {

EditCommand PopUpEditMenu(const EditMenuState& state, int x, int y) {
    // Not the toolkit's Fl::clipboard_contains: it waits for the owner without a
    // limit and throws away the events that come meanwhile, keys among them.
    const bool canPaste = native::MayOfferText(true);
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
    const TFont menuFont{"MS Sans Serif", Scaled(-13), TColor::clWindowText, false, false};
    for (Fl_Menu_Item& item : items) {
        if (item.text == nullptr) break;
        item.labelfont(static_cast<Fl_Font>(toolkit::FontFace(menuFont)));
        item.labelsize(toolkit::FontSize(menuFont));
    }
    const Fl_Menu_Item* chosen = items->popup(x, y);
    if (chosen == nullptr) return EditCommand::Nothing;
    static constexpr EditCommand kCommands[] = {EditCommand::Undo,  EditCommand::Cut,    EditCommand::Copy,
                                               EditCommand::Paste, EditCommand::Delete, EditCommand::SelectAll};
    return kCommands[chosen - items];
}

bool IsMenuKey(int key, int state) { return key == FL_Menu || ((state & FL_SHIFT) && key == FL_F + 10); }


}  // namespace forms
