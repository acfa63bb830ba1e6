// The accessibility module: the class library on the accessibility bus, loaded
// only when the session has a bus (see accessibility.h). Every control
// gets an ATK object of the kind a screen reader expects (frame, label, text
// entry, list with items, push button, multi-line text, alert); the objects read
// the controls' own state whenever they are asked, so they never hold a copy
// that could go stale. The AT-SPI bridge carries them to the bus, and GLib's main
// context, which the bridge needs, runs inside the toolkit's loop.
#include "forms/access_module.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <atk-bridge.h>
#include <atk/atk.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "forms/native_control.h"
#include "forms/toolkit.h"

namespace forms::access {
// Declared ahead of its definition because the instance struct below holds a pointer to it.
struct Node;
}

extern "C" {
// The instance GObject allocates for each node. The AtkObject has to stay the first member, since
// the code casts freely between the two pointer types. The node pointer is a plain back link: a
// client may keep its reference after the node has been destroyed, and then finds null here.
struct VtAccessible {
    AtkObject parent;
    forms::access::Node* node;
};
// Adds nothing to ATK's class, but the type registration needs a class size of its own.
struct VtAccessibleClass {
    AtkObjectClass parent;
};
}

namespace forms::access {

// The kind decides which static_cast the code makes on the node's control: Field to TMaskEdit,
// Memo to TMemo, List and Item to TListBox, Button to TButton. A node whose kind and control
// disagree would be read as the wrong class.
enum class Kind { Application, Frame, Label, Field, List, Item, Button, Memo, Alert, AlertText, AlertButton };

// One object on the bus, and the control or part of the error box it stands for.
struct Node {
    Kind kind = Kind::Label;
    // Owned reference, released by the destructor.
    AtkObject* atk = nullptr;
    // Not owned, and null for the root alone; the parent owns this node through its children.
    Node* parent = nullptr;
    // Owns the child nodes. Their order is the index clients see, and under a list child i stands
    // for item i.
    std::vector<std::unique_ptr<Node>> children;
    // Not owned. A list item carries its list's control, while the application, frame and alert
    // nodes have none.
    TControl* control = nullptr;
    // Set on the frame and inherited by the nodes added below it; null for the root and for
    // alerts.
    TForm* form = nullptr;
    int item = -1;  // a list item's index
    std::string text;  // an alert's message
    std::string lastText;  // the field's content as last announced
    // Starts below any real caret position, so that the first AnnounceCaret reports.
    int lastCaret = -1;
    // The back link is cleared before the reference is dropped, because the object lives on if the
    // bus or a queued click still holds it. Calls that arrive later find no node instead of freed
    // memory.
    ~Node() {
        if (atk != nullptr) {
            reinterpret_cast<VtAccessible*>(atk)->node = nullptr;
            g_object_unref(atk);
        }
    }
};

namespace {

// The module's one shared state. The root owns the whole tree, and the other Node pointers here
// only point into it, so they must be cleared when their node goes.
struct Bridge {
    // True only once the AT-SPI bridge has started; until then the notifications from the controls
    // do nothing.
    bool active = false;
    TApplication* application = nullptr;
    std::unique_ptr<Node> root;
    // Finds the node of a control that reports a change. List items and alert parts are not
    // entered, having no control of their own.
    std::map<const TControl*, Node*> nodes;
    // The control last announced as focused. It is kept while an error box is up, so that
    // AlertClosed can hand the focus back to it.
    Node* focused = nullptr;
    // Null when no box is up. While it is set, the frame does not report itself as active.
    Node* alert = nullptr;
    // What a click on the box's button runs; empty when no box is up.
    std::function<void()> closeAlert;
    // Clicks asked for on the bus, run by the loop (each holds its object).
    std::vector<AtkObject*> clicks;
    // GLib's sources as the toolkit watches them.
    std::vector<GPollFD> polls;
    std::vector<std::pair<int, gushort>> watched;  // descriptor and the conditions watched
};

// Built on first use, so it does not depend on the order in which the statics of other files are
// set up.
Bridge& State() {
    static Bridge bridge;
    return bridge;
}

// Takes an interface pointer as well as an AtkObject, since in GObject both are the address of the
// same instance. The result is null once the node is gone, and callers have to test it.
Node* NodeOf(gpointer object) { return reinterpret_cast<VtAccessible*>(object)->node; }

// ----- texts of the nodes

std::string TextOf(const Node& node) {
    if (node.kind == Kind::Field) return static_cast<TMaskEdit*>(node.control)->Mask().Content();
    if (node.kind == Kind::Memo) return static_cast<TMemo*>(node.control)->Text();
    return "";
}

// Null when the control has no native widget or the widget is no text editor, so callers test the
// result before touching the editor.
Fl_Text_Editor* EditorOf(const Node& node) {
    auto* native = node.control != nullptr ? node.control->NativeWidget() : nullptr;
    return native != nullptr ? dynamic_cast<Fl_Text_Editor*>(native->widget) : nullptr;
}

// The controls hold well-formed UTF-8 only; the counts still never look past the text.
int CharCount(const std::string& text) {
    return static_cast<int>(g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())));
}

// Every offset, length and range a client sends is checked against the text:
// a call out of bounds changes nothing and gets an empty answer.
bool InText(const std::string& text, gint offset) { return offset >= 0 && offset <= CharCount(text); }

// A range a client names, end -1 (or any negative end) meaning the end of the
// text, as the toolkits read it; false when it does not lie in the text.
bool RangeIn(const std::string& text, gint start, gint& end) {
    // The resolved end goes back to the caller, who must use that value from then on: in a text of
    // 5 characters, start 2 and end -1 become 2 and 5.
    if (end < 0) end = CharCount(text);
    return InText(text, start) && InText(text, end) && start <= end;
}

// Byte position of a character offset, clamped to the text.
std::size_t ByteAt(const std::string& text, int offset) {
    // Clients count characters and the strings count bytes. In "é1", which takes 3 bytes, offset 1
    // gives byte 2, and both -1 and 9 give byte 3, the end.
    const int count = CharCount(text);
    if (offset < 0 || offset > count) offset = count;
    return static_cast<std::size_t>(g_utf8_offset_to_pointer(text.c_str(), offset) - text.c_str());
}

// The reverse of ByteAt: in "é1" byte 2 gives character 1. A position inside a character counts
// only the whole characters before it, so byte 1 gives 0.
int CharAt(const std::string& text, int byte) {
    byte = std::clamp(byte, 0, static_cast<int>(text.size()));
    return static_cast<int>(g_utf8_strlen(text.c_str(), byte));
}

