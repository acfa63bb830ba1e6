// The text controls' edit menu; see edit_menu.h.
#include "forms/controls/edit_menu.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "forms/controls/popup_listener.h"
#include "forms/rules/scaling.h"
#include "forms/controls/text_control.h"
#include "forms/toolkit/toolkit.h"
#include "forms/x11/x_selection.h"

namespace forms {

EditMenuState MenuStateOf(const TTextControl& control, bool canUndo) {
    return {canUndo, !control.CopiedText().empty(), control.HasText()};
}

void CopyToClipboard(const TTextControl& control) {
    const std::string copied = control.CopiedText();
    if (!copied.empty()) native::OfferSelection(copied, true);
}

namespace {

// The toolkit's menus leave a few pixels, whatever the size of the text, between
// an item's label and its shortcut, and underline the mnemonic by their own
// measure. The items are drawn as a label type of their own instead: the label
// before a tab, with its mnemonic ('&') underlined under its letter as measured
// in the face that draws it, and the shortcut after the tab, right-aligned a
// third of an em from the menu's edge, with an em and a half between the two.
constexpr char kShortcutSeparator = '\t';

struct ItemText {
    std::string label;      // without the '&'
    std::size_t mnemonic;   // the underlined byte, or npos
    std::string shortcut;
};

ItemText Split(const char* value) {
    ItemText text{"", std::string::npos, ""};
    std::string raw = value != nullptr ? value : "";
    const std::size_t tab = raw.find(kShortcutSeparator);
    if (tab != std::string::npos) {
        text.shortcut = raw.substr(tab + 1);
        raw.resize(tab);
    }
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '&' && i + 1 < raw.size()) {
            if (raw[i + 1] != '&') text.mnemonic = text.label.size();
            ++i;
        }
        text.label += raw[i];
    }
    return text;
}

// The open menu as a screen reader follows it. The toolkit's menu loop keeps
// its highlighted item to itself, so the menu shows it by what it draws: the
// highlight is a box drawn just before the highlighted item's label (a box type
// of the menu's own, drawn as the toolkit's flat box), and each label names its
// item.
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

void DrawHighlight(int x, int y, int w, int h, Fl_Color color) {
    fl_rectf(x, y, w, h, color);
    if (OpenMenu* open = TheOpenMenu()) open->highlightDrawn = true;
}

Fl_Boxtype HighlightBoxType() {
    static const Fl_Boxtype type = [] {
        const auto chosen = static_cast<Fl_Boxtype>(FL_FREE_BOXTYPE);
        Fl::set_boxtype(chosen, DrawHighlight, 0, 0, 0, 0);
        return chosen;
    }();
    return type;
}

// An item's label was drawn at x, y, w, h of the menu's window.
void NoteDrawn(const Fl_Label* label, int x, int y, int w, int h) {
    OpenMenu* open = TheOpenMenu();
    const Fl_Window* window = Fl_Window::current();
    if (open == nullptr || window == nullptr) return;
    const bool highlighted = open->highlightDrawn;
    open->highlightDrawn = false;
    for (int i = 0; i < open->count; ++i) {
        if (open->items[i].text != label->value) continue;
        // The item's row: the label is drawn a little in from either side.
        Popups().MenuItemDrawn(i, {x - 3, y, w + 6, h},
                               {window->x_root(), window->y_root(), window->w(), window->h()}, highlighted);
        break;
    }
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

int Gap(const Fl_Label* label) { return label->size * 3 / 2; }
int EdgeRoom(const Fl_Label* label) { return label->size / 3; }

void MeasureItem(const Fl_Label* label, int& w, int& h) {
    fl_font(label->font, label->size);
    const ItemText text = Split(label->value);
    w = static_cast<int>(fl_width(text.label.c_str())) +
        (text.shortcut.empty() ? 0
                                : Gap(label) + static_cast<int>(fl_width(text.shortcut.c_str())) + EdgeRoom(label));
    h = fl_height();
}

void DrawItem(const Fl_Label* label, int x, int y, int w, int h, Fl_Align) {
    fl_font(label->font, label->size);
    fl_color(label->color);
    const ItemText text = Split(label->value);
    const int baseline = y + (h - fl_height()) / 2 + fl_height() - fl_descent();
    fl_draw(text.label.c_str(), x, baseline);
    if (text.mnemonic != std::string::npos) {
        const int from = x + static_cast<int>(fl_width(text.label.c_str(), static_cast<int>(text.mnemonic)));
        const int to = x + static_cast<int>(fl_width(text.label.c_str(), static_cast<int>(text.mnemonic) + 1));
        const int thickness = std::max(1, label->size / 14);
        fl_rectf(from, baseline + std::max(1, fl_descent() / 3), std::max(1, to - from), thickness);
    }
    if (!text.shortcut.empty()) {
        const int width = static_cast<int>(fl_width(text.shortcut.c_str()));
        fl_draw(text.shortcut.c_str(), x + w - EdgeRoom(label) - width, baseline);
    }
    NoteDrawn(label, x, y, w, h);
}

// The letter that picks the item while the menu is open.
std::string MnemonicOf(const ItemText& text) {
    if (text.mnemonic == std::string::npos) return "";
    return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(text.label[text.mnemonic]))));
}

