// The accessibility module's entry: it builds the tree of nodes for the main
// form, hands ATK its root and event listeners, joins the bus through the AT-SPI
// bridge once the bus has answered, and turns what the controls and the error
// box tell it into the events screen readers follow.
#include <atk-bridge.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "forms/access/bus.h"
#include "forms/access/loop.h"
#include "forms/access/module.h"
#include "forms/access/node.h"
#include "forms/controls/labelling.h"
#include "forms/toolkit/loop.h"

namespace forms::access {

namespace {

void BuildForm(Node* application, TForm& form) {
    Node* frame = AddNode(application, Kind::Frame, ATK_ROLE_FRAME, form.Caption, kComponent | kWindow);
    frame->form = &form;
    State().frame = frame;
    std::map<const TControl*, Node*> labels;
    for (const auto& control : form.Controls()) {
        TControl* c = control.get();
        Node* node = nullptr;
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
        } else if (auto* list = dynamic_cast<TListBox*>(c)) {
            make(Kind::List, ATK_ROLE_LIST, "", kSelection);
            for (int i = 0; i < list->Items().Count(); ++i) {
                Node* item = AddNode(node, Kind::Item, ATK_ROLE_LIST_ITEM, list->Items()[i], kComponent);
                item->item = i;
            }
        } else if (dynamic_cast<TMemo*>(c) != nullptr) {
            make(Kind::Memo, ATK_ROLE_TEXT, c->Hint, kText);
        }
    }
    // Inputs are named by the label that stands for them, and related to it both ways.
    for (const auto& [control, node] : State().nodes) {
        if (node->parent != frame || node->kind == Kind::Label || node->kind == Kind::Button) continue;
        const TLabel* label = LabelFor(form.Controls(), *control);
        if (label == nullptr) continue;
        Node* labelNode = labels[label];
        atk_object_set_name(node->atk, label->Caption.c_str());
        atk_object_add_relationship(node->atk, ATK_RELATION_LABELLED_BY, labelNode->atk);
        atk_object_add_relationship(labelNode->atk, ATK_RELATION_LABEL_FOR, node->atk);
        if (!control->Hint.empty()) atk_object_set_description(node->atk, control->Hint.c_str());
    }
}

// ----- the main form's activation and focus

// The focus as a screen reader follows it: the control, and in a list the item.
void AnnounceFocus(Node& node) {
    atk_object_notify_state_change(node.atk, ATK_STATE_FOCUSED, TRUE);
    if (node.kind != Kind::List) return;
    const int index = static_cast<TListBox*>(node.control)->ItemIndex();
    if (index >= 0) {
        g_signal_emit_by_name(node.atk, "active-descendant-changed", node.children[static_cast<std::size_t>(index)]->atk);
    }
}

// When the error box closes, both the program and a window manager give the
// window the keyboard back, and the window manager may take it once more in
// between (openbox does): the window is told active once that has settled, and
// from then on as its focus events come.
constexpr guint kSettleAfterBoxMs = 150;

gboolean Settled(gpointer) {
    Bridge& bridge = State();
    bridge.holding = false;
    bridge.settling = 0;
    NoteActivation();
    return G_SOURCE_REMOVE;
}

}  // namespace

// After the events of each turn of the loop, and after each focus event:
// whether the main form became active or stopped being so (its window got or
// lost the keyboard, or the error box or the popup menu came or went). A screen
// reader hears the window first and then the control that has the focus, as
// with any window that is activated.
void NoteActivation() {
    Bridge& bridge = State();
    if (!bridge.listening || bridge.frame == nullptr) return;
    if ((!OtherWindowUp() && bridge.frame->form->Focused()) == bridge.frameActive) return;
    // The toolkit's focus changed: the focus events say whether the window has
    // the keyboard, not the toolkit, which gives its focus back before the
    // server moves the keyboard.
    const bool active = !OtherWindowUp() && events::KeyboardInFocusedWindow();
    if (active == bridge.frameActive || (active && bridge.holding)) return;
    bridge.frameActive = active;
    g_signal_emit_by_name(bridge.frame->atk, active ? "activate" : "deactivate");
    atk_object_notify_state_change(bridge.frame->atk, ATK_STATE_ACTIVE, active);
    if (bridge.focused == nullptr) return;
    if (active) AnnounceFocus(*bridge.focused);
    else atk_object_notify_state_change(bridge.focused->atk, ATK_STATE_FOCUSED, FALSE);
}

