// The memo: a multi-line text area.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "forms/control.h"

namespace forms {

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