// The mask's caret serves as a character offset as it stands, while the editor's insert position
// is in bytes and has to be converted.
int CaretOf(const Node& node) {
    if (node.kind == Kind::Field) return static_cast<int>(static_cast<TMaskEdit*>(node.control)->Mask().Caret());
    if (Fl_Text_Editor* editor = EditorOf(node)) return CharAt(TextOf(node), editor->insert_position());
    return 0;
}

// For a field, start and end are written even when the answer is false, so only the return value
// tells whether there is a selection.
bool SelectionOf(const Node& node, int& start, int& end) {
    if (node.kind == Kind::Field) {
        const TEditMask& mask = static_cast<TMaskEdit*>(node.control)->Mask();
        start = static_cast<int>(mask.SelectionStart());
        end = static_cast<int>(mask.SelectionEnd());
        return mask.HasSelection();
    }
    Fl_Text_Editor* editor = EditorOf(node);
    if (editor == nullptr || editor->buffer() == nullptr) return false;
    int from = 0, to = 0;
    // FLTK gives the selection as byte positions, which are turned into character offsets below.
    if (!editor->buffer()->selection_position(&from, &to)) return false;
    const std::string text = TextOf(node);
    start = CharAt(text, from);
    end = CharAt(text, to);
    return true;
}

// ----- geometry

void Extents(const Node& node, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
    const TForm* form = node.form;
    TRect client{0, 0, 0, 0};
    if (form != nullptr) client = form->ClientBounds();
    // Starts from the whole client area, which is the answer for the frame. A node with a control
    // replaces it with the control's own rectangle, relative to the client area.
    int left = 0, top = 0, w = client.Width, h = client.Height;
    if (node.control != nullptr) {
        left = node.control->Left;
        top = node.control->Top;
        w = node.control->Width;
        h = node.control->Height;
    }
    // An item's row is worked out from the list's scroll position, below a 2 pixel inset. With the
    // list at top 40, rows 16 high and TopIndex 3, item 5 lies at 40 + 2 + 32 = 74. An item
    // scrolled out gets a place outside the visible rows: item 1 lies at 10.
    if (node.kind == Kind::Item) {
        const auto* list = static_cast<TListBox*>(node.control);
        top += 2 + (node.item - list->TopIndex()) * list->ItemHeight;
        h = list->ItemHeight;
    }
    // Only screen coordinates add the position of the client area; for any other coordinate type
    // the rectangle stays relative to it.
    const bool screen = coords == ATK_XY_SCREEN;
    *x = (screen ? client.Left : 0) + left;
    *y = (screen ? client.Top : 0) + top;
    *width = w;
    *height = h;
}

// ----- the AtkObject methods

gint GetNChildren(AtkObject* object) {
    const Node* node = NodeOf(object);
    return node != nullptr ? static_cast<gint>(node->children.size()) : 0;
}

// The caller receives a reference of its own and has to release it. The index comes from a client,
// so it is checked before the cast to an unsigned type.
AtkObject* RefChild(AtkObject* object, gint index) {
    const Node* node = NodeOf(object);
    if (node == nullptr || index < 0 || static_cast<std::size_t>(index) >= node->children.size()) return nullptr;
    return ATK_OBJECT(g_object_ref(node->children[static_cast<std::size_t>(index)]->atk));
}

// The index is searched for on each call instead of being stored, so it stays right when
// AlertClosed takes a node out of the list.
gint GetIndexInParent(AtkObject* object) {
    const Node* node = NodeOf(object);
    if (node == nullptr || node->parent == nullptr) return -1;
    const auto& siblings = node->parent->children;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == node) return static_cast<gint>(i);
    }
    return -1;
}

// Builds a new set on each call, which the caller owns.
AtkStateSet* RefStateSet(AtkObject* object) {
    AtkStateSet* states = atk_state_set_new();
    const Node* node = NodeOf(object);
    if (node == nullptr) {
        // The node is gone but a client still holds the object: defunct tells it to drop the
        // object, and no other state is added.
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    // The alert nodes exist only while the box is up, so they count as showing without a form to
    // ask.
    const bool showing = node->kind == Kind::Application || node->kind == Kind::Alert ||
                         node->kind == Kind::AlertText || node->kind == Kind::AlertButton ||
                         (node->form != nullptr && node->form->Showing());
    const auto add = [states](std::initializer_list<AtkStateType> added) {
        for (AtkStateType state : added) atk_state_set_add_state(states, state);
    };
    add({ATK_STATE_ENABLED, ATK_STATE_SENSITIVE});
    if (showing) add({ATK_STATE_VISIBLE, ATK_STATE_SHOWING});
    switch (node->kind) {
        case Kind::Frame:
            // Fl::focus() is null when no widget of this program has the keyboard focus. An open
            // box takes the active state over from the frame.
            if (State().alert == nullptr && Fl::focus() != nullptr) add({ATK_STATE_ACTIVE});
            break;
        case Kind::Field: add({ATK_STATE_EDITABLE, ATK_STATE_SINGLE_LINE}); break;
        case Kind::Memo: add({ATK_STATE_EDITABLE, ATK_STATE_MULTI_LINE}); break;
        case Kind::Item: {
            add({ATK_STATE_SELECTABLE});
            const auto* list = static_cast<TListBox*>(node->control);
            if (list->ItemIndex() == node->item) {
                add({ATK_STATE_SELECTED});
                if (list->Focused()) add({ATK_STATE_FOCUSED});
            }
            break;
        }
        case Kind::Alert: add({ATK_STATE_MODAL, ATK_STATE_ACTIVE}); break;
        // The button is created with the box and destroyed with it, so it claims the focus for its
        // whole life.
        case Kind::AlertButton: add({ATK_STATE_FOCUSABLE, ATK_STATE_FOCUSED}); break;
        default: break;
    }
    if (node->control != nullptr && node->control->CanFocus()) {
        add({ATK_STATE_FOCUSABLE});
        if (node->control->Focused() && State().alert == nullptr) add({ATK_STATE_FOCUSED});
    }
    return states;
}

// ----- AtkComponent

void ComponentExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
    *x = *y = *width = *height = 0;
    // For an object whose node is gone, the zeros set above remain the answer.
    if (const Node* node = NodeOf(component)) Extents(*node, x, y, width, height, coords);
}

// Refuses nodes without a control and controls that cannot take the focus. A list item passes the
// focus to its list, whose control it shares.
gboolean GrabFocus(AtkComponent* component) {
    const Node* node = NodeOf(component);
    if (node == nullptr || node->control == nullptr || !node->control->CanFocus()) return FALSE;
    node->control->SetFocus();
    return TRUE;
}

