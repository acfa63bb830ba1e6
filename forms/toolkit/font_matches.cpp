// The toolkit's font matches kept across starts; see font_matches.h.
//
// Fontconfig reads some forty configuration files (XML) before it can match a
// single face: 4 to 6 ms at every start, most of the time to the first frame.
// What it answers for a request depends only on those files, the fonts, the
// environment (locale, program, paths) and the display's own settings for Xft
// (resources, resolution, sub-pixel order). So the answers of one start, with
// the stamps of all of that, are kept in the user's cache; a later start with
// the same stamps hands the toolkit the kept answers and asks Fontconfig only
// after its first frame, when every answer used is asked again and anything
// that has changed is kept for the next start.
#include "forms/toolkit/font_matches.h"

#include <X11/Xft/Xft.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace forms::toolkit::matches {

namespace {

constexpr char kHeading[] = "vantorel font matches 2";

struct State {
    std::map<std::string, std::string> kept;       // request → answer, as read
    std::map<std::string, std::string> asked;      // this start's answers from Fontconfig
    std::set<std::string> answeredFromKept;
    std::string keptDisplay;                       // the display's Xft settings, as read
    bool usable = false;                           // the stamps held as the start began
    bool displayChecked = false;
    Display* display = nullptr;
    int screen = 0;
    void (*readConfiguration)() = nullptr;
};

State& Matches() {
    static State state;
    return state;
}

// Patterns as text, exactly: Fontconfig's own names drop Xft's objects, the
// types of numbers and their last digits. A value is its binding, its type and
// its value: numbers in full (doubles in hexadecimal), text with every byte
// but letters, digits and ./_- escaped, character and language sets in
// Fontconfig's names for them (which are exact).
std::string Escaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '.' || c == '/' || c == '_' || c == '-') {
            escaped += c;
        } else {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", byte);
            escaped += code;
        }
    }
    return escaped;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Unescaped(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const int high = text[at] == '%' && at + 2 < text.size() ? HexDigit(text[at + 1]) : -1;
        const int low = high >= 0 ? HexDigit(text[at + 2]) : -1;
        if (low >= 0) {
            plain += static_cast<char>(high * 16 + low);
            at += 2;
        } else {
            plain += text[at];
        }
    }
    return plain;
}