void PickChosen(void*) {
    const OpenMenu* open = TheOpenMenu();
    if (open == nullptr || open->picked < 0) return;
    const std::string mnemonic = MnemonicOf(Split(open->items[open->picked].text));
    if (!mnemonic.empty()) SendToMenu(static_cast<unsigned char>(mnemonic[0]), mnemonic.c_str());
}

Fl_Labeltype ItemLabelType() {
    static const Fl_Labeltype type = [] {
        const auto chosen = static_cast<Fl_Labeltype>(FL_FREE_LABELTYPE);
        Fl::set_labeltype(chosen, DrawItem, MeasureItem);
        return chosen;
    }();
    return type;
}

std::string ItemValue(const char* label, EditCommand command) {
    const std::string shortcut = ShortcutLabel(command);
    return std::string(label) + (!shortcut.empty() ? kShortcutSeparator + shortcut : "");
}

// FLTK 1.3.8 and 1.3.11 run the menu in a loop that handles every event already
// read from the server before it looks whether an item was chosen: the keys
// typed after the one that chose, when a busy or slow machine reads them with
// it, go to the closed menu and are lost. While the menu is open, the events
// after the first key or button of a read wait for the loop's next turn; those
// still waiting when it closes go back to the front of the queue, in their
// order, for the window that has the keyboard.
class OneInputATurn {
public:
    OneInputATurn() {
        Fl::add_system_handler(Hold, this);
        Fl::add_check(NextTurn, this);
    }
    ~OneInputATurn() {
        Fl::remove_check(NextTurn, this);
        Fl::remove_system_handler(Hold);
        PutBack();
    }
    OneInputATurn(const OneInputATurn&) = delete;
    OneInputATurn& operator=(const OneInputATurn&) = delete;

private:
    static int Hold(void* raw, void* data) {
        auto& self = *static_cast<OneInputATurn*>(data);
        const XEvent& event = *static_cast<const XEvent*>(raw);
        if (self.inputSeen_) {
            self.held_.push_back(event);
            return 1;
        }
        self.inputSeen_ = event.type == KeyPress || event.type == KeyRelease || event.type == ButtonPress ||
                          event.type == ButtonRelease;
        return 0;
    }
    // Called before each wait of the menu's loop.
    static void NextTurn(void* data) {
        auto& self = *static_cast<OneInputATurn*>(data);
        self.PutBack();
        self.inputSeen_ = false;
    }
    void PutBack() {
        for (auto event = held_.rbegin(); event != held_.rend(); ++event) XPutBackEvent(fl_display, &*event);
        held_.clear();
    }
    std::vector<XEvent> held_;
    bool inputSeen_ = false;
};

}  // namespace