// GObject calls an init function like this one to fill the interface's table for a type that
// carries it. The entries must match the signatures ATK declares, as the void pointer hides the
// table's type.
void InitComponent(gpointer iface, gpointer) {
    auto* component = static_cast<AtkComponentIface*>(iface);
    component->get_extents = ComponentExtents;
    component->grab_focus = GrabFocus;
}

// ----- AtkText, for the field and the memo

gchar* GetText(AtkText* text, gint start, gint end) {
    const Node* node = NodeOf(text);
    if (node == nullptr) return g_strdup("");
    // Works on one copy of the text, so that the range check and both byte positions refer to the
    // same content.
    const std::string whole = TextOf(*node);
    if (!InText(whole, start)) return g_strdup("");
    const std::size_t from = ByteAt(whole, start);
    // An end before the start is raised to the start and gives an empty string. In "naïve", start
    // 2 and end 3 become bytes 2 and 4, which is the "ï".
    const std::size_t to = end < 0 ? whole.size() : std::max(from, ByteAt(whole, end));  // past the end: to the end
    // Always a newly allocated string, even when it is empty, because the caller frees it.
    return g_strndup(whole.c_str() + from, to - from);
}

gint GetCharacterCount(AtkText* text) {
    const Node* node = NodeOf(text);
    return node != nullptr ? CharCount(TextOf(*node)) : 0;
}

gunichar GetCharacterAtOffset(AtkText* text, gint offset) {
    const Node* node = NodeOf(text);
    if (node == nullptr) return 0;
    const std::string whole = TextOf(*node);
    // Offset equal to the count is a valid caret position but has no character behind it, so it is
    // refused here though InText would accept it.
    if (offset < 0 || offset >= CharCount(whole)) return 0;
    return g_utf8_get_char(g_utf8_offset_to_pointer(whole.c_str(), offset));
}

gint GetCaretOffset(AtkText* text) {
    const Node* node = NodeOf(text);
    return node != nullptr ? CaretOf(*node) : 0;
}

gboolean SetCaretOffset(AtkText* text, gint offset) {
    Node* node = NodeOf(text);
    if (node == nullptr || !InText(TextOf(*node), offset)) return FALSE;
    if (node->kind == Kind::Field) {
        auto* field = static_cast<TMaskEdit*>(node->control);
        field->Mask().MoveCaret(static_cast<std::size_t>(offset));
        // Each change made here to a field's mask, the caret included, is followed by Changed() on
        // the control.
        field->Changed();
    } else if (Fl_Text_Editor* editor = EditorOf(*node)) {
        editor->insert_position(static_cast<int>(ByteAt(TextOf(*node), offset)));
    }
    return TRUE;
}

// The piece of text around an offset, by granularity; sentences and paragraphs
// are lines here.
gchar* GetStringAtOffset(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
    *start = *end = 0;
    const Node* node = NodeOf(text);
    if (node == nullptr) return g_strdup("");
    const std::string whole = TextOf(*node);
    const int count = CharCount(whole);
    // An offset outside the text gets no string and the range -1 to -1, which differs from the
    // empty string and zero range of a node that is gone.
    if (!InText(whole, offset)) {
        *start = *end = -1;
        return nullptr;
    }
    // Decoded into an array so that the searches below can step backwards and forwards by
    // character index, not by byte.
    std::vector<gunichar> characters;
    for (const char* p = whole.c_str(); *p != '\0'; p = g_utf8_next_char(p)) characters.push_back(g_utf8_get_char(p));
    // The range for single characters. At the very end of the text, from and to both equal count,
    // and the result is an empty string.
    int from = offset, to = std::min(offset + 1, count);
    if (granularity == ATK_TEXT_GRANULARITY_WORD) {
        // The test answers false outside the text, which also ends the search for the word's end
        // at the last character. In "ab  cd", offset 1 goes back to 0, finds the word's end at 2
        // and takes both spaces, giving 0 to 4.
        const auto word = [&](int i) { return i >= 0 && i < count && !g_unichar_isspace(characters[i]); };
        from = offset;
        while (from > 0 && word(from - 1)) --from;
        to = offset;
        while (word(to)) ++to;
        while (to < count && !word(to)) ++to;  // a word takes the space after it
    } else if (granularity != ATK_TEXT_GRANULARITY_CHAR) {
        // A line starts after the previous newline. In "ab\ncd", offset 1 gives 0 to 3 and offset
        // 4 gives 3 to 5.
        from = offset;
        while (from > 0 && characters[from - 1] != '\n') --from;
        to = offset;
        while (to < count && characters[to] != '\n') ++to;
        // The newline belongs to the line it ends, so that consecutive lines cover the text
        // without a gap.
        if (to < count) ++to;
    }
    *start = from;
    *end = to;
    return GetText(text, from, to);
}

gint GetNSelections(AtkText* text) {
    const Node* node = NodeOf(text);
    int start = 0, end = 0;
    // There is at most one selection, so the count is 0 or 1 and the only valid selection number
    // is 0.
    return node != nullptr && SelectionOf(*node, start, end) ? 1 : 0;
}

gchar* GetSelection(AtkText* text, gint number, gint* start, gint* end) {
    *start = *end = 0;
    const Node* node = NodeOf(text);
    if (node == nullptr || number != 0 || !SelectionOf(*node, *start, *end)) return nullptr;
    return GetText(text, *start, *end);
}

gboolean SetSelection(AtkText* text, gint number, gint start, gint end) {
    Node* node = NodeOf(text);
    if (node == nullptr || number != 0) return FALSE;
    const std::string whole = TextOf(*node);
    // Both ends must lie in the text, and a negative end is not read as the end of the text here,
    // unlike in GetText and DeleteText.
    if (!InText(whole, start) || !InText(whole, end)) return FALSE;
    if (node->kind == Kind::Field) {
        auto* field = static_cast<TMaskEdit*>(node->control);
        // The first move sets where the selection begins and the second, with true, extends it, so
        // the caret finishes at the end the client named.
        field->Mask().MoveCaret(static_cast<std::size_t>(start));
        field->Mask().MoveCaret(static_cast<std::size_t>(end), true);
        field->Changed();
        return TRUE;
    }
    Fl_Text_Editor* editor = EditorOf(*node);
    if (editor == nullptr) return FALSE;
    // The buffer selects by byte, so both character offsets are converted, from the same copy of
    // the text.
    editor->buffer()->select(static_cast<int>(ByteAt(whole, start)), static_cast<int>(ByteAt(whole, end)));
    return TRUE;
}

// With a single selection, adding one means replacing the one there is.
gboolean AddSelection(AtkText* text, gint start, gint end) { return SetSelection(text, 0, start, end); }

