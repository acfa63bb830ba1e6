// The form: a window built from a form description. A program's form class
// derives from TForm, declares fields for its controls and handler methods, and
// names both in Bindings(); the description supplies everything else.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/controls/control.h"

namespace forms {

enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition { poDesigned, poScreenCenter };

/// Binds a component of the description to the form's field of the same name.
struct TFieldBinding {
    std::string name;
    /// Stores the component and returns true when it has the field's type.
    std::function<bool(TComponent*)> bind;
    std::string typeName;
};

/// Binds a handler name of the description to one of the form's methods.
struct THandlerBinding {
    std::string name;
    TNotifyEvent handler;
};

struct TFormBindings {
    std::vector<TFieldBinding> fields;
    std::vector<THandlerBinding> handlers;
};

class TForm : public TComponent, public TFocusOwner {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    std::string Caption;
    int Left = 0;
    int Top = 0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    TBorderStyle BorderStyle = TBorderStyle::bsSizeable;
    TPosition Position = TPosition::poDesigned;
    TColor Color = TColor::clBtnFace;
    TFont Font;
    int PixelsPerInch = 96;  ///< the resolution the description was designed at
    bool Scaled = true;  ///< scaled to the screen's resolution when created
    TNotifyEvent OnCreate;

    /// The form description this class is built from, embedded in the program.
    virtual std::string_view Description() const = 0;
    /// The form's fields and handlers, by name.
    virtual TFormBindings Bindings() = 0;

    /// Takes ownership of a control created from the description.
    TControl& Adopt(std::unique_ptr<TControl> control);
    const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }
    /// Controls that take the focus, in tab order.
    std::vector<TControl*> TabOrderList() const;
    /// Moves the focus to the next (or previous) control in tab order.
    void SelectNext(bool forward);

    void Show();
    bool Showing() const;
    /// Whether the window has drawn its first frame.
    bool Drawn() const;
    /// Where the client area is on screen now; the designed place before it is shown.
    TRect ClientBounds() const;
    /// Takes the keyboard focus back, to the control that last had it.
    void Activate();
    /// The control that has, or last had, the focus in this form.
    TControl* ActiveControl() const { return activeControl_; }
    /// Whether one of its controls has the keyboard focus now.
    bool Focused() const;
    void NoteFocus(TControl& control) override { activeControl_ = &control; }

protected:
    template <class T>
    static TFieldBinding Field(const char* name, T*& slot) {
        return {name,
                [&slot](TComponent* component) {
                    slot = dynamic_cast<T*>(component);
                    return slot != nullptr;
                },
                T(nullptr).ClassName()};
    }
    template <class F>
    THandlerBinding Handler(const char* name, void (F::*method)(TObject*)) {
        F* self = static_cast<F*>(this);
        return {name, [self, method](TObject* sender) { (self->*method)(sender); }};
    }

private:
    struct Native;
    std::vector<std::unique_ptr<TControl>> controls_;
    std::unique_ptr<Native> native_;
    TControl* activeControl_ = nullptr;
};

}  // namespace forms