std::string Hex(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

// A character or language set in Fontconfig's own name for it.
std::string SetName(const char* object, const FcValue& value) {
    FcPattern* alone = FcPatternCreate();
    if (alone == nullptr) return {};
    FcPatternAdd(alone, object, value, FcTrue);
    FcChar8* name = FcNameUnparse(alone);
    FcPatternDestroy(alone);
    if (name == nullptr) return {};
    std::string text = reinterpret_cast<const char*>(name);
    FcStrFree(name);
    return text;
}

std::string ValueText(const FcValue& value) {
    switch (value.type) {
    case FcTypeInteger: return "i" + std::to_string(value.u.i);
    case FcTypeDouble: return "d" + Hex(value.u.d);
    case FcTypeString: return "s" + Escaped(reinterpret_cast<const char*>(value.u.s));
    case FcTypeBool: return "b" + std::to_string(value.u.b);
    case FcTypeMatrix:
        return "m" + Hex(value.u.m->xx) + "," + Hex(value.u.m->xy) + "," + Hex(value.u.m->yx) + "," +
               Hex(value.u.m->yy);
    case FcTypeRange: {
        double begin = 0, end = 0;
        if (FcRangeGetDouble(value.u.r, &begin, &end) != FcTrue) return {};
        return "r" + Hex(begin) + "," + Hex(end);
    }
    case FcTypeCharSet: return "c" + Escaped(SetName(FC_CHARSET, value));
    case FcTypeLangSet: return "l" + Escaped(SetName(FC_LANG, value));
    default: return {};  // a face in memory, or nothing: no text holds it
    }
}

// Adds one value read from its text; false when the text holds none.
bool AddValue(FcPattern* pattern, const std::string& object, bool weak, const std::string& text) {
    if (text.empty()) return false;
    const std::string rest = text.substr(1);
    FcValue value{};
    const auto add = [&] {
        return (weak ? FcPatternAddWeak(pattern, object.c_str(), value, FcTrue)
                     : FcPatternAdd(pattern, object.c_str(), value, FcTrue)) == FcTrue;
    };
    const auto numbers = [&rest](std::size_t count, double* into) {
        const char* at = rest.c_str();
        for (std::size_t n = 0; n < count; ++n) {
            char* end = nullptr;
            into[n] = std::strtod(at, &end);
            if (end == at || (n + 1 < count ? *end != ',' : *end != '\0')) return false;
            at = end + 1;
        }
        return true;
    };
    switch (text[0]) {
    case 'i':
        value.type = FcTypeInteger;
        value.u.i = static_cast<int>(std::strtol(rest.c_str(), nullptr, 10));
        return add();
    case 'd': {
        value.type = FcTypeDouble;
        return numbers(1, &value.u.d) && add();
    }
    case 's': {
        const std::string plain = Unescaped(rest);
        value.type = FcTypeString;
        value.u.s = reinterpret_cast<const FcChar8*>(plain.c_str());
        return add();  // the pattern keeps a copy
    }
    case 'b':
        value.type = FcTypeBool;
        value.u.b = static_cast<FcBool>(std::strtol(rest.c_str(), nullptr, 10));
        return add();
    case 'm': {
        double figures[4];
        if (!numbers(4, figures)) return false;
        FcMatrix matrix{figures[0], figures[1], figures[2], figures[3]};
        value.type = FcTypeMatrix;
        value.u.m = &matrix;
        return add();
    }
    case 'r': {
        double figures[2];
        if (!numbers(2, figures)) return false;
        FcRange* range = FcRangeCreateDouble(figures[0], figures[1]);
        if (range == nullptr) return false;
        value.type = FcTypeRange;
        value.u.r = range;
        const bool added = add();
        FcRangeDestroy(range);
        return added;
    }
    case 'c':
    case 'l': {
        FcPattern* named = FcNameParse(reinterpret_cast<const FcChar8*>(Unescaped(rest).c_str()));
        if (named == nullptr) return false;
        const bool found = FcPatternGet(named, text[0] == 'c' ? FC_CHARSET : FC_LANG, 0, &value) == FcResultMatch &&
                           value.type == (text[0] == 'c' ? FcTypeCharSet : FcTypeLangSet);
        const bool added = found && add();
        FcPatternDestroy(named);
        return added;
    }
    default: return false;
    }
}

FcPattern* PatternOf(const std::string& text) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return nullptr;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string_view token(text.data() + at, end - at);
        at = end + 1;
        if (token.empty()) continue;
        const std::size_t colon = token.find(':');
        if (colon == std::string::npos || colon + 2 > token.size() ||
            !AddValue(pattern, Unescaped(token.substr(0, colon)), token[colon + 1] == 'w',
                      std::string(token.substr(colon + 2)))) {
            FcPatternDestroy(pattern);
            return nullptr;
        }
    }
    return pattern;
}

// A pattern's text when it reads back as the very same pattern; empty otherwise
// (a value no text holds), and then it is not kept.
std::string Text(const FcPattern* pattern) {
    std::string text;
    FcPatternIter element;
    FcPatternIterStart(pattern, &element);
    if (FcPatternIterIsValid(pattern, &element) == FcTrue) {
        do {
            const char* object = FcPatternIterGetObject(pattern, &element);
            const int count = FcPatternIterValueCount(pattern, &element);
            for (int n = 0; n < count; ++n) {
                FcValue value{};
                FcValueBinding binding = FcValueBindingStrong;
                if (FcPatternIterGetValue(pattern, &element, n, &value, &binding) != FcResultMatch) return {};
                const std::string written = ValueText(value);
                if (written.empty()) return {};
                if (!text.empty()) text += ' ';
                text += Escaped(object) + ':' + (binding == FcValueBindingWeak ? 'w' : 's') + written;
            }
        } while (FcPatternIterNext(pattern, &element) == FcTrue);
    }
    if (text.empty()) return {};
    FcPattern* back = PatternOf(text);
    const bool same = back != nullptr && FcPatternEqual(back, pattern) == FcTrue;
    if (back != nullptr) FcPatternDestroy(back);
    return same ? text : std::string();
}