gboolean RemoveSelection(AtkText* text, gint number) {
    Node* node = NodeOf(text);
    if (node == nullptr || number != 0) return FALSE;
    return SetCaretOffset(text, CaretOf(*node));
}

void CharacterExtents(AtkText* text, gint offset, gint* x, gint* y, gint* width, gint* height,
                      AtkCoordType coords) {
    *x = *y = *width = *height = -1;  // what ATK answers for an offset it has no character at
    const Node* node = NodeOf(text);
    if (node == nullptr || offset < 0 || offset >= CharCount(TextOf(*node))) return;
    Extents(*node, x, y, width, height, coords);
    if (node->kind == Kind::Field) {
        // An estimate that shares the field's width, less 5 pixels at each side, evenly among the
        // characters. A field 110 wide with 10 characters has cells of 10, and offset 3 starts 5 +
        // 30 = 35 from its left edge. The width has to be replaced first, because the step in x
        // uses the new value.
        const int positions = std::max(1, CharCount(TextOf(*node)));
        *width = std::max(1, (*width - 10) / positions);
        *x += 5 + offset * *width;
    }
}

void InitText(gpointer iface, gpointer) {
    auto* text = static_cast<AtkTextIface*>(iface);
    text->get_text = GetText;
    text->get_character_count = GetCharacterCount;
    text->get_character_at_offset = GetCharacterAtOffset;
    text->get_caret_offset = GetCaretOffset;
    text->set_caret_offset = SetCaretOffset;
    text->get_string_at_offset = GetStringAtOffset;
    text->get_n_selections = GetNSelections;
    text->get_selection = GetSelection;
    text->add_selection = AddSelection;
    text->remove_selection = RemoveSelection;
    text->set_selection = SetSelection;
    text->get_character_extents = CharacterExtents;
}

// ----- AtkEditableText: through the field's rules, or the memo's editor

void SetTextContents(AtkEditableText* text, const gchar* contents) {
    Node* node = NodeOf(text);
    if (node == nullptr || contents == nullptr) return;
    toolkit::Guarded([&] {
        if (node->kind == Kind::Field) {
            auto* field = static_cast<TMaskEdit*>(node->control);
            // With everything selected, the paste or delete that follows replaces the whole
            // content. Empty contents go to Delete instead of Paste.
            field->Mask().SelectAll();
            if (*contents == '\0') field->Mask().Delete();
            else if (!field->Mask().Paste(contents)) fl_beep();
            // Called after a refused paste too, since SelectAll has already changed the selection
            // by then.
            field->Changed();
        } else if (node->kind == Kind::Memo) {
            auto* memo = static_cast<TMemo*>(node->control);
            // The range is in bytes and covers the whole text. A refusal is answered with a beep,
            // as for the field.
            if (!memo->ReplaceText(0, memo->Text().size(), contents)) fl_beep();
        }
    });
}

void InsertText(AtkEditableText* text, const gchar* string, gint length, gint* position) {
    Node* node = NodeOf(text);
    if (node == nullptr || string == nullptr || position == nullptr) return;
    // The length is the client's claim about its string: never read past the string.
    const std::size_t available = std::strlen(string);
    // The length counts bytes, while the position counts characters. A claim longer than the
    // string drops the whole call: "abc" with length 5 inserts nothing.
    if (length >= 0 && static_cast<std::size_t>(length) > available) return;
    if (!InText(TextOf(*node), *position)) return;
    // A negative length means the whole string.
    const std::string inserted(string, length < 0 ? available : static_cast<std::size_t>(length));
    toolkit::Guarded([&] {
        if (node->kind == Kind::Field) {
            auto* field = static_cast<TMaskEdit*>(node->control);
            field->Mask().MoveCaret(static_cast<std::size_t>(*position));
            // The position goes back to the client as the place after the new text. For a field
            // that is wherever the mask left its caret; after a refusal the position stays as it
            // came in.
            if (field->Mask().Paste(inserted)) *position = static_cast<gint>(field->Mask().Caret());
            else fl_beep();
            field->Changed();
        } else if (node->kind == Kind::Memo) {
            // The same byte position as start and end makes the replacement a pure insertion. The
            // client's position then advances by characters: "é" inserted at 3 adds two bytes and
            // gives 4.
            const std::size_t at = ByteAt(TextOf(*node), *position);
            if (static_cast<TMemo*>(node->control)->ReplaceText(at, at, inserted)) *position += CharCount(inserted);
            else fl_beep();
        }
    });
}

void DeleteText(AtkEditableText* text, gint start, gint end) {
    Node* node = NodeOf(text);
    // RangeIn also turns a negative end into the real one, which the code below relies on. An
    // empty range stops here, before the caret is moved.
    if (node == nullptr || !RangeIn(TextOf(*node), start, end) || start == end) return;
    toolkit::Guarded([&] {
        if (node->kind == Kind::Field) {
            auto* field = static_cast<TMaskEdit*>(node->control);
            field->Mask().MoveCaret(static_cast<std::size_t>(start));
            field->Mask().MoveCaret(static_cast<std::size_t>(end), true);
            field->Mask().Delete();
            field->Changed();
        } else if (node->kind == Kind::Memo) {
            // One copy serves both conversions, so start and end are measured on the same text.
            const std::string whole = TextOf(*node);
            static_cast<TMemo*>(node->control)->ReplaceText(ByteAt(whole, start), ByteAt(whole, end), "");
        }
    });
}

void InitEditableText(gpointer iface, gpointer) {
    auto* editable = static_cast<AtkEditableTextIface*>(iface);
    editable->set_text_contents = SetTextContents;
    editable->insert_text = InsertText;
    editable->delete_text = DeleteText;
}

// ----- AtkSelection, for the lists

TListBox* ListOf(gpointer object) {
    const Node* node = NodeOf(object);
    return node != nullptr && node->kind == Kind::List ? static_cast<TListBox*>(node->control) : nullptr;
}

gboolean AddListSelection(AtkSelection* selection, gint index) {
    TListBox* list = ListOf(selection);
    if (list == nullptr || index < 0 || index >= list->Items().Count()) return FALSE;
    toolkit::Guarded([&] {
        list->SetItemIndex(index);
        // Scrolls only when the chosen item is out of sight, and then makes it the top row. With
        // TopIndex 4 and 5 visible rows, items 4 to 8 leave the list where it is, while item 9
        // becomes the new top.
        if (index < list->TopIndex() || index >= list->TopIndex() + list->VisibleItems()) list->SetTopIndex(index);
    });
    return TRUE;
}

gboolean ClearListSelection(AtkSelection*) { return FALSE; }  // a single-selection list keeps one item

