/*
 * Turns text into a Url and a Url back into text. parse cleans the input with prepared, then walks
 * it by code point through one state machine. Host text goes to parse_host, which picks an IPv6,
 * opaque, IPv4 or domain reading and calls on ICU for names beyond plain ASCII. Components are
 * encoded while they are stored, so Url::href only joins them with their separators. A failure
 * gives none at once, so a partly filled Url does not leave parse. The ICU handle is opened on
 * first use and kept for later calls.
 */
#include "shared/url.h"

#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <memory>

#include "shared/text_helpers.h"

namespace quenbar::url {
namespace {

// Stands for a position outside the input. It lies above U+10FFFF, so it can't be mistaken for a
// character, and is_alpha, is_digit and is_hex answer false for it.
constexpr char32_t eof = 0xFFFFFFFF;

bool is_alpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_hex(char32_t c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char32_t lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
// Expects a character that is_hex accepts. 'b' and 'B' both give 98 - 97 + 10 = 11.
int hex_value(char32_t c) { return is_digit(c) ? int(c - '0') : int(lower(c) - 'a' + 10); }

// The percent-encode sets, each the one before it plus a few characters.
enum class EncodeSet { c0_control, fragment, query, special_query, path, userinfo };

// Works on UTF-8 bytes, so the first test takes in control characters, DEL and the bytes of
// non-ASCII characters, whatever the set. '%' is in none of the sets, which leaves an escape such
// as "%20" as it is instead of making it "%2520".
bool in_set(unsigned char b, EncodeSet set) {
    if (b < 0x20 || b > 0x7E) return true;
    switch (set) {
        case EncodeSet::c0_control:
            return false;
        case EncodeSet::fragment:
            return b == ' ' || b == '"' || b == '<' || b == '>' || b == '`';
        // Holds '#' but not the backtick, so unlike the later sets it can't be built on the one
        // above it.
        case EncodeSet::query:
            return b == ' ' || b == '"' || b == '#' || b == '<' || b == '>';
        case EncodeSet::special_query:
            return in_set(b, EncodeSet::query) || b == '\'';
        case EncodeSet::path:
            return in_set(b, EncodeSet::query) || b == '?' || b == '`' || b == '{' || b == '}';
        case EncodeSet::userinfo:
            return in_set(b, EncodeSet::path) || b == '/' || b == ':' || b == ';' || b == '=' || b == '@' ||
                   (b >= '[' && b <= '^') || b == '|';
    }
    return false;
}

void percent_encode(std::string& out, std::string_view bytes, EncodeSet set) {
    static const char* digits = "0123456789ABCDEF";
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (in_set(b, set)) {
            out += '%';
            out += digits[b >> 4];
            out += digits[b & 15];
        } else {
            out += ch;
        }
    }
}

// Escapes stand for bytes, so the code point is turned into UTF-8 first: U+00E9 is written
// "%C3%A9".
void percent_encode(std::string& out, char32_t c, EncodeSet set) {
    std::string bytes;
    text_helpers::append_utf8(bytes, c);
    percent_encode(out, bytes, set);
}

std::string percent_decode(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Both hex digits must lie inside the text, else the '%' is copied: "%4" and "%zz" come
        // out unchanged. Decoded output is not looked at again, so "%2541" gives "%41" and not
        // "A".
        if (bytes[i] == '%' && i + 2 < bytes.size() && is_hex(bytes[i + 1]) && is_hex(bytes[i + 2])) {
            out += static_cast<char>(hex_value(bytes[i + 1]) * 16 + hex_value(bytes[i + 2]));
            i += 2;
        } else {
            out += bytes[i];
        }
    }
    return out;
}

std::string utf8(const std::u32string& text) {
    std::string out;
    for (const char32_t c : text) text_helpers::append_utf8(out, c);
    return out;
}

std::u32string code_points(std::string_view text) {
    std::u32string out;
    // The loop has no step of its own and relies on next_char to move pos forward.
    for (std::size_t pos = 0; pos < text.size();) out += text_helpers::next_char(text, pos);
    return out;
}

bool forbidden_host(char32_t c) {
    switch (c) {
        case 0: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<': case '>':
        case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}

// Applied to a domain that is already percent-decoded, so a '%' found here is left from a broken
// or doubled escape.
bool forbidden_domain(char32_t c) { return forbidden_host(c) || c < 0x20 || c == '%' || c == 0x7F; }

// A scheme without a default gives none, which doesn't equal a port that was read, so parse keeps
// the port for it.
std::optional<uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

// Gives at least one part even for empty text, so callers may use back() unchecked. Empty parts
// are kept: "a..b." gives "a", "", "b" and "". The views point into text, which must outlive them.
std::vector<std::string_view> split_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t dot; (dot = text.find('.', start)) != std::string_view::npos; start = dot + 1)
        parts.push_back(text.substr(start, dot - start));
    parts.push_back(text.substr(start));
    return parts;
}