namespace {

// ----- the toolkit's side of ATK: the root, and event listeners

AtkObject* GetRoot() { return State().root ? State().root->atk : nullptr; }
const gchar* GetToolkitName() { return "Vantorel forms"; }
const gchar* GetToolkitVersion() { return "1.0"; }

std::map<guint, guint>& ListenerSignals() {
    static std::map<guint, guint> signals;  // hook id -> signal id
    return signals;
}

// The bridge sets up its listeners in one go, some time after it joined the
// bus (once the registry has answered): events emitted before are lost. So the
// window and its focus, which came before, are told once it has done so.
gboolean StartListening(gpointer) {
    State().listening = true;
    NoteActivation();
    return G_SOURCE_REMOVE;
}

// "Atk:AtkObject:state-change" and "window:create" name a signal of a type.
guint AddGlobalEventListener(GSignalEmissionHook listener, const gchar* eventType) {
    static bool heard = false;
    if (!heard) {
        heard = true;
        g_idle_add(StartListening, nullptr);
    }
    gchar** parts = g_strsplit(eventType, ":", 3);
    guint hook = 0;
    const guint count = g_strv_length(parts);
    const char* typeName = count == 3 ? parts[1] : (count == 2 && std::strcmp(parts[0], "window") == 0 ? "AtkWindow" : nullptr);
    const char* signalName = count == 3 ? parts[2] : (count == 2 ? parts[1] : nullptr);
    if (typeName != nullptr && signalName != nullptr) {
        const GType type = g_type_from_name(typeName);
        if (type != 0) {
            gpointer klass = G_TYPE_IS_INTERFACE(type) ? nullptr : g_type_class_ref(type);
            const guint signal = g_signal_lookup(signalName, type);
            if (signal != 0) {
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
    if (found == ListenerSignals().end()) return;
    g_signal_remove_emission_hook(found->second, hook);
    ListenerSignals().erase(found);
}

// ----- what the controls tell the bus

void EmitTextChange(Node& node, int position, const std::string& removed, const std::string& inserted) {
    if (!removed.empty()) {
        g_signal_emit_by_name(node.atk, "text-remove", position, CharCount(removed), removed.c_str());
    }
    if (!inserted.empty()) {
        g_signal_emit_by_name(node.atk, "text-insert", position, CharCount(inserted), inserted.c_str());
    }
}

// The node of a control while the bridge runs; none otherwise.
Node* NodeFor(const TControl& control) {
    Bridge& bridge = State();
    if (!bridge.active) return nullptr;
    const auto found = bridge.nodes.find(&control);
    return found == bridge.nodes.end() ? nullptr : found->second;
}

class Listener final : public TControlListener {
public:
    void FocusReceived(TControl& control) override {
        Bridge& bridge = State();
        Node* node = NodeFor(control);
        if (node == bridge.focused) return;
        // In a form that is not active the focus is told with its activation.
        const bool told = bridge.frameActive;
        if (bridge.focused != nullptr && told) atk_object_notify_state_change(bridge.focused->atk, ATK_STATE_FOCUSED, FALSE);
        bridge.focused = node;
        if (node != nullptr && told) AnnounceFocus(*node);
    }

    void TextReplaced(TControl& control, std::size_t position, const std::string& deleted,
                      const std::string& inserted) override {
        Node* node = NodeFor(control);
        const TTextControl* text = node != nullptr ? TextControlOf(*node) : nullptr;
        if (text == nullptr) return;
        // The text before the change point is the same before and after it.
        NoteTextReplaced(*node, position, deleted.size(), inserted.size());
        EmitTextChange(*node, CharOffsetOf(*node, position), deleted, inserted);
    }

    void CaretMoved(TControl& control) override {
        if (Node* node = NodeFor(control)) g_signal_emit_by_name(node->atk, "text-caret-moved", CaretOf(*node));
    }

    void SelectionChanged(TControl& control) override {
        Node* node = NodeFor(control);
        if (node == nullptr) return;
        if (TextControlOf(*node) != nullptr) {
            g_signal_emit_by_name(node->atk, "text-selection-changed");
            return;
        }
        auto* list = dynamic_cast<TListBox*>(&control);
        if (list == nullptr) return;
        for (const auto& item : node->children) {
            atk_object_notify_state_change(item->atk, ATK_STATE_SELECTED, item->item == list->ItemIndex());
        }
        g_signal_emit_by_name(node->atk, "selection-changed");
        if (list->ItemIndex() >= 0 && list->Focused()) {
            g_signal_emit_by_name(node->atk, "active-descendant-changed",
                                  node->children[static_cast<std::size_t>(list->ItemIndex())]->atk);
        }
    }
};

Listener& TheListener() {
    static Listener listener;
    return listener;
}

// The main loop's wait, and what a wait may have changed.
void WaitForEvents() {
    loop::WaitForEvents();
    NoteActivation();
}

// How long the bus may take to answer (the session bus may start the
// accessibility bus on demand meanwhile). The window is served all the while.
constexpr std::chrono::seconds kBusAnswerLimit{5};

// Once the bus has answered: the bridge joins it, at the address that answered.
// The bridge is never started on a bus that did not answer: its own failure
// path loses what it had set up (two strings, which the leak checker reports
// through GLib's allocator alone, so that no suppression can name the bridge).
void JoinBus(const std::string& title, const bus::Probe& probe) {
    Bridge& bridge = State();
    if (probe.Address().empty()) {
        std::fprintf(stderr, "%s: no accessibility for screen readers: %s\n", title.c_str(), probe.Failure().c_str());
        bridge.nodes.clear();
        bridge.root.reset();
        return;
    }
    setenv("AT_SPI_BUS_ADDRESS", probe.Address().c_str(), 1);
    bridge.active = atk_bridge_adaptor_init(nullptr, nullptr) == 0;
    if (!bridge.active) {
        std::fprintf(stderr, "%s: no accessibility for screen readers: the bridge could not join the bus\n",
                     title.c_str());
        bridge.nodes.clear();
        bridge.root.reset();
        return;
    }
    TControl::SetListener(&TheListener());
    // The control that has the focus got it before the module was there.
    for (const auto& [control, node] : bridge.nodes) {
        if (control->Focused()) bridge.focused = node;
    }
    events::Intercept(NoteActivation);
    loop::ServeGlib();
}

bool Start(const std::string& title, TForm* mainForm) {
    Bridge& bridge = State();
    if (bridge.active || bridge.root != nullptr) return true;
    auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = GetRoot;
    util->get_toolkit_name = GetToolkitName;
    util->get_toolkit_version = GetToolkitVersion;
    util->add_global_event_listener = AddGlobalEventListener;
    util->remove_global_event_listener = RemoveGlobalEventListener;
    util->add_key_event_listener = events::AddKeyListener;
    util->remove_key_event_listener = events::RemoveKeyListener;
    Node* root = AddNode(nullptr, Kind::Application, ATK_ROLE_APPLICATION, title, 0);
    if (mainForm != nullptr) BuildForm(root, *mainForm);
    // From now on every wait of the program serves GLib too, and runs what the
    // bus asked for.
    static const toolkit::TLoopHook hook{WaitForEvents, loop::WaitForInput};
    toolkit::HookLoop(&hook);
    // The window runs on while the bus is asked whether it answers.
    auto probe = std::make_shared<bus::Probe>();
    toolkit::WaitInBackground(
        toolkit::Clock::now() + kBusAnswerLimit, [probe] { return probe->Descriptor(); },
        [probe] { return probe->Step(); },
        [probe, title](bool answered) {
            if (!answered) probe->GiveUp(kBusAnswerLimit);
            JoinBus(title, *probe);
        });
    return true;
}

void AlertShown(const std::string& caption, const std::string& text, const TAlertPlace& place,
                std::function<void()> close) {
    Bridge& bridge = State();
    if (!bridge.active || bridge.root == nullptr) return;
    Node* root = bridge.root.get();
    // The message is the alert's label, and only that: as its description too
    // it would be read twice.
    Node* alert = AddNode(root, Kind::Alert, ATK_ROLE_ALERT, caption, kComponent | kWindow);
    AddNode(alert, Kind::AlertText, ATK_ROLE_LABEL, text, kComponent);
    Node* ok = AddNode(alert, Kind::AlertButton, ATK_ROLE_PUSH_BUTTON, "OK", kComponent | kAction);
    bridge.alert = alert;
    bridge.alertPlace = place;
    bridge.closeAlert = std::move(close);
    NoteActivation();  // the main form is no longer the active window
    const auto index = static_cast<guint>(root->children.size() - 1);
    g_signal_emit_by_name(root->atk, "children-changed::add", index, alert->atk);
    g_signal_emit_by_name(alert->atk, "create");
    g_signal_emit_by_name(alert->atk, "activate");
    atk_object_notify_state_change(alert->atk, ATK_STATE_SHOWING, TRUE);
    atk_object_notify_state_change(ok->atk, ATK_STATE_FOCUSED, TRUE);
}

void AlertClosed() {
    Bridge& bridge = State();
    if (!bridge.active || bridge.alert == nullptr) return;
    RemoveTopLevel(bridge.alert, {"destroy"}, {});
    bridge.alert = nullptr;
    bridge.alertPlace = {};
    bridge.closeAlert = nullptr;
    // Active again once its window has the keyboard back for good.
    bridge.holding = true;
    if (bridge.settling == 0) bridge.settling = g_timeout_add(kSettleAfterBoxMs, Settled, nullptr);
}

void NoteClosed() {
    Bridge& bridge = State();
    if (bridge.note == nullptr) return;
    atk_object_notify_state_change(bridge.note->atk, ATK_STATE_SHOWING, FALSE);
    RemoveTopLevel(bridge.note, {}, {"destroy"});
    bridge.note = nullptr;
}

// A notification, as desktop notifications and GTK's popups of that role are:
// a screen reader says it as it shows, once, and leaves the focus where it is.
void NoteShown(const std::string& text, const TRect& place) {
    Bridge& bridge = State();
    if (!bridge.active || bridge.root == nullptr) return;
    NoteClosed();
    Node* root = bridge.root.get();
    bridge.note = AddNode(root, Kind::Note, ATK_ROLE_NOTIFICATION, text, kComponent);
    bridge.notePlace = place;
    const auto index = static_cast<guint>(root->children.size() - 1);
    g_signal_emit_by_name(root->atk, "children-changed::add", index, bridge.note->atk);
    atk_object_notify_state_change(bridge.note->atk, ATK_STATE_SHOWING, TRUE);
}

// The popups as the program tells them, on the bus.
class PopupsOnBus final : public TPopupListener {
public:
    void AlertShown(const std::string& caption, const std::string& text, const TAlertPlace& place,
                    std::function<void()> close) override {
        access::AlertShown(caption, text, place, std::move(close));
    }
    void AlertClosed() override { access::AlertClosed(); }
    void MenuShown(const std::vector<TMenuEntry>& entries, std::function<void(int)> pick) override {
        popup::Shown(entries, std::move(pick));
    }
    void MenuItemDrawn(int index, const TRect& bounds, const TRect& window, bool highlighted) override {
        popup::ItemDrawn(index, bounds, window, highlighted);
    }
    void MenuClosed() override { popup::Closed(); }
    void NoteShown(const std::string& text, const TRect& place) override { access::NoteShown(text, place); }
    void NoteClosed() override { access::NoteClosed(); }
};

}  // namespace

}  // namespace forms::access

extern "C" const forms::access::TModule* vantorel_access_module() {
    using namespace forms::access;
    static PopupsOnBus popups;
    static const TModule module{Start, &popups};
    return &module;
}
