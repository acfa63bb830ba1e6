// The accessibility module's object types: one GObject type for each set of
// interfaces, the AtkObject methods every node shares (children, place in the
// parent, states), and where a node is on screen.
#include "forms/access/node.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace forms::access {

// Built at the first call and kept until the program ends, so every caller shares one Bridge and
// may hold the reference.
Bridge& State() {
    static Bridge bridge;
    return bridge;
}

// The cast holds only for objects made through TypeFor, whose instances have room for the node
// pointer after the AtkObject. ~Node sets that pointer to null, and a client may hold a reference
// to the object longer than the node lives, so callers must check the result.
Node* NodeOf(gpointer object) { return reinterpret_cast<VtAccessible*>(object)->node; }

namespace {

gint GetNChildren(AtkObject* object) {
    const Node* node = NodeOf(object);
    return node != nullptr ? static_cast<gint>(node->children.size()) : 0;
}

// ATK's ref_child hands its caller a reference of its own, hence the g_object_ref. Any index
// outside the children, a negative one included, gives null; the sign is tested before the cast to
// an unsigned type.
AtkObject* RefChild(AtkObject* object, gint index) {
    const Node* node = NodeOf(object);
    if (node == nullptr || index < 0 || static_cast<std::size_t>(index) >= node->children.size()) return nullptr;
    return ATK_OBJECT(g_object_ref(node->children[static_cast<std::size_t>(index)]->atk));
}

// Searches the parent's children for this node, so the answer is the same index that RefChild
// takes, and it shifts when an earlier sibling goes. The root and a node already gone have no
// place and give -1.
gint GetIndexInParent(AtkObject* object) {
    const Node* node = NodeOf(object);
    if (node == nullptr || node->parent == nullptr) return -1;
    const auto& siblings = node->parent->children;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == node) return static_cast<gint>(i);
    }
    return -1;
}

