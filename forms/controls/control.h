// The base of every control: components and their owner, the ordered text lists
// that list boxes and memos hold, and TControl with its place, font, focus, toolkit
// widget and the listener that hears of its changes. No toolkit type appears here.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/rules/graphics.h"

namespace forms {

class TObject {
public:
    virtual ~TObject() = default;
};

/// An event handler: the form's method bound by name from the form description.
using TNotifyEvent = std::function<void(TObject* sender)>;

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner) : owner_(owner) {}
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    std::string Name;
    TComponent* Owner() const { return owner_; }
    virtual const char* ClassName() const = 0;

private:
    TComponent* owner_;
};

/// An ordered list of texts: a list box's items, a memo's lines.
class TStrings {
public:
    virtual ~TStrings() = default;
    virtual int Count() const = 0;
    /// Throws std::out_of_range for an index outside 0..Count()-1.
    virtual std::string Get(int index) const = 0;
    virtual void Add(const std::string& text) = 0;
    virtual void Clear() = 0;
    std::string operator[](int index) const { return Get(index); }
    /// Every line followed by a line break.
    std::string Text() const;
    void Assign(const std::vector<std::string>& texts);
    /// Throws std::out_of_range unless 0 <= index < count.
    static void CheckIndex(int index, int count);
};

class TControl;
/// The toolkit widget behind a control, known only inside the class library
/// (native_control.h).
struct TNativeWidget;

/// Hears of every change of the controls' state, whichever client made it: keys,
/// the mouse, pastes, the program or a screen reader. The accessibility module is
/// one. Every control tells it from one place in its room.
class TControlListener {
public:
    /// The control received the keyboard focus.
    virtual void FocusReceived(TControl& control) = 0;
    /// A text control's text was replaced at a byte position: the bytes deleted
    /// and the bytes inserted there.
    virtual void TextReplaced(TControl& control, std::size_t position, const std::string& deleted,
                              const std::string& inserted) = 0;
    /// A text control's caret moved.
    virtual void CaretMoved(TControl& control) = 0;
    /// A list's selected item, or a text control's selected text, changed.
    virtual void SelectionChanged(TControl& control) = 0;

protected:
    ~TControlListener() = default;
};

/// What owns controls and keeps track of the focus among them: the form.
class TFocusOwner {
public:
    /// Called by a control when it receives the focus.
    virtual void NoteFocus(TControl& control) = 0;

protected:
    ~TFocusOwner() = default;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int TabOrder = -1;  ///< -1 keeps the control out of the tab order
    TFont Font;
    bool ParentFont = true;  ///< cleared when the description sets a Font property
    /// What the control is for, in words: the name a screen reader says for a
    /// control that no label stands for.
    std::string Hint;

    /// Place and size in the form's client area.
    TRect Bounds() const { return {Left, Top, Width, Height}; }
    /// Passes each figure that follows the screen's resolution to scale: place,
    /// size and font height, and whatever else a kind of control has.
    virtual void ScaleFigures(const std::function<void(int&)>& scale) {
        scale(Left);
        scale(Top);
        scale(Width);
        scale(Height);
        scale(Font.Height);
    }

    virtual bool CanFocus() const { return false; }
    bool Focused() const;
    void SetFocus();
    /// The keyboard brought the focus here (Tab or Shift+Tab).
    virtual void TabbedInto() {}
    /// Called by the widget when it receives the focus: tells the owner and the listener.
    void FocusReceived();
    /// Called by the widget when it loses the focus: what an input method was
    /// composing there is given up.
    void FocusLost();
    /// Where the caret is drawn, in the form's client coordinates, for a control
    /// that takes typed text (an input method composes there); false for others.
    virtual bool CaretPlace(TRect& /*caret*/) const { return false; }
    /// What an input method is composing here, in a control that takes typed
    /// text: UTF-8 with a caret (a byte offset) in it, shown at the control's
    /// caret and never part of its text; empty when nothing is being composed.
    virtual void SetComposing(const std::string& /*text*/, std::size_t /*caret*/) {}

    /// The one listener of every control, or none (the default).
    static void SetListener(TControlListener* listener);

    /// The toolkit widget; exists while the form is shown.
    TNativeWidget* NativeWidget() const { return native_.get(); }
    /// Builds the widget inside the form's window; called by the form.
    virtual void CreateNative() = 0;
    /// The widget is going away with its window.
    void DropNative();

protected:
    /// The listener, while there is one: a control tells it of its changes.
    static TControlListener* Listener();

    std::unique_ptr<TNativeWidget> native_;
};

}  // namespace forms