AtkObject* RefListSelection(AtkSelection* selection, gint index) {
    const TListBox* list = ListOf(selection);
    const Node* node = NodeOf(selection);
    if (list == nullptr || index != 0 || list->ItemIndex() < 0) return nullptr;
    // Relies on child i standing for item i, the order in which BuildForm adds them. The caller
    // gets its own reference.
    return ATK_OBJECT(g_object_ref(node->children[static_cast<std::size_t>(list->ItemIndex())]->atk));
}

gint GetListSelectionCount(AtkSelection* selection) {
    const TListBox* list = ListOf(selection);
    return list != nullptr && list->ItemIndex() >= 0 ? 1 : 0;
}

gboolean IsChildSelected(AtkSelection* selection, gint index) {
    const TListBox* list = ListOf(selection);
    return list != nullptr && list->ItemIndex() == index ? TRUE : FALSE;
}

gboolean RemoveListSelection(AtkSelection*, gint) { return FALSE; }
// Cannot be honoured by a list that has one selected item at most.
gboolean SelectAll(AtkSelection*) { return FALSE; }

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

// ----- AtkAction, for the buttons

gboolean DoAction(AtkAction* action, gint index) {
    Node* node = NodeOf(action);
    if (node == nullptr || index != 0) return FALSE;
    // The click runs from the loop, not inside the bus call: a handler may open
    // a modal box, and the caller must get its answer first.
    State().clicks.push_back(ATK_OBJECT(g_object_ref(action)));
    // TRUE means that the click is queued; it has not run yet. The reference taken above keeps the
    // object alive until RunClicks releases it.
    return TRUE;
}

// The clicks asked for since the last wait, as a click of the mouse runs: what
// one raises reaches the application object before the loop waits again.
void RunClicks() {
    std::vector<AtkObject*> clicks;
    // Takes the queue over before running anything. A handler may run the loop again for a modal
    // box, and that inner pass must see only new clicks, such as the one that closes the box, and
    // not repeat these.
    clicks.swap(State().clicks);
    for (AtkObject* object : clicks) {
        if (const Node* node = NodeOf(object)) {  // gone with its box, if it was the box's
            if (node->kind == Kind::AlertButton) {
                if (State().closeAlert) State().closeAlert();
            } else {
                toolkit::Guarded([node] { static_cast<TButton*>(node->control)->Click(); });
            }
        }
        // Gives back the reference DoAction took, whether or not the click could still run.
        g_object_unref(object);
    }
}

// Index 0 is the one action a button has; the functions below answer null for any other index.
gint GetNActions(AtkAction*) { return 1; }
const gchar* GetActionName(AtkAction*, gint index) { return index == 0 ? "click" : nullptr; }
const gchar* GetActionDescription(AtkAction*, gint index) { return index == 0 ? "Presses the button" : nullptr; }
const gchar* GetKeybinding(AtkAction*, gint index) { return index == 0 ? "space" : nullptr; }

void InitAction(gpointer iface, gpointer) {
    auto* action = static_cast<AtkActionIface*>(iface);
    action->do_action = DoAction;
    action->get_n_actions = GetNActions;
    action->get_name = GetActionName;
    action->get_description = GetActionDescription;
    action->get_keybinding = GetKeybinding;
}

// AtkWindow has signals but no methods to fill in. The type still has to carry the interface, or
// the "create", "activate" and "destroy" signals could not be emitted on an alert.
void InitWindow(gpointer, gpointer) {}

// ----- the GObject types: one a set of interfaces

void ClassInit(gpointer klass, gpointer) {
    auto* object = static_cast<AtkObjectClass*>(klass);
    object->get_n_children = GetNChildren;
    object->ref_child = RefChild;
    object->get_index_in_parent = GetIndexInParent;
    object->ref_state_set = RefStateSet;
}

// Bits to be combined. The sum identifies the type: kComponent with kText is 3 and gives
// "VantorelAccessible3".
enum Interfaces : unsigned { kComponent = 1, kText = 2, kSelection = 4, kAction = 8, kWindow = 16 };

// In GObject the interfaces belong to the type and not to the instance, so each combination in use
// needs a type of its own. It is registered on first request and then taken from the map, because
// a type name can be registered only once.
GType TypeFor(unsigned interfaces) {
    static std::map<unsigned, GType> types;
    const auto found = types.find(interfaces);
    if (found != types.end()) return found->second;
    const std::string name = "VantorelAccessible" + std::to_string(interfaces);
    // The instance size has to be that of VtAccessible, or there would be no room for the node
    // pointer. The name is interned because the local string ends with this call.
    const GType type = g_type_register_static_simple(ATK_TYPE_OBJECT, g_intern_string(name.c_str()),
                                                     sizeof(VtAccessibleClass), ClassInit, sizeof(VtAccessible),
                                                     nullptr, GTypeFlags(0));
    // Interfaces are added right after the registration, before the first object of the type
    // causes its class to be set up.
    const auto add = [type](GType iface, GInterfaceInitFunc init) {
        const GInterfaceInfo info{init, nullptr, nullptr};
        g_type_add_interface_static(type, iface, &info);
    };
    if (interfaces & kComponent) add(ATK_TYPE_COMPONENT, InitComponent);
    if (interfaces & kText) {
        add(ATK_TYPE_TEXT, InitText);
        // Text and editable text always come together: a node with kText must have content that
        // clients may change.
        add(ATK_TYPE_EDITABLE_TEXT, InitEditableText);
    }
    if (interfaces & kSelection) add(ATK_TYPE_SELECTION, InitSelection);
    if (interfaces & kAction) add(ATK_TYPE_ACTION, InitAction);
    if (interfaces & kWindow) add(ATK_TYPE_WINDOW, InitWindow);
    types[interfaces] = type;
    return type;
}

// Creates a node with its ATK object and hangs it into the tree; without a parent it becomes the
// root and replaces any earlier one. The returned pointer is not owned and stays valid as long as
// the tree keeps the node.
Node* AddNode(Node* parent, Kind kind, AtkRole role, const std::string& name, unsigned interfaces) {
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->parent = parent;
    // Inheriting the form and the control is what ties list items to their list. BuildForm
    // overwrites the control for nodes directly under the frame.
    if (parent != nullptr) {
        node->form = parent->form;
        node->control = parent->control;
    }
    AtkObject* atk = ATK_OBJECT(g_object_new(TypeFor(interfaces), nullptr));
    // Linked before the object is initialised and named, so that the methods of this module find a
    // node from then on.
    reinterpret_cast<VtAccessible*>(atk)->node = node.get();
    atk_object_initialize(atk, nullptr);
    atk_object_set_role(atk, role);
    atk_object_set_name(atk, name.c_str());
    if (parent != nullptr) atk_object_set_parent(atk, parent->atk);
    // The node takes over the reference that g_object_new returned.
    node->atk = atk;
    Node* raw = node.get();
    if (parent != nullptr) parent->children.push_back(std::move(node));
    else State().root = std::move(node);
    return raw;
}

