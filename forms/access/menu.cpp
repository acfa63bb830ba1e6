// The accessibility module's popup menu: a window holding a menu of items, as
// GTK shows its popup menus, put on the bus while the menu is up. The menu
// tells which item it draws highlighted; the bus hears the highlighted item as
// the focus and as the menu's selection, and the main form becomes active again
// when the menu goes.
#include <string>

#include "forms/access/node.h"

namespace forms::access::popup {

namespace {

Node* ItemNode(int index) {
    const Bridge& bridge = State();
    if (bridge.menuWindow == nullptr || index < 0) return nullptr;
    for (const auto& child : bridge.menuWindow->children.front()->children) {
        if (child->kind == Kind::MenuItem && child->item == index) return child.get();
    }
    return nullptr;
}

void Highlight(int index) {
    Bridge& bridge = State();
    if (index == bridge.highlighted) return;
    Node* menu = bridge.menuWindow->children.front().get();
    if (Node* old = ItemNode(bridge.highlighted)) {
        bridge.highlighted = -1;
        atk_object_notify_state_change(old->atk, ATK_STATE_SELECTED, FALSE);
        g_signal_emit_by_name(menu->atk, "selection-changed");
    }
    bridge.highlighted = index;
    if (Node* now = ItemNode(index)) {
        atk_object_notify_state_change(now->atk, ATK_STATE_SELECTED, TRUE);
        g_signal_emit_by_name(menu->atk, "selection-changed");
        atk_object_notify_state_change(now->atk, ATK_STATE_FOCUSED, TRUE);
    }
}

}  // namespace

const TMenuEntry* EntryOf(const Node& node) {
    const Bridge& bridge = State();
    if (node.kind != Kind::MenuItem || node.item < 0 || static_cast<std::size_t>(node.item) >= bridge.menuEntries.size()) {
        return nullptr;
    }
    return &bridge.menuEntries[static_cast<std::size_t>(node.item)];
}

const Node* HighlightedItem() { return ItemNode(State().highlighted); }

void Shown(const std::vector<TMenuEntry>& entries, std::function<void(int)> pick) {
    Bridge& bridge = State();
    if (!bridge.active || bridge.root == nullptr || bridge.menuWindow != nullptr) return;
    Node* root = bridge.root.get();
    bridge.menuEntries = entries;
    bridge.menuBounds.assign(entries.size(), TRect{0, 0, 0, 0});
    bridge.highlighted = -1;
    bridge.pickMenuItem = std::move(pick);
    Node* window = AddNode(root, Kind::MenuWindow, ATK_ROLE_WINDOW, "", kComponent | kWindow);
    // A selection of one, the highlighted item, as GTK's menus are: the bus
    // hears it change as the highlight moves.
    Node* menu = AddNode(window, Kind::Menu, ATK_ROLE_MENU, "", kComponent | kSelection);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Node* item = AddNode(menu, Kind::MenuItem, ATK_ROLE_MENU_ITEM, entries[i].name, kComponent | kAction);
        item->item = static_cast<int>(i);
        if (entries[i].dividerAfter && i + 1 < entries.size()) {
            AddNode(menu, Kind::MenuSeparator, ATK_ROLE_SEPARATOR, "", kComponent);
        }
    }
    bridge.menuWindow = window;
    const auto index = static_cast<guint>(root->children.size() - 1);
    g_signal_emit_by_name(root->atk, "children-changed::add", index, window->atk);
    g_signal_emit_by_name(window->atk, "create");
    NoteActivation();  // the main form is no longer the active window
    g_signal_emit_by_name(window->atk, "activate");
    atk_object_notify_state_change(window->atk, ATK_STATE_ACTIVE, TRUE);
}

void ItemDrawn(int index, const TRect& bounds, const TRect& window, bool highlighted) {
    Bridge& bridge = State();
    if (bridge.menuWindow == nullptr || index < 0 || static_cast<std::size_t>(index) >= bridge.menuBounds.size()) return;
    bridge.menuPlace = window;
    bridge.menuBounds[static_cast<std::size_t>(index)] = bounds;
    if (highlighted) Highlight(index);
    else if (index == bridge.highlighted) Highlight(-1);
}

void Closed() {
    Bridge& bridge = State();
    if (bridge.menuWindow == nullptr) return;
    Highlight(-1);
    atk_object_notify_state_change(bridge.menuWindow->atk, ATK_STATE_SHOWING, FALSE);
    RemoveTopLevel(bridge.menuWindow, {}, {"deactivate", "destroy"});
    bridge.menuWindow = nullptr;
    bridge.menuEntries.clear();
    bridge.menuBounds.clear();
    bridge.pickMenuItem = nullptr;
    // The main form has the keyboard again: the window, then its focused control.
    NoteActivation();
}

}  // namespace forms::access::popup
