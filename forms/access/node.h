// Internal to the accessibility module: the objects it puts on the bus, one node
// for each form, control, list item and part of the error box, and what its files
// share. The objects read the controls' own state whenever they are asked, so
// they never hold a copy that could go stale.
#pragma once

#include <atk/atk.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/rules/alert_place.h"
#include "forms/rules/menu_entry.h"
#include "forms/controls/controls.h"
#include "forms/controls/form.h"

namespace forms::access {
struct Node;
}

extern "C" {
struct VtAccessible {
    AtkObject parent;
    forms::access::Node* node;
};
struct VtAccessibleClass {
    AtkObjectClass parent;
};
}

namespace forms::access {

enum class Kind {
    Application, Frame, Label, Field, List, Item, Button, Memo, Alert, AlertText, AlertButton,
    MenuWindow, Menu, MenuItem, MenuSeparator, Note,
};

/// One object on the bus, and the control or part of the error box it stands for.
struct Node {
    Kind kind = Kind::Label;
    AtkObject* atk = nullptr;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    TControl* control = nullptr;
    TForm* form = nullptr;
    int item = -1;  // a list item's index
    ~Node() {
        if (atk != nullptr) {
            reinterpret_cast<VtAccessible*>(atk)->node = nullptr;
            g_object_unref(atk);
        }
    }
};

/// The module's state while it runs.
struct Bridge {
    bool active = false;
    /// The bridge has set up its event listeners: what is emitted now is heard.
    bool listening = false;
    std::unique_ptr<Node> root;
    std::map<const TControl*, Node*> nodes;
    Node* frame = nullptr;  // the main form's
    /// What the bus was last told of the main form: active, and its focused control.
    bool frameActive = false;
    // After the error box: the activation held back, and the GLib source that
    // ends the wait.
    bool holding = false;
    guint settling = 0;
    Node* focused = nullptr;
    Node* alert = nullptr;
    TAlertPlace alertPlace;
    std::function<void()> closeAlert;
    // The popup menu while it is up: its window node, its items as the menu
    // tells them (where each was drawn last), the highlighted one, and how a
    // client chooses one.
    Node* menuWindow = nullptr;
    std::vector<TMenuEntry> menuEntries;
    std::vector<TRect> menuBounds;
    TRect menuPlace{0, 0, 0, 0};  // the menu window on screen
    int highlighted = -1;
    std::function<void(int)> pickMenuItem;
    // The note of a refused input while it is up, and where it is on screen.
    Node* note = nullptr;
    TRect notePlace{0, 0, 0, 0};
};

Bridge& State();
/// The node behind an ATK object; null once the node is gone.
Node* NodeOf(gpointer object);

/// Whether a window of the program other than the main form (the error box,
/// a popup menu) has the keyboard now.
inline bool OtherWindowUp() { return State().alert != nullptr || State().menuWindow != nullptr; }
/// Tells the bus whether the main form became active or stopped being so
/// (entry.cpp).
void NoteActivation();

// ----- the popup menu (menu.cpp)

namespace popup {
void Shown(const std::vector<TMenuEntry>& entries, std::function<void(int)> pick);
void ItemDrawn(int index, const TRect& bounds, const TRect& window, bool highlighted);
void Closed();
/// A menu item's entry; null for other nodes.
const TMenuEntry* EntryOf(const Node& node);
/// The item drawn highlighted in the menu that is up, if any.
const Node* HighlightedItem();
}  // namespace popup

// ----- the object types (objects.cpp)

/// The ATK interfaces an object implements besides AtkObject.
enum Interfaces : unsigned { kComponent = 1, kText = 2, kSelection = 4, kAction = 8, kWindow = 16 };
/// A new node with its ATK object, under parent (the root without one).
Node* AddNode(Node* parent, Kind kind, AtkRole role, const std::string& name, unsigned interfaces);
/// Takes a node of the application's (a popup's window, the note) off the bus:
/// the node's signals before are emitted, then the application's
/// children-changed::remove, then the node's signals after; the node is gone.
void RemoveTopLevel(Node* node, std::initializer_list<const char*> before, std::initializer_list<const char*> after);
/// Converts bounds in the form's client area to the coordinates ATK asks for.
void Place(const Node& node, const TRect& bounds, gint* x, gint* y, gint* width, gint* height,
           AtkCoordType coords);
/// Where the node is: its control, list item or form.
TRect BoundsOf(const Node& node);

// ----- the interfaces, set up by the type registry

void InitComponent(gpointer iface, gpointer);
void InitText(gpointer iface, gpointer);  // text.cpp
void InitEditableText(gpointer iface, gpointer);  // text.cpp
void InitSelection(gpointer iface, gpointer);
void InitAction(gpointer iface, gpointer);
void InitWindow(gpointer iface, gpointer);

// ----- text (text.cpp): the controls count bytes, ATK characters

/// The node's text control; null for other nodes.
TTextControl* TextControlOf(const Node& node);
int CharCount(const std::string& text);
/// The character offset of a byte position, clamped to the text.
int CharAt(const std::string& text, std::size_t byte);
int CaretOf(const Node& node);
/// The character offset of a byte position of a text node, kept up to date
/// change by change: neither costs more with a longer text.
int CharOffsetOf(const Node& node, std::size_t byte);
/// The byte position of a character offset of a text node, clamped to its text.
std::size_t ByteOffsetOf(const Node& node, int offset);
/// Tells the node's offsets of a change: the bytes from position, deleted
/// bytes gone and inserted bytes there instead.
void NoteTextReplaced(const Node& node, std::size_t position, std::size_t deleted, std::size_t inserted);

}  // namespace forms::access
