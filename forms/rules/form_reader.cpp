// Form-description reader; see form_reader.h. A small hand-written tokenizer and
// recursive-descent parser that keeps line numbers for every error.
#include "forms/rules/form_reader.h"

#include "forms/rules/utf8.h"

#include <cctype>
#include <limits>

namespace forms {

TFormError::TFormError(int line, const std::string& path, const std::string& problem)
    : std::runtime_error("form description, line " + std::to_string(line) + ", " +
                         (path.empty() ? std::string() : path + ": ") + problem),
      line_(line) {}

namespace {

struct Token {
    enum class Kind { End, Identifier, Integer, String, Symbol };
    Kind kind = Kind::End;
    std::string text;  // identifier, digits, decoded string, or the symbol
    int line = 1;
};

// Cuts the text into tokens on demand, one for each call of Next. It also holds the path the
// parser keeps up to date, so that errors found in characters and errors found in grammar are
// reported alike.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : text_(text) {}

    // The path of the object being read, for error messages.
    std::string path;

    [[noreturn]] void Fail(int line, const std::string& problem) const {
        throw TFormError(line, path, problem);
    }

    // At the end of the text this returns an End token, and does so again on each further call, so
    // the parser may look at the end as often as it likes.
    Token Next() {
        SkipBlanks();
        Token token;
        // Taken after the blanks are skipped, so it is the line the token starts on and not the
        // one where the previous token ended.
        token.line = line_;
        if (pos_ >= text_.size()) {
            return token;
        }
        const char c = text_[pos_];
        // The cast matters: the ctype functions are undefined for negative values, which a byte of
        // a multi-byte character can be where char is signed.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            token.kind = Token::Kind::Identifier;
            // Dots belong to the identifier, so Font.Height arrives as one token; ExpectName turns
            // dotted ones away where a plain name is needed.
            while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) ||
                                           text_[pos_] == '_' || text_[pos_] == '.')) {
                token.text += text_[pos_++];
            }
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
            // Only the spelling is gathered here, with any number of digits; ReadValue checks the
            // range.
            token.kind = Token::Kind::Integer;
            token.text += text_[pos_++];
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
                token.text += text_[pos_++];
            }
            if (token.text == "-") {
                Fail(line_, "'-' must be followed by digits");
            }
            // Without this check 1.5 would split into the number 1 and stray tokens, and the error
            // would point at the wrong thing.
            if (pos_ < text_.size() && (text_[pos_] == '.' || std::isalpha(static_cast<unsigned char>(text_[pos_])))) {
                Fail(line_, "only whole numbers are supported, found '" + token.text + text_[pos_] + "'");
            }
        } else if (c == '\'' || c == '#') {
            token.kind = Token::Kind::String;
            token.text = ReadString();
        } else {
            // Any other byte becomes a symbol of its own without complaint; the parser refuses it
            // if the grammar has no place for it.
            token.kind = Token::Kind::Symbol;
            token.text = std::string(1, c);
            ++pos_;
        }
        return token;
    }

private:
    // Line ends are counted here and nowhere else, which is why a // comment stops before its
    // newline and a quoted string may not run across one. A carriage return is a plain blank, so
    // CR LF counts as one line.
    void SkipBlanks() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else {
                break;
            }
        }
    }

    // 'quoted' parts with '' for a quote, and #nn character codes, run together.
    std::string ReadString() {
        // Parts join only when they touch: 'It''s'#10'on' gives "It's", a line feed and "on",
        // while a blank between two parts ends the token.
        std::string out;
        while (pos_ < text_.size()) {
            if (text_[pos_] == '\'') {
                ++pos_;
                for (;;) {
                    if (pos_ >= text_.size() || text_[pos_] == '\n') {
                        Fail(line_, "unterminated string");
                    }
                    if (text_[pos_] == '\'') {
                        // A doubled quote must be tried before the closing one. In '''' the first
                        // quote opens, the middle two add one quote character and the last closes.
                        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                            out += '\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    out += text_[pos_++];
                }
            } else if (text_[pos_] == '#') {
                ++pos_;
                uint32_t code = 0;
                std::size_t digits = 0;
                while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
                    code = code * 10 + static_cast<uint32_t>(text_[pos_++] - '0');
                    // Checked after every digit, so code never exceeds 0x10FFFF before the next
                    // multiplication and cannot overflow 32 bits. Seven digits are enough for
                    // 1114111, the highest code point; leading zeros count towards the limit.
                    if (++digits > 7 || code > 0x10FFFF) {
                        Fail(line_, "character code after '#' is too large");
                    }
                }
                if (digits == 0) {
                    Fail(line_, "'#' must be followed by a decimal character code");
                }
                // Surrogates are not characters and have no valid UTF-8 form; zero is refused
                // along with them.
                if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) {
                    Fail(line_, "character code #" + std::to_string(code) + " is not allowed");
                }
                AppendUtf8(out, code);
            } else {
                break;
            }
        }
        return out;
    }

    // A view, not a copy: the caller's text must outlive the tokenizer.
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// Recursive descent with one token of lookahead. Each Read method starts with current_ on the
// first token of its construct and leaves it on the first token after it. There is no recovery:
// the first error throws and ends the whole read.
class Parser {
public:
    // Reads the first token at once, so construction can already throw TFormError.
    explicit Parser(std::string_view text) : tokens_(text) { Advance(); }

