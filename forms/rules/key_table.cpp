// The key table and its lookup; see key_table.h.
#include "forms/rules/key_table.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace forms {

namespace {

constexpr unsigned kEditing = KeyMapBit(TKeyMap::Editing) | KeyMapBit(TKeyMap::Field) | KeyMapBit(TKeyMap::Memo);
constexpr unsigned kField = KeyMapBit(TKeyMap::Field);
constexpr unsigned kMemo = KeyMapBit(TKeyMap::Memo);
constexpr unsigned kList = KeyMapBit(TKeyMap::List);
constexpr unsigned kButton = KeyMapBit(TKeyMap::Button);
constexpr unsigned kErrorBox = KeyMapBit(TKeyMap::ErrorBox);
constexpr unsigned kForm = KeyMapBit(TKeyMap::Form);
// A field takes its keys with Alt or Meta held as without them.
constexpr TModifiers kFieldFree = kShift | kAlt | kMeta;

}  // namespace

const TKeyBinding kKeyTable[] = {
    // The edit commands of both text controls, each with exactly its modifiers;
    // the first key of each is the one the edit menu shows.
    {CharacterKey('z'), kCtrl, 0, kEditing, EditCommand::Undo},
    {CharacterKey('x'), kCtrl, 0, kEditing, EditCommand::Cut},
    {TKey::Delete, kShift, 0, kEditing, EditCommand::Cut},
    {CharacterKey('c'), kCtrl, 0, kEditing, EditCommand::Copy},
    {TKey::Insert, kCtrl, 0, kEditing, EditCommand::Copy},
    {CharacterKey('v'), kCtrl, 0, kEditing, EditCommand::Paste},
    {TKey::Insert, kShift, 0, kEditing, EditCommand::Paste},
    {CharacterKey('a'), kCtrl, 0, kEditing, EditCommand::SelectAll},
    {TKey::BackSpace, kCtrl, 0, kEditing, EditCommand::DeleteWordBefore},
    {TKey::Delete, kCtrl, 0, kEditing, EditCommand::DeleteWordAfter},
    {CharacterKey('u'), kCtrl, 0, kEditing, EditCommand::DeleteToLineStart},
    {TKey::Menu, 0, 0, kEditing, EditCommand::Menu},
    {FunctionKey(10), kShift, 0, kEditing, EditCommand::Menu},

    // The crystal field: one line, moved through by characters and runs of
    // digits. Up and Down, Tab and Enter are the form's.
    {TKey::Escape, 0, kAnyModifier, kField, EditCommand::Restore},
    {TKey::Left, kCtrl, kFieldFree, kField, EditCommand::MoveWordBefore},
    {TKey::Right, kCtrl, kFieldFree, kField, EditCommand::MoveWordAfter},
    {TKey::Left, 0, kFieldFree, kField, EditCommand::MoveCharBefore},
    {TKey::Right, 0, kFieldFree, kField, EditCommand::MoveCharAfter},
    {TKey::Home, 0, kAnyModifier, kField, EditCommand::MoveLineStart},
    {TKey::End, 0, kAnyModifier, kField, EditCommand::MoveLineEnd},
    {TKey::BackSpace, 0, kFieldFree, kField, EditCommand::DeleteCharBefore},
    {TKey::Delete, 0, kFieldFree, kField, EditCommand::DeleteCharAfter},
    {TKey::Tab, 0, kAnyModifier, kField, EditCommand::LeaveToForm},
    {TKey::Enter, 0, kAnyModifier, kField, EditCommand::LeaveToForm},
    {TKey::Up, 0, kAnyModifier, kField, EditCommand::LeaveToForm},
    {TKey::Down, 0, kAnyModifier, kField, EditCommand::LeaveToForm},

    // The results area's moves, Shift extending the selection each time; the
    // view moves with Ctrl+Up and Ctrl+Down and leaves the caret. Tab is the
    // form's, as in the other controls.
    {TKey::Left, 0, kShift, kMemo, EditCommand::MoveCharBefore},
    {TKey::Right, 0, kShift, kMemo, EditCommand::MoveCharAfter},
    {TKey::Left, kCtrl, kShift, kMemo, EditCommand::MoveWordBefore},
    {TKey::Right, kCtrl, kShift, kMemo, EditCommand::MoveWordAfter},
    {TKey::Home, 0, kShift, kMemo, EditCommand::MoveLineStart},
    {TKey::End, 0, kShift, kMemo, EditCommand::MoveLineEnd},
    {TKey::Up, 0, kShift, kMemo, EditCommand::MoveLineUp},
    {TKey::Down, 0, kShift, kMemo, EditCommand::MoveLineDown},
    {TKey::PageUp, 0, kShift, kMemo, EditCommand::MovePageUp},
    {TKey::PageDown, 0, kShift, kMemo, EditCommand::MovePageDown},
    {TKey::Home, kCtrl, kShift, kMemo, EditCommand::MoveToStart},
    {TKey::End, kCtrl, kShift, kMemo, EditCommand::MoveToEnd},
    {TKey::Up, kCtrl, kShift, kMemo, EditCommand::ScrollLineUp},
    {TKey::Down, kCtrl, kShift, kMemo, EditCommand::ScrollLineDown},
    {TKey::PageUp, kCtrl, kShift, kMemo, EditCommand::MoveViewTop},
    {TKey::PageDown, kCtrl, kShift, kMemo, EditCommand::MoveViewBottom},
    {TKey::Tab, 0, kShift | kAlt | kMeta, kMemo, EditCommand::LeaveToForm},

    // The list box: the selection moves, whatever modifiers are held.
    {TKey::Up, 0, kAnyModifier, kList, EditCommand::MoveLineUp},
    {TKey::Down, 0, kAnyModifier, kList, EditCommand::MoveLineDown},
    {TKey::Home, 0, kAnyModifier, kList, EditCommand::MoveToStart},
    {TKey::End, 0, kAnyModifier, kList, EditCommand::MoveToEnd},
    {TKey::PageUp, 0, kAnyModifier, kList, EditCommand::MovePageUp},
    {TKey::PageDown, 0, kAnyModifier, kList, EditCommand::MovePageDown},

    // A button: Enter clicks the focused one, as Space does (the toolkit's own key).
    {TKey::Enter, 0, 0, kButton, EditCommand::Press},

    // The form: only Tab moves the focus; the arrows and Enter stay with the controls.
    {TKey::Tab, kShift, 0, kForm, EditCommand::FocusPrevious},
    {TKey::Tab, 0, 0, kForm, EditCommand::FocusNext},

    // The error box: Ctrl+C copies the whole message, as desktop message boxes
    // do; Return, Enter and Space press its button, Escape closes it.
    {CharacterKey('c'), kCtrl, kShift | kAlt | kMeta, kErrorBox, EditCommand::Copy},
    {TKey::Insert, kCtrl, kShift | kAlt | kMeta, kErrorBox, EditCommand::Copy},
    {TKey::Escape, 0, kAnyModifier, kErrorBox, EditCommand::Close},
    {TKey::Enter, 0, kAnyModifier, kErrorBox, EditCommand::Press},
    {CharacterKey(' '), 0, kAnyModifier, kErrorBox, EditCommand::Press},
};
const int kKeyTableSize = static_cast<int>(std::size(kKeyTable));

