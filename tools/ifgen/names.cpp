/*
 * Turns names into forms that generated C++ can use: one function steps around reserved words, the
 * other two change between snake and camel case. They work on their argument alone and can be
 * called in any order. The case changes do not look at reserved words, so a result that may land
 * on one has to go through cpp_name() afterwards.
 */
#include <cctype>
#include <set>

#include "emit.h"

namespace ifgen {

// The match is exact and case-sensitive: "new" becomes "new_", while "New" stays.
std::string cpp_name(const std::string& name) {
    static const std::set<std::string> keywords = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
        "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval",
        "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype",
        "default", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern",
        "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
        "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
        "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
        "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true",
        "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
        "wchar_t", "while", "xor", "xor_eq",
        // Predefined by compilers in their GNU modes; a case named so would vanish.
        "linux", "unix"};
    return keywords.count(name) ? name + "_" : name;
}

// Each capital starts a new word, so "openFile" gives "open_file" but "HTTPServer" gives
// "h_t_t_p_server". An underscore already there is not doubled.
std::string snake_case(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (std::isupper(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != '_') out += '_';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            out += c;
        }
    }
    return out;
}

// Leading and trailing underscores vanish and a run counts as one: "open__file" gives "openFile".
std::string camel_case(const std::string& name) {
    std::string out;
    bool upper = false;
    for (char c : name) {
        if (c == '_') {
            upper = !out.empty();
        } else {
            out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        }
    }
    return out;
}

}  // namespace ifgen