// An IPv4 part in decimal, octal ("0" prefix) or hexadecimal ("0x" prefix); values
// beyond 2^32 are capped, since any of them fails the address anyway.
std::optional<uint64_t> ipv4_number(std::string_view input) {
    if (input.empty()) return std::nullopt;
    int radix = 10;
    // The hexadecimal prefix has to be tested first, since both prefixes begin with '0'. A lone
    // "0" stays decimal, and a bare "0x" has no digits left and counts as 0.
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    uint64_t value = 0;
    for (const char c : input) {
        const bool ok = radix == 16 ? is_hex(c) : radix == 10 ? is_digit(c) : (c >= '0' && c <= '7');
        if (!ok) return std::nullopt;
        // The cap also keeps the product from overflowing, as at most 2^33 * 16 + 15 is computed.
        // 2^33 is above the highest limit in parse_ipv4, 2^32, so a capped value still fails
        // there.
        value = std::min<uint64_t>(value * radix + hex_value(c), uint64_t(1) << 33);
    }
    return value;
}

// Tells parse_host whether a domain must be read as IPv4. One trailing dot is ignored and only the
// last part counts, so "a.1" and "a.0x1" answer true and then fail in parse_ipv4 instead of
// passing as domains.
bool ends_in_number(std::string_view input) {
    auto parts = split_dots(input);
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    // Digits are enough even where ipv4_number refuses them: "09" is no octal number, yet it must
    // end as a failed address and not as a domain.
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
    return ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view input) {
    auto parts = split_dots(input);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return std::nullopt;
    std::vector<uint64_t> numbers;
    for (const auto part : parts) {
        const auto number = ipv4_number(part);
        if (!number) return std::nullopt;
        numbers.push_back(*number);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
        if (numbers[i] > 255) return std::nullopt;
    // With n parts the last one has 5 - n bytes to fill: it must be below 2^32 when alone and
    // below 256 as the fourth.
    if (numbers.back() >= (uint64_t(1) << (8 * (5 - numbers.size())))) return std::nullopt;
    uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
           std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// Takes the text between the brackets and returns the address in its short form, brackets
// included. Pieces are stored from the left as they are read; those after a "::" are then moved to
// the right end, and the zeros that address began with fill the gap.
std::optional<std::string> parse_ipv6(const std::u32string& input) {
    std::array<uint16_t, 8> address{};
    int piece = 0;
    std::optional<int> compress;
    std::size_t p = 0;
    const auto at = [&](std::size_t i) { return i < input.size() ? input[i] : eof; };
    if (at(p) == ':') {
        if (at(p + 1) != ':') return std::nullopt;
        p += 2;
        // compress is the index just after the "::". piece goes up as well, because "::" stands
        // for at least one zero piece.
        compress = ++piece;
    }
    while (at(p) != eof) {
        if (piece == 8) return std::nullopt;
        // The colon that ends a piece is consumed further down, so a colon met here is the second
        // of a "::". Only one "::" is allowed, since the lengths of two could not be told apart.
        if (at(p) == ':') {
            if (compress) return std::nullopt;
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        int length = 0;
        while (length < 4 && is_hex(at(p))) {
            value = value * 16 + hex_value(at(p));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0) return std::nullopt;
            // The digits were read as hexadecimal but are the first decimal part, so the pointer
            // returns to their start. The dotted form fills two pieces, hence the limit of 6 on
            // piece.
            p -= length;
            if (piece > 6) return std::nullopt;
            int numbers_seen = 0;
            while (at(p) != eof) {
                std::optional<unsigned> part;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4) ++p;
                    else return std::nullopt;
                }
                if (!is_digit(at(p))) return std::nullopt;
                while (is_digit(at(p))) {
                    const unsigned digit = at(p) - '0';
                    // No value means no digit has been read yet, which is different from 0: a part
                    // that is 0 takes no further digit, so "01" is refused.
                    if (!part) part = digit;
                    else if (*part == 0) return std::nullopt;
                    else part = *part * 10 + digit;
                    if (*part > 255) return std::nullopt;
                    ++p;
                }
                // Two decimal parts share a piece: "1.2" gives 1 * 0x100 + 2 = 0x0102. piece
                // therefore moves on only after the second and the fourth.
                address[piece] = static_cast<uint16_t>(address[piece] * 0x100 + *part);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        }
        if (at(p) == ':') {
            ++p;
            // A single colon at the end, as in "1:", is an error. In "1::" the second colon is
            // still ahead, so that text goes on to the next turn.
            if (at(p) == eof) return std::nullopt;
        } else if (at(p) != eof) {
            return std::nullopt;
        }
        address[piece++] = static_cast<uint16_t>(value);
    }
    if (compress) {
        // Counts the pieces read after the "::". For "1::2" piece is 3 and compress 2, so one swap
        // exchanges address[2] with address[7]. Going from the last piece backwards keeps their
        // order.
        int swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }

    // The first longest run of two or more zero pieces is written "::".
    int best = -1, best_length = 1;
    for (int i = 0; i < 8;) {
        int j = i;
        while (j < 8 && address[j] == 0) ++j;
        // The strict comparison keeps the earlier of two equal runs: 1:0:0:2:0:0:3:4 becomes
        // 1::2:0:0:3:4.
        if (j - i > best_length) {
            best = i;
            best_length = j - i;
        }
        // On a nonzero piece j equals i, and the step by one keeps the loop from standing still.
        i = j == i ? i + 1 : j;
    }
    static const char* digits = "0123456789abcdef";
    std::string out = "[";
    bool ignore0 = false;
    for (int i = 0; i < 8; ++i) {
        if (ignore0 && address[i] == 0) continue;
        ignore0 = false;
        if (i == best) {
            // The piece before the run has written its own ':', so one more makes "::". A run at
            // index 0 has no piece before it and writes both.
            out += i == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        std::string hex;
        // Taken from the low digit up, which leaves out leading zeros. For 0 the loop doesn't run,
        // and the next line writes "0".
        for (uint16_t v = address[i]; v; v >>= 4) hex.insert(hex.begin(), digits[v & 15]);
        out += hex.empty() ? "0" : hex;
        if (i != 7) out += ':';
    }
    return out + "]";
}

struct IdnaCloser {
    void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// The first call opens the handle and later calls share it. A failed open is remembered too, and
// domain_to_ascii then gives none for the names that need ICU.
const UIDNA* uts46() {
    static const std::unique_ptr<UIDNA, IdnaCloser> idna = [] {
        UErrorCode status = U_ZERO_ERROR;
        // Nontransitional processing keeps the German sharp s as a letter of its own instead of
        // mapping it to "ss". The two checks report bad right-to-left and joiner use through
        // info.errors, not through status.
        UIDNA* opened = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                            UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                        &status);
        return std::unique_ptr<UIDNA, IdnaCloser>(U_SUCCESS(status) ? opened : nullptr);
    }();
    return idna.get();
}

}  // namespace

bool is_special_scheme(std::string_view scheme) {
    return scheme == "ftp" || scheme == "file" || scheme == "http" || scheme == "https" || scheme == "ws" ||
           scheme == "wss";
}

std::optional<std::string> domain_to_ascii(std::string_view domain) {
    std::string result;
    bool plain = true;
    for (const char c : domain) plain = plain && static_cast<unsigned char>(c) < 0x80;
    if (plain) {
        // A label starting with "xn--" holds encoded Unicode that has to be validated, so such a
        // domain goes to ICU even though it is ASCII.
        for (const auto label : split_dots(domain))
            if (label.size() >= 4 && lower(label[0]) == 'x' && lower(label[1]) == 'n' && label[2] == '-' &&
                label[3] == '-')
                plain = false;
    }
    if (plain) {
        // ASCII without punycode labels: UTS #46 only lowercases it.
        for (const char c : domain) result += static_cast<char>(lower(c));
    } else {
        const UIDNA* idna = uts46();
        if (!idna) return std::nullopt;
        // The size is a first guess. On overflow ICU reports the length it needs, and the second
        // attempt uses that plus one byte for the terminator.
        std::string out(domain.size() * 4 + 64, '\0');
        for (int attempt = 0; attempt < 2; ++attempt) {
            UErrorCode status = U_ZERO_ERROR;
            UIDNAInfo info = UIDNA_INFO_INITIALIZER;
            const int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                                                          out.data(), static_cast<int32_t>(out.size()), &info, &status);
            if (status == U_BUFFER_OVERFLOW_ERROR) {
                out.assign(static_cast<std::size_t>(length) + 1, '\0');
                continue;
            }
            if (U_FAILURE(status)) return std::nullopt;
            // The URL Standard turns CheckHyphens and VerifyDnsLength off; ICU reports
            // them regardless, so those errors are set aside.
            const uint32_t ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                     UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                     UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
            if (info.errors & ~ignored) return std::nullopt;
            result.assign(out.data(), static_cast<std::size_t>(length));
            break;
        }
    }
    // Catches an empty domain as well as one that maps to nothing, such as a lone soft hyphen.
    if (result.empty()) return std::nullopt;
    return result;
}

