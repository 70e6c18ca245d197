/*
 * Finds addresses by cutting the text into tokens at white space, quotes and angle brackets,
 * trimming punctuation from both ends, and testing what is left. The tests run in a fixed order,
 * scheme, e-mail, bare domain, and the first to accept makes the hit. The helpers see only the
 * token; find keeps track of where it began, so that hits are byte offsets into the whole text.
 */
#include "text/link_finder.h"

#include <unicode/uchar.h>

#include "shared/text_helpers.h"

namespace quenbar::link_finder {
namespace {

// Characters that never belong to an address: white space, quotes and angle brackets.
bool ends_token(char32_t c) {
    // The ideographic comma and full stop cut too, since text in those scripts often has no
    // spaces. The ASCII apostrophe does not; it is only trimmed at the ends.
    return text_helpers::is_white_space(c) || c == '<' || c == '>' || c == '"' || c == 0x201C || c == 0x201D ||
           c == 0x2018 || c == 0x2019 || c == 0x00AB || c == 0x00BB || c == 0x3001 || c == 0x3002;
}

// The alphabetic property adds vowel signs, which u_isalnum leaves out and many scripts need
// within a word.
bool is_label_char(char32_t c) { return c == '-' || u_isalnum(static_cast<UChar32>(c)) || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

// Steps back over UTF-8 continuation bytes to the byte that begins the last character. The text
// must not be empty.
char32_t last_char(std::string_view text, std::size_t& start_of_last) {
    std::size_t pos = text.size();
    while (pos > 0 && (static_cast<unsigned char>(text[pos - 1]) & 0xC0) == 0x80) --pos;
    if (pos > 0) --pos;
    start_of_last = pos;
    std::size_t at = pos;
    return text_helpers::next_char(text, at);
}

std::size_t count_of(std::string_view text, char c) {
    std::size_t n = 0;
    for (char x : text) n += x == c;
    return n;
}

// Trailing punctuation ends a sentence, not an address; a closing bracket stays only
// when the address opened it.
std::string_view trim_end(std::string_view token) {
    while (!token.empty()) {
        std::size_t start = 0;
        const char32_t c = last_char(token, start);
        const bool sentence = c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == '\'' ||
                              c == 0x2026 || c == 0x3002 || c == 0xFF0C;
        // Counted afresh after each cut: "a.org/x_(y))" loses one bracket and keeps the other,
        // which the address opened.
        const bool unbalanced = (c == ')' && count_of(token, ')') > count_of(token, '(')) ||
                                (c == ']' && count_of(token, ']') > count_of(token, '[')) ||
                                (c == '}' && count_of(token, '}') > count_of(token, '{'));
        if (!sentence && !unbalanced) break;
        token = token.substr(0, start);
    }
    return token;
}

// Returns a byte count rather than the shortened token, because find must move the start of the
// hit by it.
std::size_t trim_start(std::string_view token) {
    std::size_t skip = 0;
    while (skip < token.size() && (token[skip] == '(' || token[skip] == '[' || token[skip] == '{' || token[skip] == '\''))
        ++skip;
    return skip;
}

// Any name, colon and rest will do, with no list of known schemes. "a.org:8080" therefore passes
// here and never reaches is_bare_url; "note:" fails, as nothing follows the colon.
bool has_scheme(std::string_view token) {
    const std::size_t colon = token.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == token.size()) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = token[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '.' || c == '-'))) return false;
    }
    return true;
}

// A domain of two or more labels whose last is letters only.
bool is_domain(std::string_view host) {
    // Refuses empty labels, as in ".org", "a." or "a..org".
    if (host.empty() || host.front() == '.' || host.back() == '.' || host.find("..") != std::string_view::npos)
        return false;
    const std::size_t last_dot = host.rfind('.');
    if (last_dot == std::string_view::npos) return false;
    bool letters_only = true;
    std::size_t tld_length = 0;
    for (std::size_t pos = 0; pos < host.size();) {
        const std::size_t at = pos;
        const char32_t c = text_helpers::next_char(host, pos);
        if (c == '.') continue;
        if (!is_label_char(c)) return false;
        // Only characters behind the last dot count towards the final label. They are counted as
        // code points, so two letters suffice in any script; "3.14" fails because its last label
        // is digits.
        if (at > last_dot) {
            ++tld_length;
            if (!u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) letters_only = false;
        }
    }
    return letters_only && tld_length >= 2;
}

bool is_email(std::string_view token) {
    const std::size_t at = token.find('@');
    // Exactly one "@", and not in front. An empty domain behind it is refused by is_domain.
    if (at == 0 || at == std::string_view::npos || token.find('@', at + 1) != std::string_view::npos) return false;
    const std::string_view local = token.substr(0, at);
    for (std::size_t pos = 0; pos < local.size();) {
        const char32_t c = text_helpers::next_char(local, pos);
        if (!(is_label_char(c) || c == '.' || c == '_' || c == '%' || c == '+')) return false;
    }
    return is_domain(token.substr(at + 1));
}

bool is_bare_url(std::string_view token) {
    const std::size_t host_end = token.find_first_of("/?#:");
    std::string_view host = token.substr(0, host_end);
    if (host.find('@') != std::string_view::npos) return false;
    if (host_end != std::string_view::npos && token[host_end] == ':') {
        // A port: only digits up to the path.
        const std::size_t path = token.find_first_of("/?#", host_end);
        // In "1a.org:80/x" the colon is at 6 and the path at 9, so the port is the 9 - 6 - 1 = 2
        // characters "80".
        const std::string_view port = token.substr(host_end + 1, path == std::string_view::npos ? std::string_view::npos : path - host_end - 1);
        if (port.empty() || port.find_first_not_of("0123456789") != std::string_view::npos) return false;
    }
    return is_domain(host);
}

}  // namespace

std::vector<Hit> find(std::string_view text) {
    std::vector<Hit> hits;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = pos;
        while (start < text.size()) {
            std::size_t next = start;
            if (!ends_token(text_helpers::next_char(text, next))) break;
            start = next;
        }
        std::size_t end = start;
        while (end < text.size()) {
            std::size_t next = end;
            if (ends_token(text_helpers::next_char(text, next))) break;
            end = next;
        }
        pos = end;
        // Happens only when separators run to the end of the text; pos is then at the end and the
        // loop stops.
        if (end == start) continue;
        std::string_view token = text.substr(start, end - start);
        const std::size_t skip = trim_start(token);
        // The front must go first. In "(a.org)" the closing bracket is unbalanced only once the
        // opening one is gone; the other way round it would stay.
        token = trim_end(token.substr(skip));
        if (token.empty()) continue;
        const std::size_t hit_start = start + skip;
        if (has_scheme(token)) {
            hits.push_back({hit_start, hit_start + token.size(), false});
        } else if (is_email(token)) {
            hits.push_back({hit_start, hit_start + token.size(), true});
        } else if (is_bare_url(token)) {
            hits.push_back({hit_start, hit_start + token.size(), false});
        }
    }
    return hits;
}

}  // namespace quenbar::link_finder