namespace {

bool IsMove(EditCommand command) {
    return command >= EditCommand::MoveCharBefore && command <= EditCommand::MoveViewBottom;
}

bool Matches(const TKeyBinding& row, const TKeyStroke& stroke) {
    return row.key == stroke.key && (stroke.modifiers & ~row.free) == row.modifiers;
}

const TKeyBinding* FirstRowOf(EditCommand command, TKeyMap map) {
    for (const TKeyBinding& row : kKeyTable) {
        if ((row.maps & KeyMapBit(map)) != 0 && row.command == command) return &row;
    }
    return nullptr;
}

std::string KeyName(TKey key) {
    switch (key) {
        case TKey::BackSpace: return "Backspace";
        case TKey::Tab: return "Tab";
        case TKey::Enter: return "Enter";
        case TKey::Escape: return "Esc";
        case TKey::Insert: return "Insert";
        case TKey::Delete: return "Delete";
        case TKey::Home: return "Home";
        case TKey::End: return "End";
        case TKey::Left: return "Left";
        case TKey::Right: return "Right";
        case TKey::Up: return "Up";
        case TKey::Down: return "Down";
        case TKey::PageUp: return "Page Up";
        case TKey::PageDown: return "Page Down";
        case TKey::Menu: return "Menu";
        case TKey::NoKey:
        case TKey::Other: return "";
        default: break;
    }
    const auto code = static_cast<std::uint32_t>(key);
    const auto first = static_cast<std::uint32_t>(TKey::F1);
    if (code >= first && code < first + 12) return "F" + std::to_string(code - first + 1);
    if (code == ' ') return "Space";
    // The menus show the character keys of the edit commands, all printable ASCII.
    if (code > ' ' && code < 0x7F) {
        return std::string(1, static_cast<char>(code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code));
    }
    return "";
}

// The names of the modifiers held, in the desktop's order (GTK's labels):
// Shift, Ctrl, Alt, Meta.
std::string ModifierText(TModifiers modifiers, const std::array<const char*, 4>& names) {
    std::string text;
    const TModifiers order[] = {kShift, kCtrl, kAlt, kMeta};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (modifiers & order[i]) text += names[i];
    }
    return text;
}

}  // namespace

TKeyMatch MatchKey(TKeyMap map, const TKeyStroke& stroke) {
    for (const TKeyBinding& row : kKeyTable) {
        if ((row.maps & KeyMapBit(map)) == 0 || !Matches(row, stroke)) continue;
        return {row.command, IsMove(row.command) && (row.free & kShift) != 0 && (stroke.modifiers & kShift) != 0};
    }
    return {};
}

std::string ShortcutLabel(EditCommand command, TKeyMap map) {
    const TKeyBinding* row = FirstRowOf(command, map);
    if (row == nullptr) return "";
    const std::string name = KeyName(row->key);
    if (name.empty()) return "";
    return ModifierText(row->modifiers, {"Shift+", "Ctrl+", "Alt+", "Meta+"}) + name;
}

std::string ShortcutAccelerator(EditCommand command, TKeyMap map) {
    const TKeyBinding* row = FirstRowOf(command, map);
    if (row == nullptr) return "";
    const auto code = static_cast<std::uint32_t>(row->key);
    if (code <= ' ' || code >= 0x7F) return "";
    return ModifierText(row->modifiers, {"<Shift>", "<Control>", "<Alt>", "<Meta>"}) + static_cast<char>(code);
}

}  // namespace forms