// Puts together a new set at each call, which then belongs to the caller.
AtkStateSet* RefStateSet(AtkObject* object) {
    AtkStateSet* states = atk_state_set_new();
    const Node* node = NodeOf(object);
    if (node == nullptr) {
        // The object has outlived its node: defunct is the one state it can still tell, since
        // everything below reads the node.
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    // What is drawn: a form's control or list item shows only where it lies in
    // its window and its parent (a list's items out of view are not drawn).
    const bool showing = node->kind == Kind::Application || node->kind == Kind::Alert ||
                         node->kind == Kind::AlertText || node->kind == Kind::AlertButton ||
                         node->kind == Kind::MenuWindow || node->kind == Kind::Menu ||
                         node->kind == Kind::MenuItem || node->kind == Kind::MenuSeparator ||
                         node->kind == Kind::Note ||
                         (node->form != nullptr && node->form->Showing() && !BoundsOf(*node).Empty());
    const auto add = [states](std::initializer_list<AtkStateType> added) {
        for (AtkStateType state : added) atk_state_set_add_state(states, state);
    };
    // EntryOf gives null for anything but a menu item, so other nodes count as enabled; a menu
    // item whose entry is disabled goes without both states.
    const TMenuEntry* entry = popup::EntryOf(*node);
    if (entry == nullptr || entry->enabled) add({ATK_STATE_ENABLED, ATK_STATE_SENSITIVE});
    if (showing) add({ATK_STATE_VISIBLE, ATK_STATE_SHOWING});
    switch (node->kind) {
        case Kind::Frame:
            // While the error box or the popup menu is up, the main form gives up the active
            // state, which the Alert and MenuWindow cases below claim for their own windows.
            if (!OtherWindowUp() && node->form != nullptr && node->form->Focused()) add({ATK_STATE_ACTIVE});
            break;
        case Kind::MenuWindow: add({ATK_STATE_ACTIVE}); break;
        case Kind::MenuItem:
            add({ATK_STATE_SELECTABLE});
            if (entry != nullptr && entry->enabled) add({ATK_STATE_FOCUSABLE});
            if (State().highlighted == node->item) add({ATK_STATE_SELECTED, ATK_STATE_FOCUSED});
            break;
        case Kind::Field: add({ATK_STATE_EDITABLE, ATK_STATE_SINGLE_LINE}); break;
        case Kind::Memo: add({ATK_STATE_EDITABLE, ATK_STATE_MULTI_LINE}); break;
        case Kind::Item: {
            add({ATK_STATE_SELECTABLE});
            // An item's node carries the control of its list, taken over from the parent in
            // AddNode, so the cast is to the list and the item is told apart by its index.
            const auto* list = static_cast<TListBox*>(node->control);
            if (list->ItemIndex() == node->item) {
                add({ATK_STATE_SELECTED});
                if (list->Focused()) add({ATK_STATE_FOCUSED});
            }
            break;
        }
        case Kind::Alert: add({ATK_STATE_MODAL, ATK_STATE_ACTIVE}); break;
        case Kind::AlertButton: add({ATK_STATE_FOCUSABLE, ATK_STATE_FOCUSED}); break;
        default: break;
    }
    if (node->control != nullptr && node->control->CanFocus()) {
        add({ATK_STATE_FOCUSABLE});
        if (node->control->Focused() && !OtherWindowUp()) add({ATK_STATE_FOCUSED});
    }
    return states;
}

// A list item's place among all the list's items, showing or not, as ARIA
// names it: a screen reader that counts only what is showing (Orca 48) says
// "1 of 11" of the baud list all the same.
AtkAttributeSet* GetAttributes(AtkObject* object) {
    const Node* node = NodeOf(object);
    if (node == nullptr || node->kind != Kind::Item) return nullptr;
    const auto attribute = [](const char* name, int value) {
        // Struct and strings come from GLib's allocator because the caller frees the set with
        // atk_attribute_set_free, which calls g_free on each of them.
        auto* pair = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
        pair->name = g_strdup(name);
        pair->value = g_strdup(std::to_string(value).c_str());
        return pair;
    };
    AtkAttributeSet* attributes = nullptr;
    // Item indexes start at 0 and posinset at 1: the first of 11 items gives posinset 1 and
    // setsize 11.
    attributes = g_slist_append(attributes, attribute("posinset", node->item + 1));
    attributes = g_slist_append(attributes, attribute("setsize", static_cast<int>(node->parent->children.size())));
    return attributes;
}

// GObject runs this once for each type TypeFor registers, when its class is first set up. Methods
// not replaced here stay those of AtkObject.
void ClassInit(gpointer klass, gpointer) {
    auto* object = static_cast<AtkObjectClass*>(klass);
    object->get_n_children = GetNChildren;
    object->ref_child = RefChild;
    object->get_index_in_parent = GetIndexInParent;
    object->ref_state_set = RefStateSet;
    object->get_attributes = GetAttributes;
}

// Returns the type for a set of interface bits, registering it the first time. A type name can be
// registered just once in a process, so the map must answer later requests. Component and text, 1
// + 2, give "VantorelAccessible3".
GType TypeFor(unsigned interfaces) {
    static std::map<unsigned, GType> types;
    const auto found = types.find(interfaces);
    if (found != types.end()) return found->second;
    const std::string name = "VantorelAccessible" + std::to_string(interfaces);
    const GType type = g_type_register_static_simple(ATK_TYPE_OBJECT, g_intern_string(name.c_str()),
                                                     sizeof(VtAccessibleClass), ClassInit, sizeof(VtAccessible),
                                                     nullptr, GTypeFlags(0));
    // Interfaces have to be added before the type's class is first set up, so this is done right
    // after registering. GLib copies the info, so a local one is enough.
    const auto add = [type](GType iface, GInterfaceInitFunc init) {
        const GInterfaceInfo info{init, nullptr, nullptr};
        g_type_add_interface_static(type, iface, &info);
    };
    if (interfaces & kComponent) add(ATK_TYPE_COMPONENT, InitComponent);
    // One bit brings both text interfaces: a node that can be read as text can also be edited
    // through ATK.
    if (interfaces & kText) {
        add(ATK_TYPE_TEXT, InitText);
        add(ATK_TYPE_EDITABLE_TEXT, InitEditableText);
    }
    if (interfaces & kSelection) add(ATK_TYPE_SELECTION, InitSelection);
    if (interfaces & kAction) add(ATK_TYPE_ACTION, InitAction);
    if (interfaces & kWindow) add(ATK_TYPE_WINDOW, InitWindow);
    types[interfaces] = type;
    return type;
}

}  // namespace

// The parent's children, or State().root, own the new node, and the node owns one reference to its
// ATK object. The returned pointer is good until the node is erased. No children-changed signal is
// emitted here.
Node* AddNode(Node* parent, Kind kind, AtkRole role, const std::string& name, unsigned interfaces) {
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->parent = parent;
    if (parent != nullptr) {
        node->form = parent->form;
        node->control = parent->control;
    }
    AtkObject* atk = ATK_OBJECT(g_object_new(TypeFor(interfaces), nullptr));
    // Set before the calls below, which may notify listeners: until the pointer is there, the
    // object answers as defunct.
    reinterpret_cast<VtAccessible*>(atk)->node = node.get();
    atk_object_initialize(atk, nullptr);
    atk_object_set_role(atk, role);
    atk_object_set_name(atk, name.c_str());
    if (parent != nullptr) atk_object_set_parent(atk, parent->atk);
    node->atk = atk;
    // Taken before the move, which leaves the unique_ptr empty.
    Node* raw = node.get();
    if (parent != nullptr) parent->children.push_back(std::move(node));
    else State().root = std::move(node);
    return raw;
}