    // An empty description fails in ReadObject, which insists on the word 'object'; a second
    // object after the root's 'end' fails here.
    TFormObject ReadRoot() {
        TFormObject root = ReadObject();
        if (current_.kind != Token::Kind::End) {
            tokens_.Fail(current_.line, "unexpected text after the final 'end'");
        }
        return root;
    }

private:
    void Advance() { current_ = tokens_.Next(); }

    // Keywords are ordinary identifiers to the tokenizer and are recognised only here, in any
    // letter case: END closes an object too. A quoted 'end' is a string and never matches.
    bool IsWord(const char* word) const {
        return current_.kind == Token::Kind::Identifier && EqualsIgnoringCase(current_.text, word);
    }
    bool IsSymbol(char symbol) const {
        // The index is valid because a symbol token holds exactly one character.
        return current_.kind == Token::Kind::Symbol && current_.text[0] == symbol;
    }
    static bool EqualsIgnoringCase(const std::string& a, const char* b) {
        std::size_t i = 0;
        for (; i < a.size() && b[i] != '\0'; ++i) {
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
                return false;
            }
        }
        // Both must end together, or "en" would pass for "end".
        return i == a.size() && b[i] == '\0';
    }
    static std::string Describe(const Token& token) {
        switch (token.kind) {
            case Token::Kind::End: return "the end of the description";
            case Token::Kind::String: return "a string";
            default: return "'" + token.text + "'";
        }
    }
    std::string ExpectName(const char* what) {
        if (current_.kind != Token::Kind::Identifier || current_.text.find('.') != std::string::npos) {
            tokens_.Fail(current_.line, std::string("expected ") + what + ", found " + Describe(current_));
        }
        std::string name = current_.text;
        Advance();
        return name;
    }
    // The after text completes the message, so a caller may pass "after the component name" or "or
    // ']' in the set".
    void ExpectSymbol(char symbol, const char* after) {
        if (!IsSymbol(symbol)) {
            tokens_.Fail(current_.line, std::string("expected '") + symbol + "' " + after + ", found " +
                                            Describe(current_));
        }
        Advance();
    }

    // Deeper than any real form, and far from where the recursion could exhaust
    // the stack.
    static constexpr int kMaxDepth = 64;

    TFormObject ReadObject(int depth = 1) {
        if (!IsWord("object")) {
            tokens_.Fail(current_.line, "expected 'object', found " + Describe(current_));
        }
        // The root counts as depth 1, so 64 levels are read and the 65th 'object' is refused
        // before it recurses.
        if (depth > kMaxDepth) {
            tokens_.Fail(current_.line, "objects nested more than " + std::to_string(kMaxDepth) + " deep");
        }
        TFormObject object;
        // Kept from the word 'object' itself, as a missing 'end' is noticed only at the end of the
        // text and must point back here.
        object.line = current_.line;
        Advance();
        object.name = ExpectName("a component name");
        // The path grows on the way in, for instance from Form1 to Form1.Panel1, and is put back
        // on the way out so that the next sibling does not inherit it. A throw skips the
        // restoring, which does no harm because the parse is over.
        const std::string parentPath = tokens_.path;
        tokens_.path = parentPath.empty() ? object.name : parentPath + "." + object.name;
        ExpectSymbol(':', "after the component name");
        object.className = ExpectName("a class name");
        // Properties and child objects may come in any mixture. Each list keeps its own order, but
        // how the two were interleaved is not recorded.
        for (;;) {
            // The keywords have to be tested before ReadProperty, which would take either of them
            // for a property name.
            if (IsWord("end")) {
                Advance();
                break;
            }
            if (IsWord("object")) {
                object.children.push_back(ReadObject(depth + 1));
                continue;
            }
            if (current_.kind == Token::Kind::End) {
                tokens_.Fail(current_.line, "missing 'end' for the object begun on line " +
                                                std::to_string(object.line));
            }
            object.properties.push_back(ReadProperty());
        }
        tokens_.path = parentPath;
        return object;
    }

    // Names are not compared with earlier ones, so a property given twice ends up in the list
    // twice, in the order written.
    TFormProperty ReadProperty() {
        TFormProperty property;
        property.line = current_.line;
        if (current_.kind != Token::Kind::Identifier) {
            tokens_.Fail(current_.line, "expected a property name, found " + Describe(current_));
        }
        property.name = current_.text;
        // Dots may only separate non-empty parts: Font.Height passes, Font. and Font..Height do
        // not.
        if (property.name.front() == '.' || property.name.back() == '.' ||
            property.name.find("..") != std::string::npos) {
            tokens_.Fail(current_.line, "malformed property name '" + property.name + "'");
        }
        Advance();
        const std::string objectPath = tokens_.path;
        // While the value is read, errors name the property as well, as in Form1.Font.Height.
        tokens_.path = objectPath + "." + property.name;
        ExpectSymbol('=', "after the property name");
        property.value = ReadValue();
        tokens_.path = objectPath;
        return property;
    }

    // The token's kind alone decides the kind of value. Identifiers are kept as spelled, dots
    // included, without judging what they mean; whatever cannot start a value breaks out to the
    // one error at the end.
    TFormValue ReadValue() {
        TFormValue value;
        switch (current_.kind) {
            case Token::Kind::Integer: {
                value.kind = TFormValue::Kind::Integer;
                const bool negative = current_.text[0] == '-';
                const std::string digits = current_.text.substr(negative ? 1 : 0);
                // Bounding the digits first keeps std::stoll from overflowing, since ten digits
                // fit a long long. Leading zeros count, so eleven digits are refused even if their
                // value is small.
                if (digits.size() > 10) {
                    tokens_.Fail(current_.line, "number " + current_.text + " is out of range");
                }
                value.integer = std::stoll(digits) * (negative ? -1 : 1);
                // The sign is applied in the wider type before this test, so -2147483648 is
                // accepted while 2147483648 is refused.
                if (value.integer > std::numeric_limits<int32_t>::max() ||
                    value.integer < std::numeric_limits<int32_t>::min()) {
                    tokens_.Fail(current_.line, "number " + current_.text + " is out of range");
                }
                Advance();
                return value;
            }
            case Token::Kind::String:
                value.kind = TFormValue::Kind::String;
                value.text = ReadJoinedString();
                return value;
            case Token::Kind::Identifier:
                // In "Width = end" the value is missing; taking the keyword as a value would
                // swallow the object's end and move the error far away.
                if (IsWord("end") || IsWord("object")) break;
                value.kind = TFormValue::Kind::Identifier;
                value.text = current_.text;
                Advance();
                return value;
            case Token::Kind::Symbol:
                // Both methods expect current_ still on the opening bracket and step over it
                // themselves.
                if (IsSymbol('[')) return ReadSet();
                if (IsSymbol('(')) return ReadStringList();
                break;
            case Token::Kind::End:
                break;
        }
        // Fail never returns, so no return statement has to follow.
        tokens_.Fail(current_.line, "expected a value, found " + Describe(current_));
    }

    // Long strings may be split as 'abc' + 'def'.
    std::string ReadJoinedString() {
        std::string text = current_.text;
        Advance();
        // Blanks and line ends around '+' are already skipped by the tokenizer, so the parts may
        // stand on separate lines.
        while (IsSymbol('+')) {
            Advance();
            if (current_.kind != Token::Kind::String) {
                tokens_.Fail(current_.line, "expected a string after '+', found " + Describe(current_));
            }
            text += current_.text;
            Advance();
        }
        return text;
    }

    // [] gives a set without items. A comma must be followed by another name, so [a,] is an error;
    // repeated names are all kept.
    TFormValue ReadSet() {
        TFormValue value;
        value.kind = TFormValue::Kind::Set;
        Advance();
        if (IsSymbol(']')) {
            Advance();
            return value;
        }
        for (;;) {
            value.items.push_back(ExpectName("a set member"));
            if (IsSymbol(']')) {
                Advance();
                return value;
            }
            ExpectSymbol(',', "or ']' in the set");
        }
    }

    // Items follow one another without commas, and '+' binds before the next item starts: ('a' 'b'
    // + 'c') gives the two items a and bc. If the ')' is missing, the End token is not a string
    // and fails, so the loop cannot run on.
    TFormValue ReadStringList() {
        TFormValue value;
        value.kind = TFormValue::Kind::StringList;
        Advance();
        while (!IsSymbol(')')) {
            if (current_.kind != Token::Kind::String) {
                tokens_.Fail(current_.line, "expected a string or ')' in the list, found " + Describe(current_));
            }
            value.items.push_back(ReadJoinedString());
        }
        Advance();
        return value;
    }

    Tokenizer tokens_;
    Token current_;
};

}  // namespace

// The parser lives only for this call, so the text has to stay valid no longer than that. Problems
// in the description surface as TFormError.
TFormObject ReadFormDescription(std::string_view text) { return Parser(text).ReadRoot(); }

}  // namespace forms
