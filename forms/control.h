// The base of every control: components and their owner, colours, fonts, the
// ordered text lists that list boxes and memos hold, and TControl with its place,
// font, focus and toolkit widget. No toolkit type appears here.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace forms {

class TObject {
public:
    virtual ~TObject() = default;
};

/// An event handler: the form's method bound by name from the form description.
using TNotifyEvent = std::function<void(TObject* sender)>;

/// System colours follow the desktop scheme; the rest are fixed.
enum class TColor {
    clBtnFace, clBtnShadow, clBtnHighlight, clBtnText, clWindow, clWindowText, clHighlight,
    clHighlightText, clGrayText,
    clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray, clSilver, clRed,
    clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite,
};

struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11;  ///< negative: character height in pixels; positive: cell height
    TColor Color = TColor::clWindowText;
    bool Bold = false;
    bool Italic = false;
    std::string Charset = "DEFAULT_CHARSET";
};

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

    virtual bool CanFocus() const { return false; }
    bool Focused() const;
    void SetFocus();
    /// The keyboard brought the focus here (Tab or Shift+Tab).
    virtual void TabbedInto() {}

    /// The toolkit widget; exists while the form is shown. Defined in native_control.h.
    struct Native;
    Native* NativeWidget() const { return native_.get(); }
    /// Builds the widget inside the form's window; called by the form.
    virtual void CreateNative() = 0;
    /// The widget is going away with its window.
    void DropNative();

protected:
    std::unique_ptr<Native> native_;
};

}  // namespace forms