// Brackets are tested first because '[', ']' and ':' are forbidden characters in the other forms.
std::optional<std::string> parse_host(std::string_view input, bool opaque) {
    if (!input.empty() && input.front() == '[') {
        if (input.back() != ']' || input.size() < 2) return std::nullopt;
        return parse_ipv6(code_points(input.substr(1, input.size() - 2)));
    }
    if (opaque) {
        // An opaque host is neither decoded nor lowercased, so "A%41" stays as written. Empty
        // input passes and gives an empty host, which parse allows for non-special schemes.
        for (const char32_t c : code_points(input))
            if (forbidden_host(c)) return std::nullopt;
        std::string out;
        percent_encode(out, input, EncodeSet::c0_control);
        return out;
    }
    // Decoding has to come before the IDNA step: "ex%41mple" becomes "exAmple" and then "example".
    const std::string domain = utf8(code_points(percent_decode(input)));
    auto ascii = domain_to_ascii(domain);
    if (!ascii) return std::nullopt;
    // Tested on the final text, because decoding and mapping can both bring in forbidden
    // characters: "a%2Fb" has turned into "a/b" by now.
    for (const char c : *ascii)
        if (forbidden_domain(static_cast<unsigned char>(c))) return std::nullopt;
    if (ends_in_number(*ascii)) return parse_ipv4(*ascii);
    return ascii;
}