// The label that stands for a control: the nearest one above it, overlapping it
// sideways, inside the same bevel.
const TLabel* LabelFor(const TForm& form, const TControl& control) {
    const auto inside = [](const TControl& outer, const TControl& inner) {
        return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Left + inner.Width <= outer.Left + outer.Width &&
               inner.Top + inner.Height <= outer.Top + outer.Height;
    };
    // Looks for the smallest bevel by area that encloses the control, so that with nested bevels
    // the innermost one counts.
    const TBevel* bevel = nullptr;
    for (const auto& other : form.Controls()) {
        const auto* candidate = dynamic_cast<const TBevel*>(other.get());
        if (candidate != nullptr && inside(*candidate, control) &&
            (bevel == nullptr || candidate->Width * candidate->Height < bevel->Width * bevel->Height)) {
            bevel = candidate;
        }
    }
    const TLabel* best = nullptr;
    for (const auto& other : form.Controls()) {
        const auto* label = dynamic_cast<const TLabel*>(other.get());
        // The label's bottom edge may reach up to 4 pixels below the control's top. For a control
        // at 50, a label ending at 53 qualifies and one ending at 57 does not.
        if (label == nullptr || label->Top + label->Height > control.Top + 4) continue;
        // The two must share some width; edges that merely touch do not count.
        if (label->Left >= control.Left + control.Width || control.Left >= label->Left + label->Width) continue;
        // Applies only to a control inside a bevel. A control outside any bevel may take a label
        // from anywhere on the form.
        if (bevel != nullptr && !inside(*bevel, *label)) continue;
        // The lowest label is the nearest. Of two at the same height, the one that comes first
        // among the form's controls stays.
        if (best == nullptr || label->Top > best->Top) best = label;
    }
    return best;
}

void BuildForm(Node* application, TForm& form) {
    Node* frame = AddNode(application, Kind::Frame, ATK_ROLE_FRAME, form.Caption, kComponent | kWindow);
    // Has to be set before any child is added, because the children copy it from the frame and the
    // root has none to pass on.
    frame->form = &form;
    std::map<const TControl*, Node*> labels;
    for (const auto& control : form.Controls()) {
        TControl* c = control.get();
        Node* node = nullptr;
        // Every control's node gets the component interface, its control and an entry in the map.
        // A control that matches none of the classes below, such as a bevel, gets no node.
        const auto make = [&](Kind kind, AtkRole role, const std::string& name, unsigned interfaces) {
            node = AddNode(frame, kind, role, name, kComponent | interfaces);
            node->control = c;
            State().nodes[c] = node;
        };
        if (auto* label = dynamic_cast<TLabel*>(c)) {
            make(Kind::Label, ATK_ROLE_LABEL, label->Caption, 0);
            labels[label] = node;
        } else if (auto* button = dynamic_cast<TButton*>(c)) {
            make(Kind::Button, ATK_ROLE_PUSH_BUTTON, button->Caption, kAction);
        } else if (dynamic_cast<TMaskEdit*>(c) != nullptr) {
            make(Kind::Field, ATK_ROLE_ENTRY, "", kText);
            // Seeded with the present content, so that the first FieldChanged announces only what
            // really differs.
            node->lastText = TextOf(*node);
        } else if (auto* list = dynamic_cast<TListBox*>(c)) {
            make(Kind::List, ATK_ROLE_LIST, "", kSelection);
            for (int i = 0; i < list->Items().Count(); ++i) {
                Node* item = AddNode(node, Kind::Item, ATK_ROLE_LIST_ITEM, list->Items()[i], kComponent);
                item->item = i;
            }
        } else if (dynamic_cast<TMemo*>(c) != nullptr) {
            // The hint serves as the name unless a label is found below, whose caption then
            // replaces it.
            make(Kind::Memo, ATK_ROLE_TEXT, c->Hint, kText);
        }
    }
    // Inputs are named by the label that stands for them, and related to it both ways.
    for (const auto& [control, node] : State().nodes) {
        if (node->parent != frame || node->kind == Kind::Label || node->kind == Kind::Button) continue;
        const TLabel* label = LabelFor(form, *control);
        if (label == nullptr) continue;
        Node* labelNode = labels[label];
        atk_object_set_name(node->atk, label->Caption.c_str());
        atk_object_add_relationship(node->atk, ATK_RELATION_LABELLED_BY, labelNode->atk);
        atk_object_add_relationship(labelNode->atk, ATK_RELATION_LABEL_FOR, node->atk);
        if (!control->Hint.empty()) atk_object_set_description(node->atk, control->Hint.c_str());
    }
}

// ----- the toolkit's side of ATK: the root, and event listeners

AtkObject* GetRoot() { return State().root ? State().root->atk : nullptr; }
const gchar* GetToolkitName() { return "Vantorel forms"; }
const gchar* GetToolkitVersion() { return "1.0"; }

// GLib needs the signal as well as the hook to remove a listener, but the caller hands back only
// the hook.
std::map<guint, guint>& ListenerSignals() {
    static std::map<guint, guint> signals;  // hook id -> signal id
    return signals;
}

// "Atk:AtkObject:state-change" and "window:create" name a signal of a type.
guint AddGlobalEventListener(GSignalEmissionHook listener, const gchar* eventType) {
    gchar** parts = g_strsplit(eventType, ":", 3);
    guint hook = 0;
    const guint count = g_strv_length(parts);
    // A name in three parts gives the type in the middle and the signal last, so
    // "Atk:AtkObject:state-change" is state-change on AtkObject. In two parts, only those starting
    // with "window" are resolved, on AtkWindow. Anything else leaves the hook at 0.
    const char* typeName = count == 3 ? parts[1] : (count == 2 && std::strcmp(parts[0], "window") == 0 ? "AtkWindow" : nullptr);
    const char* signalName = count == 3 ? parts[2] : (count == 2 ? parts[1] : nullptr);
    if (typeName != nullptr && signalName != nullptr) {
        const GType type = g_type_from_name(typeName);
        if (type != 0) {
            // A class defines its signals when it is first set up, so a reference is taken to make
            // sure that has happened before the lookup.
            gpointer klass = G_TYPE_IS_INTERFACE(type) ? nullptr : g_type_class_ref(type);
            const guint signal = g_signal_lookup(signalName, type);
            if (signal != 0) {
                // The listener gets its own copy of the event name as data, freed by GLib when the
                // hook is removed.
                hook = static_cast<guint>(g_signal_add_emission_hook(signal, 0, listener, g_strdup(eventType), g_free));
                ListenerSignals()[hook] = signal;
            }
            if (klass != nullptr) g_type_class_unref(klass);
        }
    }
    g_strfreev(parts);
    return hook;
}