// A file for each locale (and program): starts in different locales keep
// their own; whatever else differs replaces what was kept.
std::string KeptFile(const std::string& folder, const std::vector<std::string>& environment) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const std::string& line : environment) {
        const bool locale = line.rfind("variable LC_", 0) == 0 || line.rfind("variable LANG", 0) == 0 ||
                            line.rfind("variable FC_LANG=", 0) == 0 || line.rfind("program ", 0) == 0;
        if (!locale) continue;
        for (const char c : line + '\n') hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    char name[40];
    std::snprintf(name, sizeof name, "/font-matches-%016llx", static_cast<unsigned long long>(hash));
    return folder + name;
}

std::string CacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache != nullptr && *cache == '/') return std::string(cache) + "/vantorel";
    if (home != nullptr && *home == '/') return std::string(home) + "/.cache/vantorel";
    return {};
}

// What Fontconfig's answers depend on beside its files: the library versions,
// the program (configurations may name it), and the variables that choose the
// configuration, the user's folders and the languages.
std::vector<std::string> Environment() {
    std::vector<std::string> lines;
    lines.push_back("version fontconfig " + std::to_string(FcGetVersion()) + " xft " +
                    std::to_string(XftGetVersion()));
    char program[4096];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    lines.push_back("program " + std::string(program, length > 0 ? static_cast<std::size_t>(length) : 0));
    static const char* const kPrefixes[] = {"FC_", "FONTCONFIG", "XDG_CONFIG_", "XDG_CACHE_HOME=", "XDG_DATA_",
                                            "LC_", "LANG", "HOME="};
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        if (text.find_first_of("\t\n") != std::string::npos) continue;
        for (const char* prefix : kPrefixes) {
            if (text.rfind(prefix, 0) == 0) {
                variables.push_back("variable " + text);
                break;
            }
        }
    }
    std::sort(variables.begin(), variables.end());
    lines.insert(lines.end(), variables.begin(), variables.end());
    return lines;
}

// A file's or folder's stamp: which it is, its size and its last changes; an
// absent one too (its appearance is a change).
std::string Stamp(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return "path absent " + path;
    char fields[160];
    std::snprintf(fields, sizeof fields, "path %ju %ju %ju %jd %jd.%ld %jd.%ld ", static_cast<std::uintmax_t>(status.st_dev),
                  static_cast<std::uintmax_t>(status.st_ino), static_cast<std::uintmax_t>(status.st_mode),
                  static_cast<std::intmax_t>(status.st_size), static_cast<std::intmax_t>(status.st_mtim.tv_sec),
                  static_cast<long>(status.st_mtim.tv_nsec), static_cast<std::intmax_t>(status.st_ctim.tv_sec),
                  static_cast<long>(status.st_ctim.tv_nsec));
    return fields + path;
}

std::string PathOf(const std::string& stampLine) {
    // "path absent PATH" or "path DEV INO MODE SIZE MTIME CTIME PATH"
    std::size_t at = 0;
    const int fields = stampLine.rfind("path absent ", 0) == 0 ? 2 : 7;
    for (int field = 0; field < fields && at != std::string::npos; ++field) {
        at = stampLine.find(' ', at);
        if (at != std::string::npos) ++at;
    }
    return at == std::string::npos ? std::string() : stampLine.substr(at);
}