EditCommand PopUpEditMenu(const EditMenuState& state, int x, int y) {
    // Not the toolkit's Fl::clipboard_contains: it waits for the owner without a
    // limit and throws away the events that come meanwhile, keys among them.
    const bool canPaste = native::MayOfferText(true);
    struct Entry {
        const char* label;  // '&' before the key that picks the item while the menu is open
        EditCommand command;
        bool enabled;
        bool dividerAfter;
    };
    const Entry entries[] = {
        {"&Undo", EditCommand::Undo, state.canUndo, true},
        {"Cu&t", EditCommand::Cut, state.canCopy, false},
        {"&Copy", EditCommand::Copy, state.canCopy, false},
        {"&Paste", EditCommand::Paste, canPaste, false},
        {"&Delete", EditCommand::Delete, state.canCopy, true},
        {"Select &All", EditCommand::SelectAll, state.hasText, false},
    };
    constexpr std::size_t kCount = std::size(entries);
    std::string values[kCount];
    Fl_Menu_Item items[kCount + 1] = {};
    const TFont menuFont{"MS Sans Serif", Scaled(-13), TColor::clWindowText, false, false};
    int tallest = 0;
    for (std::size_t i = 0; i < kCount; ++i) {
        values[i] = ItemValue(entries[i].label, entries[i].command);
        Fl_Menu_Item& item = items[i];
        item.text = values[i].c_str();
        item.flags = (entries[i].enabled ? 0 : FL_MENU_INACTIVE) | (entries[i].dividerAfter ? FL_MENU_DIVIDER : 0);
        item.labeltype(ItemLabelType());
        item.labelfont(static_cast<Fl_Font>(toolkit::FontFace(menuFont)));
        item.labelsize(toolkit::FontSize(menuFont));
        int h = 0;
        item.measure(&h, nullptr);
        tallest = std::max(tallest, h);
    }
    // The toolkit drops a menu that would leave the bottom of the screen so that
    // it ends one item below the point, and measures the screen where the mouse
    // is: the menu goes above the point here, wherever the point is, so that it
    // is whole on the screen that holds the point (the toolkit keeps it within
    // the screen's left and right edges itself).
    constexpr int kLeading = 4;  // the toolkit's room between items
    const int frame = Fl::box_dy(FL_UP_BOX);
    const int height = (tallest + kLeading) * static_cast<int>(kCount) - kLeading + 2 * frame + 3;
    // The point is in the coordinates of the window the event came to, as the
    // toolkit's popup takes it.
    const int originX = Fl::event_x_root() - Fl::event_x(), originY = Fl::event_y_root() - Fl::event_y();
    int screenX = 0, screenY = 0, screenW = 0, screenH = 0;
    Fl::screen_work_area(screenX, screenY, screenW, screenH, originX + x, originY + y);
    int rootY = std::clamp(originY + y, screenY, screenY + screenH);
    if (rootY + height > screenY + screenH) rootY = std::max(screenY, rootY - height);
    // The bus hears the items, and the highlight as the menu draws it.
    std::vector<access::TMenuEntry> shown;
    for (std::size_t i = 0; i < kCount; ++i) {
        const ItemText text = Split(items[i].text);
        shown.push_back({text.label, MnemonicOf(text), ShortcutAccelerator(entries[i].command),
                         entries[i].enabled, entries[i].dividerAfter});
    }
    // The menu takes its colours and boxes from a menu button; this one draws
    // the highlight as the toolkit's flat box does.
    Fl_Group* const group = Fl_Group::current();
    Fl_Group::current(nullptr);
    Fl_Menu_Button look(0, 0, 0, 0);
    Fl_Group::current(group);
    look.down_box(HighlightBoxType());
    OpenMenu open{items, static_cast<int>(kCount), false, -1};
    TheOpenMenu() = &open;
    // A screen reader's choice is made as the item's mnemonic would make it,
    // from the menu's own loop once the bus call has returned.
    Popups().MenuShown(shown, [&open](int index) {
        open.picked = index;
        Fl::add_timeout(0.0, PickChosen);
    });
    // Opened from the keyboard, the menu highlights its first item that can be
    // chosen, as the arrow down would.
    if (Fl::event() == FL_KEYBOARD || Fl::event() == FL_SHORTCUT) Fl::add_timeout(0.0, HighlightFirst);
    const Fl_Menu_Item* chosen = nullptr;
    {
        const OneInputATurn turns;
        chosen = items->popup(x, rootY - originY, nullptr, nullptr, &look);
    }
    Fl::remove_timeout(HighlightFirst);
    Fl::remove_timeout(PickChosen);
    TheOpenMenu() = nullptr;
    Popups().MenuClosed();
    if (chosen == nullptr) return EditCommand::Nothing;
    return entries[chosen - items].command;
}

}  // namespace forms