void RemoveGlobalEventListener(guint hook) {
    const auto found = ListenerSignals().find(hook);
    // An unknown hook, including the 0 returned for a name that was not resolved, is ignored.
    if (found == ListenerSignals().end()) return;
    g_signal_remove_emission_hook(found->second, hook);
    ListenerSignals().erase(found);
}

// ----- GLib's main context inside the toolkit's loop

void Nothing(FL_SOCKET, void*) {}
// The same for the time-out, which only has to wake the loop.
void NothingLater(void*) {}

// Before the toolkit waits: GLib's file descriptors join its watch, and GLib's
// next time-out becomes one of its time-outs. The iteration that tells them is
// finished here, dispatching whatever is ready already.
void PrepareGlib() {
    Bridge& bridge = State();
    GMainContext* context = g_main_context_default();
    // Fails when another thread owns the context; the existing watch is then left as it is.
    if (!g_main_context_acquire(context)) return;
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    gint timeout = -1;
    // Room for 8 descriptors at least, so that the first query usually suffices.
    bridge.polls.resize(std::max<std::size_t>(bridge.polls.size(), 8));
    for (;;) {
        const gint needed = g_main_context_query(context, priority, &timeout, bridge.polls.data(),
                                                 static_cast<gint>(bridge.polls.size()));
        // Compared before the resize, which would make the two sizes equal. With 8 slots and 11
        // needed, the array grows to 11 and the query runs again; with 3 needed, it shrinks to 3
        // and the loop ends.
        const bool fits = static_cast<std::size_t>(needed) <= bridge.polls.size();
        bridge.polls.resize(static_cast<std::size_t>(needed));
        if (fits) break;
    }
    // Nothing has been polled yet, so no descriptor is reported as ready and only sources that
    // need none can be dispatched now.
    for (GPollFD& poll : bridge.polls) poll.revents = 0;
    if (g_main_context_check(context, priority, bridge.polls.data(), static_cast<gint>(bridge.polls.size()))) {
        g_main_context_dispatch(context);
    }
    g_main_context_release(context);
    // A descriptor's conditions change too (writable is watched only while
    // output waits), so the watch follows both.
    std::vector<std::pair<int, gushort>> wanted;
    for (const GPollFD& poll : bridge.polls) wanted.emplace_back(poll.fd, poll.events);
    // In most passes nothing differs and the toolkit's watch is left alone. Otherwise the whole
    // old set is removed before the new one is added.
    if (wanted != bridge.watched) {
        for (const auto& [fd, unused] : bridge.watched) Fl::remove_fd(fd);
        for (const GPollFD& poll : bridge.polls) {
            int when = 0;
            if (poll.events & G_IO_IN) when |= FL_READ;
            if (poll.events & G_IO_OUT) when |= FL_WRITE;
            if (poll.events & (G_IO_PRI | G_IO_ERR | G_IO_HUP)) when |= FL_EXCEPT;
            Fl::add_fd(poll.fd, when, Nothing);
        }
        bridge.watched = wanted;
    }
    // The previous pass's time-out is dropped first, or one more would pile up with every pass.
    // GLib counts in milliseconds and FLTK in seconds, so 250 becomes 0.25; -1 means that GLib has
    // no deadline.
    Fl::remove_timeout(NothingLater);
    if (timeout >= 0) Fl::add_timeout(timeout / 1000.0, NothingLater);
}

// After it: GLib runs what became ready, a bounded number of iterations.
void DispatchGlib() {
    GMainContext* context = g_main_context_default();
    // FALSE keeps the iteration from blocking, and the loop ends as soon as nothing was
    // dispatched. The limit of 64 keeps a source that is always ready from starving the toolkit;
    // the rest waits for the next pass.
    for (int i = 0; i < 64 && g_main_context_iteration(context, FALSE); ++i) {
    }
}

// Announces a replacement as a removal followed by an insertion at the same position, with lengths
// in characters. Replacing "12" by "345" at 4 emits a removal of 2 at 4, then an insertion of 3 at
// 4. An empty side is not announced.
void EmitTextChange(Node& node, int position, const std::string& removed, const std::string& inserted) {
    if (!removed.empty()) {
        g_signal_emit_by_name(node.atk, "text-remove", position, CharCount(removed), removed.c_str());
    }
    if (!inserted.empty()) {
        g_signal_emit_by_name(node.atk, "text-insert", position, CharCount(inserted), inserted.c_str());
    }
}

void AnnounceCaret(Node& node) {
    const int caret = CaretOf(node);
    // Only a real move is announced, so callers may call this after any change.
    if (caret != node.lastCaret) {
        node.lastCaret = caret;
        g_signal_emit_by_name(node.atk, "text-caret-moved", caret);
    }
}

bool Start(TApplication& application) {
    Bridge& bridge = State();
    // A second call changes nothing and reports success.
    if (bridge.active) return true;
    // The class reference is never given back, because the functions set below live in the class
    // itself.
    auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = GetRoot;
    util->get_toolkit_name = GetToolkitName;
    util->get_toolkit_version = GetToolkitVersion;
    util->add_global_event_listener = AddGlobalEventListener;
    util->remove_global_event_listener = RemoveGlobalEventListener;
    bridge.application = &application;
    // The tree and the functions above have to be in place before the adaptor starts, since it
    // asks for the root and adds its listeners while starting.
    Node* root = AddNode(nullptr, Kind::Application, ATK_ROLE_APPLICATION, application.Title, 0);
    if (TForm* main = application.MainForm()) BuildForm(root, *main);
    bridge.active = atk_bridge_adaptor_init(nullptr, nullptr) == 0;
    if (!bridge.active) {
        // The map goes first, as it holds bare pointers into the tree that the next line destroys.
        bridge.nodes.clear();
        bridge.root.reset();
    }
    return bridge.active;
}

// A click the bus asked for while GLib was prepared runs without waiting for
// an event first: the toolkit's wait would hold it until one arrives.
void WaitForEvents() {
    PrepareGlib();
    if (State().clicks.empty()) Fl::wait();
    else Fl::check();
    // GLib handles the bus calls that ended the wait, and these may queue clicks. RunClicks
    // therefore comes last, so that such a click runs in this same pass.
    DispatchGlib();
    RunClicks();
}

// The node of a control while the bridge runs; none otherwise.
Node* NodeFor(const TControl& control) {
    Bridge& bridge = State();
    if (!bridge.active) return nullptr;
    const auto found = bridge.nodes.find(&control);
    return found == bridge.nodes.end() ? nullptr : found->second;
}