// Every file Fontconfig read and the folder holding it (a file added beside
// one appears there), every font folder and cache folder, and the folders
// where the user's own configuration would appear.
std::set<std::string> WatchedPaths() {
    std::set<std::string> paths;
    const auto add = [&paths](FcStrList* list, bool withFolder) {
        if (list == nullptr) return;
        while (FcChar8* item = FcStrListNext(list)) {
            const std::string path = reinterpret_cast<const char*>(item);
            paths.insert(path);
            const std::size_t slash = path.find_last_of('/');
            if (withFolder && slash != std::string::npos && slash > 0) paths.insert(path.substr(0, slash));
        }
        FcStrListDone(list);
    };
    add(FcConfigGetConfigFiles(nullptr), true);
    add(FcConfigGetFontDirs(nullptr), false);
    // Its caches of the font folders: a cache written anew (another start
    // that scanned a folder) changes what it answers as much as the fonts do.
    add(FcConfigGetCacheDirs(nullptr), false);
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (home != nullptr && *home == '/') paths.insert(home);
    std::string userConfig;
    if (config != nullptr && *config == '/') {
        userConfig = config;
    } else if (home != nullptr && *home == '/') {
        userConfig = std::string(home) + "/.config";
    }
    if (!userConfig.empty()) {
        paths.insert(userConfig);
        paths.insert(userConfig + "/fontconfig");
    }
    return paths;
}

// The settings Xft adds to every request on this display.
std::string DisplaySettings(Display* display, int screen) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return {};
    XftDefaultSubstitute(display, screen, pattern);
    std::string text = Text(pattern);
    FcPatternDestroy(pattern);
    return text;
}

using MatchFunction = FcPattern* (*)(Display*, int, const FcPattern*, FcResult*);

MatchFunction Fontconfigs() {
    static const auto real = reinterpret_cast<MatchFunction>(dlsym(RTLD_NEXT, "XftFontMatch"));
    return real;
}

void ReadConfiguration() {
    State& state = Matches();
    if (state.readConfiguration != nullptr) state.readConfiguration();
}

FcPattern* Ask(Display* display, int screen, const FcPattern* request, FcResult* result) {
    ReadConfiguration();
    MatchFunction real = Fontconfigs();
    if (real == nullptr) {
        *result = FcResultNoMatch;
        return nullptr;
    }
    return real(display, screen, request, result);
}

FcPattern* Answer(Display* display, int screen, const FcPattern* request, FcResult* result) {
    ReadConfiguration();
    State& state = Matches();
    state.display = display;
    state.screen = screen;
    const std::string asked = Text(request);
    if (state.usable && !state.displayChecked) {
        state.displayChecked = true;
        state.usable = DisplaySettings(display, screen) == state.keptDisplay;
    }
    if (state.usable && !asked.empty()) {
        const auto kept = state.kept.find(asked);
        if (kept != state.kept.end()) {
            FcPattern* answer = PatternOf(kept->second);
            if (answer != nullptr) {
                state.answeredFromKept.insert(asked);
                *result = FcResultMatch;
                return answer;
            }
        }
    }
    FcPattern* answer = Ask(display, screen, request, result);
    if (answer != nullptr && !asked.empty()) {
        const std::string text = Text(answer);
        if (!text.empty()) state.asked[asked] = text;
    }
    return answer;
}

void Keep(const std::map<std::string, std::string>& answers, const std::string& display) {
    const std::string folder = CacheFolder();
    if (folder.empty()) return;
    // The folder first: making it changes its parent's stamp.
    const std::size_t parent = folder.find_last_of('/');
    mkdir(folder.substr(0, parent).c_str(), 0700);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
    const std::vector<std::string> environment = Environment();
    std::ostringstream text;
    text << kHeading << '\n';
    for (const std::string& line : environment) text << line << '\n';
    for (const std::string& path : WatchedPaths()) text << Stamp(path) << '\n';
    text << "display " << display << '\n';
    for (const auto& [request, answer] : answers) text << "match " << request << '\t' << answer << '\n';
    // Written whole beside the kept file, in one write, and renamed over it: a
    // start reading it meanwhile reads the old one or the new one.
    const std::string file = KeptFile(folder, environment);
    const std::string written = file + "." + std::to_string(getpid());
    const std::string contents = text.str();
    const int descriptor = open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) return;
    const bool whole = write(descriptor, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
    const bool closed = close(descriptor) == 0;
    if (!whole || !closed || std::rename(written.c_str(), file.c_str()) != 0) std::remove(written.c_str());
}

}  // namespace

