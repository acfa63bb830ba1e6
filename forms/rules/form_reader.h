// Reads a textual form description ("object Form1: TForm1 ... end") into a tree of
// objects and property values. Knows nothing of controls: building a form from
// the tree is form_loader's job.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

/// A fault in a form description: names the line and, where known, the component path.
class TFormError : public std::runtime_error {
public:
    TFormError(int line, const std::string& path, const std::string& problem);
    int Line() const { return line_; }

private:
    int line_;
};

/// One property value as written in the description.
struct TFormValue {
    enum class Kind { Integer, String, Identifier, Set, StringList };
    Kind kind = Kind::Integer;
    int64_t integer = 0;
    std::string text;                ///< String and Identifier
    std::vector<std::string> items;  ///< Set members and StringList entries
};

struct TFormProperty {
    std::string name;  ///< possibly dotted: "Font.Height", "Items.Strings"
    TFormValue value;
    int line = 0;
};

struct TFormObject {
    std::string name;
    std::string className;
    int line = 0;
    std::vector<TFormProperty> properties;
    std::vector<TFormObject> children;
};

/// Parses a whole description with one root object. Throws TFormError.
TFormObject ReadFormDescription(std::string_view text);

}  // namespace forms
