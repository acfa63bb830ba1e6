// The text controls' edit menu; see edit_menu.h.
#include "forms/edit_menu.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "forms/accessibility.h"
#include "forms/scaling.h"
#include "forms/toolkit.h"
#include "forms/x_selection.h"

namespace forms {

namespace {

// GTK's accelerator form of a shortcut ("<Control>x"), as screen readers read it.
std::string AcceleratorOf(int shortcut) {
    if (shortcut == 0) return "";
    std::string text = (shortcut & FL_CTRL) ? "<Control>" : "";
    text += static_cast<char>(shortcut & 0xFF);
    return text;
}

std::string MnemonicOf(const char* label) {
    const char* mark = std::strchr(label, '&');
    return mark != nullptr && mark[1] != '\0' ? std::string(1, static_cast<char>(std::tolower(mark[1]))) : "";
}

std::string NameOf(const char* label) {
    std::string name;
    for (const char* c = label; *c != '\0'; ++c) {
        if (*c != '&') name += *c;
    }
    return name;
}

// The open menu as a screen reader follows it. The toolkit's menu loop keeps
// its highlighted item to itself, so the menu shows it by what it draws: the
// highlight is a box drawn just before the highlighted item's label, and each
// label names its item. Both are drawn as the toolkit's flat box and normal
// label draw them.
struct OpenMenu {
    const Fl_Menu_Item* items = nullptr;
    int count = 0;
    bool highlightDrawn = false;
    int picked = -1;  // an item a screen reader chose, for the menu's loop
};

OpenMenu*& TheOpenMenu() {
    static OpenMenu* open = nullptr;
    return open;
}

constexpr Fl_Boxtype kHighlightBox = FL_FREE_BOXTYPE;
constexpr Fl_Labeltype kItemLabel = FL_FREE_LABELTYPE;

void DrawHighlight(int x, int y, int w, int h, Fl_Color color) {
    fl_rectf(x, y, w, h, color);
    if (OpenMenu* open = TheOpenMenu()) open->highlightDrawn = true;
}

void DrawItemLabel(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align) {
    fl_font(label->font, label->size);
    fl_color(static_cast<Fl_Color>(label->color));
    fl_draw(label->value, x, y, w, h, align, label->image);
    OpenMenu* open = TheOpenMenu();
    const Fl_Window* window = Fl_Window::current();
    if (open == nullptr || window == nullptr) return;
    const bool highlighted = open->highlightDrawn;
    open->highlightDrawn = false;
    for (int i = 0; i < open->count; ++i) {
        if (open->items[i].text != label->value) continue;
        // The item's row: the label is drawn a little in from either side.
        access::MenuItemDrawn(i, {x - 3, y, w + 6, h}, {window->x_root(), window->y_root(), window->w(), window->h()},
                              highlighted);
        break;
    }
}

void MeasureItemLabel(const Fl_Label* label, int& w, int& h) {
    fl_font(label->font, label->size);
    fl_measure(label->value, w, h);
}

// A key for the menu's own loop, as if typed: the toolkit reads the event's key
// from its event state, which these set (the one place that does so).
void SendToMenu(int key, const char* text) {
    Fl_Window* menu = Fl::grab();
    if (menu == nullptr) return;
    static char typed[8];
    std::snprintf(typed, sizeof typed, "%s", text);
    Fl::e_keysym = key;
    Fl::e_state = 0;
    Fl::e_text = typed;
    Fl::e_length = static_cast<int>(std::strlen(typed));
    Fl::handle_(FL_KEYBOARD, menu);
}

void HighlightFirst(void*) { SendToMenu(FL_Down, ""); }

void PickChosen(void*) {
    const OpenMenu* open = TheOpenMenu();
    if (open == nullptr || open->picked < 0) return;
    const std::string mnemonic = MnemonicOf(open->items[open->picked].text);
    if (!mnemonic.empty()) SendToMenu(static_cast<unsigned char>(mnemonic[0]), mnemonic.c_str());
}

}  // namespace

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
    static const bool hooked = [] {
        Fl::set_boxtype(kHighlightBox, DrawHighlight, 0, 0, 0, 0);
        Fl::set_labeltype(kItemLabel, DrawItemLabel, MeasureItemLabel);
        return true;
    }();
    (void)hooked;
    std::vector<access::TMenuEntry> entries;
    for (Fl_Menu_Item& item : items) {
        if (item.text == nullptr) break;
        item.labeltype(kItemLabel);
        entries.push_back({NameOf(item.text), MnemonicOf(item.text), AcceleratorOf(item.shortcut()),
                           item.active() != 0, (item.flags & FL_MENU_DIVIDER) != 0});
    }
    // The menu takes its colours and boxes from a menu button; this one draws
    // the highlight as a flat box does.
    Fl_Group* const group = Fl_Group::current();
    Fl_Group::current(nullptr);
    Fl_Menu_Button look(0, 0, 0, 0);
    Fl_Group::current(group);
    look.down_box(kHighlightBox);
    OpenMenu open{items, static_cast<int>(entries.size()), false};
    TheOpenMenu() = &open;
    // A screen reader's choice is made as the item's mnemonic would make it,
    // from the menu's own loop once the bus call has returned.
    access::MenuShown(entries, [&open](int index) {
        open.picked = index;
        Fl::add_timeout(0.0, PickChosen);
    });
    // Opened from the keyboard, the menu highlights its first item that can be
    // chosen, as the arrow down would.
    if (Fl::event() == FL_KEYBOARD || Fl::event() == FL_SHORTCUT) Fl::add_timeout(0.0, HighlightFirst);
    const Fl_Menu_Item* chosen = items->popup(x, y, nullptr, nullptr, &look);
    Fl::remove_timeout(HighlightFirst);
    Fl::remove_timeout(PickChosen);
    TheOpenMenu() = nullptr;
    access::MenuClosed();
    if (chosen == nullptr) return EditCommand::Nothing;
    static constexpr EditCommand kCommands[] = {EditCommand::Undo,  EditCommand::Cut,    EditCommand::Copy,
                                               EditCommand::Paste, EditCommand::Delete, EditCommand::SelectAll};
    return kCommands[chosen - items];
}

bool IsMenuKey(int key, int state) { return key == FL_Menu || ((state & FL_SHIFT) && key == FL_F + 10); }


}  // namespace forms