std::string Url::href() const {
    std::string out = scheme + ":";
    if (host) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) out += ":" + password;
            out += "@";
        }
        out += *host;
        if (port) out += ":" + std::to_string(*port);
    }
    if (opaque_path) {
        out += path.empty() ? std::string() : path.front();
    } else {
        if (!host && path.size() > 1 && path.front().empty()) out += "/.";
        for (const auto& segment : path) out += "/" + segment;
    }
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

namespace {

enum class State {
    scheme_start, scheme, special_authority_slashes, special_authority_ignore_slashes, path_or_authority, authority,
    host, port, file, file_slash, file_host, path_start, path, opaque_path, query, fragment
};

// The escaped forms count too, because the path set leaves '%' alone and "%2e" reaches path_buffer
// unchanged.
bool is_single_dot(const std::string& s) { return s == "." || s == "%2e" || s == "%2E"; }

bool is_double_dot(std::string s) {
    for (auto& c : s) c = static_cast<char>(lower(static_cast<unsigned char>(c)));
    return s == ".." || s == ".%2e" || s == "%2e." || s == "%2e%2e";
}

// Accepts "C:" and "C|" alike. parse writes the bar as ':' when the letter becomes the first
// segment of a file path.
bool is_drive_letter(const std::string& s) { return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|'); }

bool is_normalized_drive_letter(const std::string& s) { return is_drive_letter(s) && s[1] == ':'; }

// Controls and spaces go from both ends only, while tabs and line breaks go from everywhere. A
// space inside is left for the states to encode or refuse.
std::u32string prepared(std::string_view input) {
    std::u32string all = code_points(input);
    std::size_t start = 0, end = all.size();
    while (start < end && all[start] <= 0x20) ++start;
    while (end > start && all[end - 1] <= 0x20) --end;
    std::u32string out;
    for (std::size_t i = start; i < end; ++i)
        if (all[i] != '\t' && all[i] != '\n' && all[i] != '\r') out += all[i];
    return out;
}

void shorten_path(Url& url) {
    if (url.scheme == "file" && url.path.size() == 1 && is_normalized_drive_letter(url.path[0])) return;
    if (!url.path.empty()) url.path.pop_back();
}

}  // namespace

// Takes one code point a turn, and eof as a last one so that the current state can finish. A state
// that leaves a character to its successor does --p, and the loop's ++p then brings the same
// character round again. buffer collects raw text for several states, so each must clear it before
// another one fills it.
std::optional<Url> parse(std::string_view raw) {
    const std::u32string input = prepared(raw);
    Url url;
    State state = State::scheme_start;
    std::u32string buffer;
    bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;
    std::string path_buffer;  // the path segment under way, already encoded
    const auto size = static_cast<std::ptrdiff_t>(input.size());
    // The pointer steps back before the start at times, as the standard's does.
    const auto at = [&](std::ptrdiff_t i) { return i >= 0 && i < size ? input[i] : eof; };
    const auto special = [&] { return is_special_scheme(url.scheme); };

    for (std::ptrdiff_t p = 0;; ++p) {
        const char32_t c = at(p);
        switch (state) {
            case State::scheme_start:
                if (!is_alpha(c)) return std::nullopt;  // no base to be relative to
                buffer += lower(c);
                state = State::scheme;
                break;
            case State::scheme:
                if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
                    buffer += lower(c);
                } else if (c == ':') {
                    url.scheme = utf8(buffer);
                    buffer.clear();
                    if (url.scheme == "file") {
                        state = State::file;
                    } else if (special()) {
                        state = State::special_authority_slashes;
                    } else if (at(p + 1) == '/') {
                        state = State::path_or_authority;
                        ++p;
                    } else {
                        url.opaque_path = true;
                        // The opaque path state and href both use path.front(), so the single text
                        // must exist even when nothing follows the colon.
                        url.path.assign(1, std::string());
                        state = State::opaque_path;
                    }
                } else {
                    return std::nullopt;
                }
                break;
            case State::special_authority_slashes:
                state = State::special_authority_ignore_slashes;
                if (c == '/' && at(p + 1) == '/') ++p;
                else --p;
                break;
            case State::special_authority_ignore_slashes:
                if (c != '/' && c != '\\') {
                    state = State::authority;
                    --p;
                }
                break;
            case State::path_or_authority:
                if (c == '/') {
                    state = State::authority;
                } else {
                    state = State::path;
                    --p;
                }
                break;
            case State::authority:
                if (c == '@') {
                    // An earlier '@' turns out to belong to the credentials and is put back in
                    // encoded form: "a@b@h" gives the user name "a%40b" and the host "h".
                    if (at_sign_seen) buffer.insert(0, U"%40");
                    at_sign_seen = true;
                    for (const char32_t b : buffer) {
                        // Only the first ':' parts the name from the password. Later ones are
                        // encoded as "%3A".
                        if (b == ':' && !password_token_seen) {
                            password_token_seen = true;
                            continue;
                        }
                        percent_encode(password_token_seen ? url.password : url.username, b, EncodeSet::userinfo);
                    }
                    buffer.clear();
                } else if (c == eof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
                    if (at_sign_seen && buffer.empty()) return std::nullopt;
                    // The text since the last '@' is host and port, so p goes back to just before
                    // it and the host state reads it again. The count is right because buffer was
                    // emptied at '@', together with any "%40" put in front.
                    p -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
                    buffer.clear();
                    state = State::host;
                } else {
                    buffer += c;
                }
                break;
            case State::host:
                // Inside brackets a colon belongs to the IPv6 address and doesn't start a port.
                if (c == ':' && !inside_brackets) {
                    if (buffer.empty()) return std::nullopt;
                    url.host = parse_host(utf8(buffer), !special());
                    if (!url.host) return std::nullopt;
                    buffer.clear();
                    state = State::port;
                } else if (c == eof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
                    --p;
                    if (special() && buffer.empty()) return std::nullopt;
                    url.host = parse_host(utf8(buffer), !special());
                    if (!url.host) return std::nullopt;
                    buffer.clear();
                    state = State::path_start;
                } else {
                    if (c == '[') inside_brackets = true;
                    if (c == ']') inside_brackets = false;
                    buffer += c;
                }
                break;
            case State::port:
                if (is_digit(c)) {
                    buffer += c;
                } else if (c == eof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
                    if (!buffer.empty()) {
                        uint32_t port = 0;
                        for (const char32_t d : buffer) {
                            port = port * 10 + (d - '0');
                            // Tested after each digit, so a long row of digits can't overflow
                            // port. Leading zeros do no harm: "0080" is 80.
                            if (port > 65535) return std::nullopt;
                        }
                        url.port = static_cast<uint16_t>(port);
                        if (default_port(url.scheme) == url.port) url.port.reset();
                        buffer.clear();
                    }
                    state = State::path_start;
                    --p;
                } else {
                    return std::nullopt;
                }
                break;
            case State::file:
                url.scheme = "file";
                url.host = "";
                if (c == '/' || c == '\\') {
                    state = State::file_slash;
                } else {
                    state = State::path;
                    --p;
                }
                break;
            case State::file_slash:
                if (c == '/' || c == '\\') {
                    state = State::file_host;
                } else {
                    state = State::path;
                    --p;
                }
                break;
            case State::file_host:
                if (c == eof || c == '/' || c == '\\' || c == '?' || c == '#') {
                    --p;
                    if (is_drive_letter(utf8(buffer))) {
                        // The drive letter stays in the buffer and becomes the first segment.
                        path_buffer = utf8(buffer);
                        buffer.clear();
                        state = State::path;
                    } else if (buffer.empty()) {
                        url.host = "";
                        state = State::path_start;
                    } else {
                        url.host = parse_host(utf8(buffer), false);
                        if (!url.host) return std::nullopt;
                        if (*url.host == "localhost") url.host = "";
                        buffer.clear();
                        state = State::path_start;
                    }
                } else {
                    buffer += c;
                }
                break;
            case State::path_start:
                if (special()) {
                    state = State::path;
                    if (c != '/' && c != '\\') --p;
                } else if (c == '?') {
                    url.query = "";
                    state = State::query;
                } else if (c == '#') {
                    url.fragment = "";
                    state = State::fragment;
                } else if (c != eof) {
                    state = State::path;
                    if (c != '/') --p;
                }
                break;
            case State::path:
                if (c == eof || c == '/' || (special() && c == '\\') || c == '?' || c == '#') {
                    const bool slash = c == '/' || (special() && c == '\\');
                    if (is_double_dot(path_buffer)) {
                        shorten_path(url);
                        // An empty last segment keeps the closing slash when the path ends in
                        // dots: "/a/b/.." drops "b" and is written "/a/".
                        if (!slash) url.path.emplace_back();
                    } else if (is_single_dot(path_buffer) && !slash) {
                        url.path.emplace_back();
                    } else if (!is_single_dot(path_buffer)) {
                        if (url.scheme == "file" && url.path.empty() && is_drive_letter(path_buffer))
                            path_buffer[1] = ':';
                        url.path.push_back(path_buffer);
                    }
                    path_buffer.clear();
                    if (c == '?') {
                        url.query = "";
                        state = State::query;
                    }
                    if (c == '#') {
                        url.fragment = "";
                        state = State::fragment;
                    }
                } else {
                    percent_encode(path_buffer, c, EncodeSet::path);
                }
                break;
            case State::opaque_path:
                if (c == '?') {
                    url.query = "";
                    state = State::query;
                } else if (c == '#') {
                    url.fragment = "";
                    state = State::fragment;
                } else if (c != eof) {
                    percent_encode(url.path.front(), c, EncodeSet::c0_control);
                }
                break;
            case State::query:
                if (c != eof && c != '#') {
                    buffer += c;
                } else {
                    // Encoded only now, as one text. Special schemes also encode the apostrophe.
                    percent_encode(*url.query, utf8(buffer), special() ? EncodeSet::special_query : EncodeSet::query);
                    buffer.clear();
                    if (c == '#') {
                        url.fragment = "";
                        state = State::fragment;
                    }
                }
                break;
            case State::fragment:
                if (c != eof) percent_encode(*url.fragment, c, EncodeSet::fragment);
                break;
        }
        // Tested after the switch, so a state that stepped back at eof has p below size again and
        // its successor gets a turn at eof too.
        if (p >= size) break;
    }
    return url;
}

}  // namespace quenbar::url
