// The controls of our class library: plain classes that own their state (items,
// selection, text) and push it to a toolkit widget once the form is shown. No
// toolkit type appears here; the widgets live in controls.cpp.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/mask_rules.h"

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

    /// The toolkit widget; exists while the form is shown. Defined in controls.cpp.
    struct Native;
    Native* NativeWidget() const { return native_.get(); }
    /// Builds the widget inside the form's window; called by the form.
    virtual void CreateNative() = 0;
    /// The widget is going away with its window.
    void DropNative();

protected:
    std::unique_ptr<Native> native_;
};

enum class TBevelShape { bsBox, bsFrame };
enum class TBevelStyle { bsLowered, bsRaised };

class TBevel : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TBevel"; }
    TBevelShape Shape = TBevelShape::bsBox;
    TBevelStyle Style = TBevelStyle::bsLowered;
    void CreateNative() override;
};

class TLabel : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TLabel"; }
    std::string Caption;  ///< shown verbatim, no shortcut or symbol codes
    void CreateNative() override;
};

class TButton : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TButton"; }
    bool CanFocus() const override { return true; }
    std::string Caption;
    TNotifyEvent OnClick;
    /// Runs OnClick as a mouse or keyboard click does.
    void Click();
    void CreateNative() override;
};

class TListBox : public TControl {
public:
    explicit TListBox(TComponent* owner);
    ~TListBox() override;
    const char* ClassName() const override { return "TListBox"; }
    bool CanFocus() const override { return true; }

    TStrings& Items();
    const TStrings& Items() const;
    int ItemHeight = 16;
    /// -1 when nothing is selected.
    int ItemIndex() const { return itemIndex_; }
    /// Throws std::out_of_range unless -1 <= index < Items().Count().
    void SetItemIndex(int index);
    /// The top item shown, for scrolling.
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int index);
    /// How many items fit fully, at least one.
    int VisibleItems() const;

    void CreateNative() override;
    /// Called by the widget and the item list when what it shows changed.
    void Changed();

private:
    class Items_;
    std::unique_ptr<Items_> items_;
    int itemIndex_ = -1;
    int topIndex_ = 0;
};

class TMaskEdit : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TMaskEdit"; }
    bool CanFocus() const override { return true; }

    /// Blanks the field. Throws std::invalid_argument for an unsupported mask.
    void SetEditMask(const std::string& mask);
    const std::string& EditMask() const { return editMask_; }
    /// 0 or the number of mask positions. Throws std::invalid_argument otherwise.
    void SetMaxLength(int length);
    int MaxLength() const { return maxLength_; }
    /// The content without trailing blanks.
    std::string Text() const { return mask_.Text(); }
    void SetText(const std::string& text);

    TEditMask& Mask() { return mask_; }
    const TEditMask& Mask() const { return mask_; }
    /// Entered by the keyboard, the field selects its whole content.
    void TabbedInto() override;
    void CreateNative() override;
    /// Shows the rules' content and caret in the widget.
    void Changed();

private:
    std::string editMask_;
    int maxLength_ = 0;
    TEditMask mask_;
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TControl {
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;
    const char* ClassName() const override { return "TMemo"; }
    bool CanFocus() const override { return true; }

    TStrings& Lines();
    const TStrings& Lines() const;
    /// The whole text as it stands, line breaks included.
    std::string Text() const;
    /// Replaces the text between two byte positions as the user's edit would:
    /// false, changing nothing, when the memo cannot take it whole (its limit).
    bool ReplaceText(std::size_t from, std::size_t to, const std::string& text);
    TScrollStyle ScrollBars = TScrollStyle::ssNone;
    void CreateNative() override;

private:
    class Lines_;
    std::unique_ptr<Lines_> lines_;
};

}  // namespace forms