void FocusChanged(TControl& control) {
    Bridge& bridge = State();
    if (!bridge.active) return;
    Node* node = NodeFor(control);
    // The same control reported twice is announced once.
    if (node == bridge.focused) return;
    // The loss is announced before the gain, so that no two controls appear focused at once. A
    // control without a node still takes the focus away from the old one.
    if (bridge.focused != nullptr) atk_object_notify_state_change(bridge.focused->atk, ATK_STATE_FOCUSED, FALSE);
    bridge.focused = node;
    if (node == nullptr) return;
    atk_object_notify_state_change(node->atk, ATK_STATE_FOCUSED, TRUE);
    if (node->kind == Kind::List) {
        const int index = static_cast<TListBox&>(control).ItemIndex();
        // Focus on a list means focus on its current item, so the reader is pointed to that item;
        // with nothing selected there is none to name.
        if (index >= 0) g_signal_emit_by_name(node->atk, "active-descendant-changed", node->children[index]->atk);
    }
}

void SelectionChanged(TListBox& list) {
    Node* node = NodeFor(list);
    if (node == nullptr) return;
    // The previous selection is not kept, so every item announces its state and the old one is
    // cleared along with the rest.
    for (const auto& item : node->children) {
        atk_object_notify_state_change(item->atk, ATK_STATE_SELECTED, item->item == list.ItemIndex());
    }
    g_signal_emit_by_name(node->atk, "selection-changed");
    // Only for a list that has the focus, as a change elsewhere must not draw the reader away from
    // where the user is.
    if (list.ItemIndex() >= 0 && list.Focused()) {
        g_signal_emit_by_name(node->atk, "active-descendant-changed",
                              node->children[static_cast<std::size_t>(list.ItemIndex())]->atk);
    }
}

void FieldChanged(TMaskEdit& field) {
    Node* found = NodeFor(field);
    if (found == nullptr) return;
    Node& node = *found;
    const std::string now = TextOf(node);
    if (now != node.lastText) {
        // The positions keep their places: announce the span that differs.
        std::size_t first = 0;
        while (first < now.size() && first < node.lastText.size() && now[first] == node.lastText[first]) ++first;
        // The common end is counted only in what the common start left over, so the two cannot
        // overlap. From "11" to "111" the start takes 2, the end 0, and one "1" is announced as
        // inserted at 2.
        std::size_t last = 0;
        while (last < now.size() - first && last < node.lastText.size() - first &&
               now[now.size() - 1 - last] == node.lastText[node.lastText.size() - 1 - last]) {
            ++last;
        }
        EmitTextChange(node, static_cast<int>(first), node.lastText.substr(first, node.lastText.size() - first - last),
                       now.substr(first, now.size() - first - last));
        node.lastText = now;
    }
    // Outside the comparison, because a call may come from a caret move that left the text as it
    // was.
    AnnounceCaret(node);
}

// Position and inserted count bytes. The deleted text has to be passed in, since the memo already
// holds the new content when this runs.
void MemoChanged(TMemo& memo, int position, int inserted, const std::string& deleted) {
    Node* found = NodeFor(memo);
    if (found == nullptr) return;
    Node& node = *found;
    const std::string text = TextOf(node);
    const int at = CharAt(text, position);
    // Clamped because substr throws when it starts beyond the end of the string.
    const std::size_t from = static_cast<std::size_t>(std::clamp(position, 0, static_cast<int>(text.size())));
    EmitTextChange(node, at, deleted, text.substr(from, static_cast<std::size_t>(std::max(0, inserted))));
    AnnounceCaret(node);
}

void AlertShown(const std::string& caption, const std::string& text, std::function<void()> close) {
    Bridge& bridge = State();
    if (!bridge.active || bridge.root == nullptr) return;
    Node* root = bridge.root.get();
    Node* alert = AddNode(root, Kind::Alert, ATK_ROLE_ALERT, caption, kComponent | kWindow);
    atk_object_set_description(alert->atk, text.c_str());
    alert->text = text;
    AddNode(alert, Kind::AlertText, ATK_ROLE_LABEL, text, kComponent);
    Node* ok = AddNode(alert, Kind::AlertButton, ATK_ROLE_PUSH_BUTTON, "OK", kComponent | kAction);
    // Set before the signals go out, so that a client that asks for states in response already
    // sees the frame as inactive.
    bridge.alert = alert;
    bridge.closeAlert = std::move(close);
    // AddNode appends, so the alert is the root's last child.
    const auto index = static_cast<guint>(root->children.size() - 1);
    // The root announces its new child first, so that clients know the object before its window
    // events arrive.
    g_signal_emit_by_name(root->atk, "children-changed::add", index, alert->atk);
    g_signal_emit_by_name(alert->atk, "create");
    g_signal_emit_by_name(alert->atk, "activate");
    atk_object_notify_state_change(alert->atk, ATK_STATE_SHOWING, TRUE);
    atk_object_notify_state_change(ok->atk, ATK_STATE_FOCUSED, TRUE);
}

void AlertClosed() {
    Bridge& bridge = State();
    if (!bridge.active || bridge.alert == nullptr) return;
    Node* root = bridge.root.get();
    for (std::size_t i = 0; i < root->children.size(); ++i) {
        if (root->children[i].get() != bridge.alert) continue;
        // Both signals go out while the node is still in the tree, because the erase below
        // destroys it and the index would no longer be right.
        g_signal_emit_by_name(bridge.alert->atk, "destroy");
        g_signal_emit_by_name(root->atk, "children-changed::remove", static_cast<guint>(i), bridge.alert->atk);
        root->children.erase(root->children.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    // The pointer refers to a destroyed node from the erase on, so it is cleared before anything
    // else is announced.
    bridge.alert = nullptr;
    bridge.closeAlert = nullptr;
    // The focus returns to the control that had it when the box opened, or to the one that
    // FocusChanged has recorded since.
    if (bridge.focused != nullptr) atk_object_notify_state_change(bridge.focused->atk, ATK_STATE_FOCUSED, TRUE);
}

}  // namespace

}  // namespace forms::access

// C linkage gives the function a plain name by which it can be looked up once the library is
// loaded.
extern "C" const forms::access::TModule* vantorel_access_module() {
    using namespace forms::access;
    // Filled by position, so the order has to follow the members of TModule. Being static, the
    // table stays valid after the call returns.
    static const TModule module{Start,          WaitForEvents, FocusChanged, SelectionChanged,
                                FieldChanged,   MemoChanged,   AlertShown,   AlertClosed};
    return &module;
}
