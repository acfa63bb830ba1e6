// The rules of the memo's text; see memo_rules.h.
#include "forms/rules/memo_rules.h"

#include "forms/rules/utf8.h"

namespace forms {

bool MemoFits(std::size_t size, std::size_t replaced, std::size_t adding, std::size_t limit) {
    return replaced <= size && size - replaced + adding <= limit;
}

bool MemoTakes(std::string_view text, std::size_t size, std::size_t replaced, std::size_t limit) {
    return MemoRefusal(text, size, replaced, limit, "").kind == TRefusalKind::Silent;
}

TRefusal MemoRefusal(std::string_view text, std::size_t size, std::size_t replaced, std::size_t limit,
                     const std::string& name) {
    if (!IsUtf8(text)) return {TRefusalKind::NotUtf8};
    if (text.find('\0') != std::string_view::npos) return {TRefusalKind::HasNul};
    if (!MemoFits(size, replaced, text.size(), limit)) return {TRefusalKind::TooLarge, name, limit};
    return {};
}

}  // namespace forms