// Works only on direct children of the root; for any other node it returns without a signal.
// Pointers to the node held in State(), such as menuWindow or note, are not cleared here and must
// not be followed afterwards.
void RemoveTopLevel(Node* node, std::initializer_list<const char*> before, std::initializer_list<const char*> after) {
    Node* root = State().root.get();
    if (root == nullptr || node == nullptr) return;
    const auto found = std::find_if(root->children.begin(), root->children.end(),
                                    [node](const std::unique_ptr<Node>& child) { return child.get() == node; });
    if (found == root->children.end()) return;
    for (const char* signal : before) g_signal_emit_by_name(node->atk, signal);
    // Emitted while the node is still among the children, so the index is its place before the
    // removal and its ATK object is still alive.
    g_signal_emit_by_name(root->atk, "children-changed::remove", static_cast<guint>(found - root->children.begin()),
                          node->atk);
    for (const char* signal : after) g_signal_emit_by_name(node->atk, signal);
    // Destroys the node and its children. A client that still holds one of their objects finds it
    // defunct from now on.
    root->children.erase(found);
}

// Bounds are relative to the window the node is drawn in: the form's client area, the menu, the
// note or the error box. Place adds that window's origin.
TRect BoundsOf(const Node& node) {
    const Bridge& bridge = State();
    // An item without recorded bounds falls through to the whole menu window; an index of -1 does
    // too, as the cast makes it larger than any size.
    if (node.kind == Kind::MenuItem && static_cast<std::size_t>(node.item) < bridge.menuBounds.size()) {
        return bridge.menuBounds[static_cast<std::size_t>(node.item)];
    }
    if (node.kind == Kind::MenuWindow || node.kind == Kind::Menu || node.kind == Kind::MenuItem ||
        node.kind == Kind::MenuSeparator) {
        return {0, 0, bridge.menuPlace.Width, bridge.menuPlace.Height};
    }
    if (node.kind == Kind::Note) return {0, 0, bridge.notePlace.Width, bridge.notePlace.Height};
    if (node.kind == Kind::Alert || node.kind == Kind::AlertText || node.kind == Kind::AlertButton) {
        // The box function may be unset, and calling an empty std::function throws; an empty
        // rectangle stands in for it.
        const TRect box = bridge.alertPlace.box ? bridge.alertPlace.box() : TRect{0, 0, 0, 0};
        return node.kind == Kind::AlertText     ? bridge.alertPlace.message
               : node.kind == Kind::AlertButton ? bridge.alertPlace.button
                                                : TRect{0, 0, box.Width, box.Height};
    }
    const TRect client = node.form != nullptr ? node.form->ClientBounds() : TRect{0, 0, 0, 0};
    // A node with a form but no control stands for the form itself and fills its client area.
    if (node.control == nullptr) return {0, 0, client.Width, client.Height};
    // The part drawn: inside the parent, and so inside the window.
    const TRect own = node.kind == Kind::Item ? static_cast<const TListBox*>(node.control)->ItemShownBounds(node.item)
                                              : node.control->Bounds();
    // The parent's bounds are cut by its own parent in turn, up to the first parent without a
    // form. A control at top 90 and 20 high, in a parent that ends at 100, keeps a height of 10.
    // An empty result makes RefStateSet leave out visible and showing.
    return node.parent != nullptr && node.parent->form != nullptr ? Intersection(own, BoundsOf(*node.parent)) : own;
}

// Only ATK_XY_SCREEN adds the window's origin: with a client area at left 200, bounds at left 15
// give 215 on screen and 15 otherwise.
void Place(const Node& node, const TRect& bounds, gint* x, gint* y, gint* width, gint* height,
           AtkCoordType coords) {
    TRect client{0, 0, 0, 0};
    if (node.form != nullptr && coords == ATK_XY_SCREEN) client = node.form->ClientBounds();
    // The popup menu's parts are placed in its own window.
    const bool inMenu = node.kind == Kind::MenuWindow || node.kind == Kind::Menu || node.kind == Kind::MenuItem ||
                        node.kind == Kind::MenuSeparator;
    // Replaces the form's origin set above, since the menu is a window of its own; the note and
    // the error box do the same below.
    if (inMenu && coords == ATK_XY_SCREEN) client = State().menuPlace;
    if (node.kind == Kind::Note && coords == ATK_XY_SCREEN) client = State().notePlace;
    // The error box's parts are placed in its window.
    const bool inBox = node.kind == Kind::Alert || node.kind == Kind::AlertText || node.kind == Kind::AlertButton;
    if (inBox && coords == ATK_XY_SCREEN && State().alertPlace.box) client = State().alertPlace.box();
    *x = client.Left + bounds.Left;
    *y = client.Top + bounds.Top;
    *width = bounds.Width;
    *height = bounds.Height;
}

}  // namespace forms::access
