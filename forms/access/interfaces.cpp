// The accessibility module's interfaces other than text: AtkComponent for every
// control, AtkSelection for the lists and the popup menu, AtkAction for the
// buttons and the popup menu's items, AtkWindow for the form, the error box and
// the menu.
#include <string>

#include "forms/access/loop.h"
#include "forms/access/node.h"
#include "forms/toolkit/toolkit.h"

namespace forms::access {

namespace {

// ----- AtkComponent

void ComponentExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
    *x = *y = *width = *height = 0;
    const Node* node = NodeOf(component);
    if (node == nullptr) return;
    const TRect bounds = BoundsOf(*node);
    // What is not drawn (a list's item out of view) has no place on screen.
    if (bounds.Empty() && node->control != nullptr) return;
    Place(*node, bounds, x, y, width, height, coords);
}

gboolean GrabFocus(AtkComponent* component) {
    const Node* node = NodeOf(component);
    if (node == nullptr || node->control == nullptr || !node->control->CanFocus()) return FALSE;
    node->control->SetFocus();
    return TRUE;
}

// ----- AtkSelection, for the lists and the popup menu (its highlighted item)

TListBox* ListOf(gpointer object) {
    const Node* node = NodeOf(object);
    return node != nullptr && node->kind == Kind::List ? static_cast<TListBox*>(node->control) : nullptr;
}

// The one child selected: a list's chosen item, the menu's highlighted one.
const Node* SelectedChild(gpointer object) {
    const Node* node = NodeOf(object);
    if (node != nullptr && node->kind == Kind::Menu) return popup::HighlightedItem();
    const TListBox* list = ListOf(object);
    if (list == nullptr || list->ItemIndex() < 0) return nullptr;
    return node->children[static_cast<std::size_t>(list->ItemIndex())].get();
}

gboolean AddListSelection(AtkSelection* selection, gint index) {
    TListBox* list = ListOf(selection);
    if (list == nullptr || index < 0 || index >= list->Items().Count()) return FALSE;
    toolkit::Guarded([&] { list->SelectInView(index); });
    return TRUE;
}

gboolean ClearListSelection(AtkSelection*) { return FALSE; }  // a single-selection list keeps one item

AtkObject* RefListSelection(AtkSelection* selection, gint index) {
    const Node* selected = SelectedChild(selection);
    if (selected == nullptr || index != 0) return nullptr;
    return ATK_OBJECT(g_object_ref(selected->atk));
}

gint GetListSelectionCount(AtkSelection* selection) { return SelectedChild(selection) != nullptr ? 1 : 0; }

gboolean IsChildSelected(AtkSelection* selection, gint index) {
    const Node* node = NodeOf(selection);
    const Node* selected = SelectedChild(selection);
    return selected != nullptr && index >= 0 && static_cast<std::size_t>(index) < node->children.size() &&
                   node->children[static_cast<std::size_t>(index)].get() == selected
               ? TRUE
               : FALSE;
}

gboolean RemoveListSelection(AtkSelection*, gint) { return FALSE; }
gboolean SelectAll(AtkSelection*) { return FALSE; }

// ----- AtkAction, for the buttons

gboolean DoAction(AtkAction* action, gint index) {
    Node* node = NodeOf(action);
    if (node == nullptr || index != 0) return FALSE;
    // The click runs from the loop, not inside the bus call: a handler may open
    // a modal box, and the caller must get its answer first.
    if (node->kind == Kind::AlertButton) {
        loop::RunSoon([] {
            if (State().closeAlert) State().closeAlert();
        });
    } else if (node->kind == Kind::MenuItem) {
        const TMenuEntry* entry = popup::EntryOf(*node);
        if (entry == nullptr || !entry->enabled || !State().pickMenuItem) return FALSE;
        State().pickMenuItem(node->item);  // made from the menu's own loop
    } else if (auto* button = dynamic_cast<TButton*>(node->control)) {
        loop::RunSoon([button] { button->Click(); });
    }
    return TRUE;
}

gint GetNActions(AtkAction*) { return 1; }
const gchar* GetActionName(AtkAction*, gint index) { return index == 0 ? "click" : nullptr; }

const gchar* GetActionDescription(AtkAction* action, gint index) {
    const Node* node = NodeOf(action);
    if (index != 0 || node == nullptr) return nullptr;
    return node->kind == Kind::MenuItem ? "Chooses the item" : "Presses the button";
}

// A menu item's keys as GTK's give them: the mnemonic, the item's path of
// mnemonics (none in a popup menu) and its shortcut.
const gchar* GetKeybinding(AtkAction* action, gint index) {
    const Node* node = NodeOf(action);
    if (index != 0 || node == nullptr) return nullptr;
    const TMenuEntry* entry = popup::EntryOf(*node);
    if (entry == nullptr) return "space";
    static std::string keys;
    keys = entry->mnemonic + ";;" + entry->shortcut;
    return keys.c_str();
}

}  // namespace

void InitComponent(gpointer iface, gpointer) {
    auto* component = static_cast<AtkComponentIface*>(iface);
    component->get_extents = ComponentExtents;
    component->grab_focus = GrabFocus;
}

void InitSelection(gpointer iface, gpointer) {
    auto* selection = static_cast<AtkSelectionIface*>(iface);
    selection->add_selection = AddListSelection;
    selection->clear_selection = ClearListSelection;
    selection->ref_selection = RefListSelection;
    selection->get_selection_count = GetListSelectionCount;
    selection->is_child_selected = IsChildSelected;
    selection->remove_selection = RemoveListSelection;
    selection->select_all_selection = SelectAll;
}

void InitAction(gpointer iface, gpointer) {
    auto* action = static_cast<AtkActionIface*>(iface);
    action->do_action = DoAction;
    action->get_n_actions = GetNActions;
    action->get_name = GetActionName;
    action->get_description = GetActionDescription;
    action->get_keybinding = GetKeybinding;
}

void InitWindow(gpointer, gpointer) {}

}  // namespace forms::access