bool LoadKept() {
    State& state = Matches();
    const std::string folder = CacheFolder();
    if (folder.empty()) return false;
    const std::vector<std::string> current = Environment();
    // Read whole, at once: the file is some tens of kilobytes.
    std::string text;
    const int descriptor = open(KeptFile(folder, current).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && status.st_size > 0 && status.st_size < (std::intmax_t{1} << 24)) {
        text.resize(static_cast<std::size_t>(status.st_size));
        if (read(descriptor, text.data(), text.size()) != static_cast<ssize_t>(text.size())) text.clear();
    }
    close(descriptor);
    std::vector<std::string> environment;
    std::map<std::string, std::string> kept;
    std::string display;
    bool stamped = false;
    bool headed = false;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) return false;  // cut short
        const std::string_view line(text.data() + at, end - at);
        if (!headed) {
            if (line != kHeading) return false;
            headed = true;
        } else if (line.rfind("path ", 0) == 0) {
            const std::string stamp(line);
            if (Stamp(PathOf(stamp)) != stamp) return false;
            stamped = true;
        } else if (line.rfind("display ", 0) == 0) {
            display = line.substr(8);
        } else if (line.rfind("match ", 0) == 0) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string::npos) return false;
            kept.emplace(line.substr(6, tab - 6), line.substr(tab + 1));
        } else {
            environment.emplace_back(line);
        }
    }
    if (!stamped || display.empty() || environment != current) return false;
    state.kept = std::move(kept);
    state.keptDisplay = std::move(display);
    state.usable = true;
    return true;
}

bool LoadKeptOrNone() noexcept {
    try {
        return LoadKept();
    } catch (const std::exception&) {
        return false;  // no memory to read them in: Fontconfig is asked, as without them
    }
}

void SetConfigurationReader(void (*read)()) { Matches().readConfiguration = read; }

void Settle() {
    ReadConfiguration();  // the thread done, whether or not a face was asked for
    State& state = Matches();
    if (state.display == nullptr) return;
    bool changed = !state.usable;
    for (const std::string& request : state.answeredFromKept) {
        FcPattern* pattern = PatternOf(request);
        if (pattern == nullptr) continue;
        FcResult result = FcResultNoMatch;
        FcPattern* answer = Ask(state.display, state.screen, pattern, &result);
        FcPatternDestroy(pattern);
        const std::string text = answer != nullptr ? Text(answer) : std::string();
        if (answer != nullptr) FcPatternDestroy(answer);
        if (text != state.kept[request]) changed = true;
        if (!text.empty()) state.asked[request] = text;
    }
    state.answeredFromKept.clear();
    for (const auto& [request, answer] : state.asked) {
        const auto kept = state.kept.find(request);
        if (kept == state.kept.end() || kept->second != answer) changed = true;
    }
    if (!changed || state.asked.empty()) return;
    std::map<std::string, std::string> answers = state.usable ? state.kept : std::map<std::string, std::string>();
    for (const auto& [request, answer] : state.asked) answers[request] = answer;
    Keep(answers, DisplaySettings(state.display, state.screen));
    state.kept = answers;
}

}  // namespace forms::toolkit::matches

// The toolkit matches each face it opens through Xft's XftFontMatch, which
// reads Fontconfig's whole configuration first; this definition, in the
// program, comes before Xft's own for the toolkit's calls and answers from the
// kept matches where they hold, and from Xft's otherwise.
extern "C" FcPattern* XftFontMatch(Display* display, int screen, const FcPattern* pattern, FcResult* result) {
    try {
        return forms::toolkit::matches::Answer(display, screen, pattern, result);
    } catch (...) {
        // No memory to keep the answer in: Fontconfig's, as without the kept ones.
        return forms::toolkit::matches::Ask(display, screen, pattern, result);
    }
}
