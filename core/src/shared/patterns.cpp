/*
 * Translates patterns from the core's dialect into PCRE2 syntax, compiles them and runs them under
 * resource limits. Translator makes one pass from left to right, keeping a stack of flags for the
 * open groups, and spells out the Unicode classes as properties because the code is compiled
 * without PCRE2_UCP. A Pattern owns its compiled code and match context; results land in a buffer
 * per thread, from which find and find_whole copy before returning. A bad pattern throws
 * std::invalid_argument at construction, while a match that hits a limit throws MatchError, which
 * keeps it distinct from no match.
 */
#include "shared/patterns.h"

// pcre2.h maps its generic names to the 8-bit library by this macro, so it must be defined before
// the include.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cctype>
#include <memory>

namespace quenbar::patterns {

namespace {

// Unicode \w of the dialect: Alphabetic, marks, decimal digits, connectors, joiners.
constexpr std::string_view kWordBody = "\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\x{200C}\\x{200D}";
// Unicode \s of the dialect is the White_Space property (PCRE2's own \s misses U+0085).
constexpr std::string_view kSpace = "\\p{White_Space}";
constexpr std::string_view kNotSpace = "\\P{White_Space}";

// Generous for prose, small enough that a pathological pattern/text pair gives up quickly.
constexpr uint32_t kMatchLimit = 5'000'000;
// The depth and heap limits bind the interpreter; JIT-compiled code does not use them and is held
// by the match limit.
constexpr uint32_t kDepthLimit = 10'000;
// PCRE2 takes this limit in kibibytes, so it amounts to 64 MiB.
constexpr uint32_t kHeapLimitKiB = 64 * 1024;

// The flags in force inside one open group. PCRE2's own i folds by Unicode in UTF mode, so k would
// also match the Kelvin sign; when ascii and caseless are both set, that flag is kept off and
// letters are expanded by hand.
struct GroupState {
    bool ascii = false;
    bool caseless = false;
    // What PCRE2 itself believes about caseless matching inside this group.
    bool engine_caseless = false;
};

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char other_case(char c) {
    return std::islower(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(c))
                                                       : static_cast<char>(std::tolower(c));
}

// Reads the length from the lead byte, e.g. 0xE2 gives 3. A stray continuation byte counts as 1,
// so the scan still advances.
std::size_t utf8_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

class Translator {
public:
    explicit Translator(std::string_view pattern) : in_(pattern) { groups_.push_back({}); }

    std::string run() {
        while (pos_ < in_.size()) {
            if (in_class_) {
                class_char();
            } else {
                plain_char();
            }
        }
        // The entry pushed by the constructor stands for the top level and is never popped, so any
        // other size means a group was left open.
        if (in_class_ || groups_.size() != 1) fail("unbalanced pattern");
        return out_;
    }

private:
    [[noreturn]] void fail(const char* what) const {
        throw std::invalid_argument(std::string("pattern ") + std::string(in_) + ": " + what);
    }

    GroupState& state() { return groups_.back(); }

    void plain_char() {
        char c = in_[pos_];
        switch (c) {
        case '\\': escape(false); return;
        case '[': open_class(); return;
        case '(': open_group(); return;
        case ')':
            if (groups_.size() == 1) fail("unbalanced ')'");
            // Brings back the flags of the enclosing group, just as PCRE2 does for its own flags
            // at this parenthesis.
            groups_.pop_back();
            out_ += ')';
            ++pos_;
            return;
        default: break;
        }
        // A class keeps a following quantifier on a single item: a+ becomes [aA]+.
        if (state().ascii && state().caseless && is_ascii_letter(c)) {
            out_ += '[';
            out_ += c;
            out_ += other_case(c);
            out_ += ']';
            ++pos_;
            return;
        }
        copy_char();
    }

    void copy_char() {
        std::size_t n = utf8_length(static_cast<unsigned char>(in_[pos_]));
        out_.append(in_.substr(pos_, n));
        pos_ += n;
    }

    // Flag groups are parsed here because their flags change how later characters are translated.
    // For other forms, such as (?: or a lookahead, only the parenthesis is written now and the
    // rest follows as ordinary characters.
    void open_group() {
        ++pos_;
        GroupState next = state();
        if (pos_ < in_.size() && in_[pos_] == '?') {
            std::size_t flags_end = pos_ + 1;
            while (flags_end < in_.size() && (std::isalpha(static_cast<unsigned char>(in_[flags_end])) ||
                                              in_[flags_end] == '-')) {
                ++flags_end;
            }
            bool is_flag_group = flags_end > pos_ + 1 && flags_end < in_.size() &&
                                 (in_[flags_end] == ':' || in_[flags_end] == ')');
            if (is_flag_group) {
                std::string_view flags = in_.substr(pos_ + 1, flags_end - pos_ - 1);
                bool standalone = in_[flags_end] == ')';
                pos_ = flags_end + 1;
                // A standalone (?i) changes the current group up to its end; (?i:...) changes only
                // the copy that is pushed for the new group.
                GroupState& target = standalone ? state() : next;
                std::string emitted = apply_flags(flags, target);
                if (standalone) {
                    // The u flag exists only in the dialect, so (?-u) alone may leave nothing to
                    // emit, and (?-u:\w) becomes (?:\w).
                    if (!emitted.empty()) out_ += "(?" + emitted + ")";
                } else {
                    out_ += emitted.empty() ? "(?:" : "(?" + emitted + ":";
                    groups_.push_back(next);
                }
                return;
            }
        }
        out_ += '(';
        groups_.push_back(next);
        // A group name is copied as written, never case-expanded.
        std::string_view rest = in_.substr(pos_);
        if (rest.starts_with("?P<") || (rest.starts_with("?<") && !rest.starts_with("?<=") && !rest.starts_with("?<!"))) {
            std::size_t close = rest.find('>');
            if (close == std::string_view::npos) fail("unterminated group name");
            out_.append(rest.substr(0, close + 1));
            pos_ += close + 1;
        }
    }

    // Applies dialect flags to a group state and gives the PCRE2 flags to emit.
    std::string apply_flags(std::string_view flags, GroupState& target) {
        std::string on, off;
        bool negate = false;
        for (char f : flags) {
            if (f == '-') {
                negate = true;
                continue;
            }
            switch (f) {
            // Inverted on purpose of the field: switching u off is what switches ascii on.
            case 'u': target.ascii = negate; break;
            case 'i': target.caseless = !negate; break;
            case 'm':
            case 's':
            case 'U': (negate ? off : on) += f; break;
            default: fail("unsupported flag");
            }
        }
        // Emits i only when the engine's setting has to change. After (?i), the group (?-u: wants
        // it off while engine_caseless is true, so -i is written.
        bool wanted = target.caseless && !target.ascii;
        if (wanted != target.engine_caseless) {
            (wanted ? on : off) += 'i';
            target.engine_caseless = wanted;
        }
        return off.empty() ? on : on + "-" + off;
    }

    void open_class() {
        in_class_ = true;
        out_ += '[';
        ++pos_;
        if (pos_ < in_.size() && in_[pos_] == '^') {
            out_ += '^';
            ++pos_;
        }
        // A ] in first place is a member, not the end. Taking it here keeps class_char from
        // closing the class: []a] becomes [\]a].
        if (pos_ < in_.size() && in_[pos_] == ']') {
            out_ += "\\]";
            ++pos_;
        }
    }

    void class_char() {
        char c = in_[pos_];
        if (c == ']') {
            in_class_ = false;
            out_ += ']';
            ++pos_;
            return;
        }
        if (c == '\\') {
            escape(true);
            return;
        }
        if (c == '[') {
            // A POSIX name such as [:alpha:] is copied whole, so that its inner ] does not end the
            // class.
            if (in_.substr(pos_, 2) == "[:") {
                std::size_t end = in_.find(":]", pos_ + 2);
                if (end == std::string_view::npos) fail("unterminated class name");
                out_.append(in_.substr(pos_, end + 2 - pos_));
                pos_ = end + 2;
                return;
            }
            fail("nested classes are not supported");
        }
        std::string_view two = in_.substr(pos_, 2);
        // In the dialect these are set operators, while PCRE2 would by default read them as plain
        // characters, so they are refused instead of changing meaning. A -- right before ] passes,
        // since in [+--] it ends a range.
        if (two == "&&" || two == "~~" || (two == "--" && pos_ + 2 < in_.size() && in_[pos_ + 2] != ']')) {
            fail("class set operations are not supported");
        }
        if (state().ascii && state().caseless && is_ascii_letter(c)) {
            // A range is doubled as a unit: [a-f] becomes [a-fA-F]. Expanding its ends one by one
            // would give aA-fF, which is a different set.
            if (in_.substr(pos_ + 1, 1) == "-" && pos_ + 2 < in_.size() && is_ascii_letter(in_[pos_ + 2])) {
                char last = in_[pos_ + 2];
                out_ += c;
                out_ += '-';
                out_ += last;
                out_ += other_case(c);
                out_ += '-';
                out_ += other_case(last);
                pos_ += 3;
                return;
            }
            out_ += c;
            out_ += other_case(c);
            ++pos_;
            return;
        }
        copy_char();
    }

    // Called with pos_ on the backslash. Inside an ASCII group \d, \w, \s and \b skip the Unicode
    // expansion and are copied as they are.
    void escape(bool in_class) {
        if (pos_ + 1 >= in_.size()) fail("trailing backslash");
        char e = in_[pos_ + 1];
        bool ascii = state().ascii;
        pos_ += 2;
        switch (e) {
        case 'u':
        case 'U':
        case 'x': hex_escape(e); return;
        case 'p':
        case 'P': {
            out_ += '\\';
            out_ += e;
            if (pos_ < in_.size() && in_[pos_] == '{') {
                std::size_t end = in_.find('}', pos_);
                if (end == std::string_view::npos) fail("unterminated property");
                out_.append(in_.substr(pos_, end + 1 - pos_));
                pos_ = end + 1;
            } else if (pos_ < in_.size()) {
                copy_char();
            }
            return;
        }
        default: break;
        }
        if (!ascii && std::string_view("dDwWsSbB").find(e) != std::string_view::npos) {
            unicode_class(e, in_class);
            return;
        }
        // ASCII classes and every other escape mean the same in PCRE2 without UCP.
        out_ += '\\';
        // Steps back onto the escaped character so that copy_char takes it whole, even when it is
        // several bytes long.
        --pos_;
        copy_char();
    }

    void hex_escape(char kind) {
        std::string digits;
        if (pos_ < in_.size() && in_[pos_] == '{') {
            std::size_t end = in_.find('}', pos_);
            if (end == std::string_view::npos) fail("unterminated escape");
            digits = std::string(in_.substr(pos_ + 1, end - pos_ - 1));
            pos_ = end + 1;
        } else {
            std::size_t width = kind == 'x' ? 2 : kind == 'u' ? 4 : 8;
            digits = std::string(in_.substr(pos_, width));
            pos_ += digits.size();
            if (digits.size() != width) fail("short escape");
        }
        for (char d : digits) {
            if (!std::isxdigit(static_cast<unsigned char>(d))) fail("bad hexadecimal escape");
        }
        out_ += "\\x{" + digits + "}";
    }

    // Inside a class only members can be added. \D and \S have a negated property to stand for
    // them, but \W would have to negate a whole list, and \b and \B match positions, so these fail
    // there.
    void unicode_class(char e, bool in_class) {
        const std::string word = std::string(kWordBody);
        if (in_class) {
            switch (e) {
            case 'd': out_ += "\\p{Nd}"; return;
            case 'D': out_ += "\\P{Nd}"; return;
            case 'w': out_ += word; return;
            case 's': out_.append(kSpace); return;
            case 'S': out_.append(kNotSpace); return;
            default: fail("this escape cannot stand inside a class");
            }
        }
        switch (e) {
        case 'd': out_ += "\\p{Nd}"; return;
        case 'D': out_ += "\\P{Nd}"; return;
        case 'w': out_ += "[" + word + "]"; return;
        case 'W': out_ += "[^" + word + "]"; return;
        case 's': out_.append(kSpace); return;
        case 'S': out_.append(kNotSpace); return;
        // A boundary is spelled as two lookaround pairs, word before and none after or the
        // reverse, which consume nothing. In "fix" it matches at 0 and 3. The outer group confines
        // the alternation.
        case 'b':
            out_ += "(?:(?<=[" + word + "])(?![" + word + "])|(?<![" + word + "])(?=[" + word + "]))";
            return;
        case 'B':
            out_ += "(?:(?<=[" + word + "])(?=[" + word + "])|(?<![" + word + "])(?![" + word + "]))";
            return;
        default: break;
        }
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    std::string out_;
    bool in_class_ = false;
    std::vector<GroupState> groups_;
};

}  // namespace

std::string translate(std::string_view pattern) { return Translator(pattern).run(); }

Pattern::Pattern(std::string_view pattern) : source_(pattern) {
    std::string translated = translate(pattern);
    pcre2_compile_context* compile_context = pcre2_compile_context_create(nullptr);
    // Fixes \n as the only line break, whatever default the library was built with; this governs
    // the dot and, under (?m), ^ and $.
    pcre2_set_newline(compile_context, PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    // PCRE2_DOLLAR_ENDONLY keeps $ from matching before a final line break, except under (?m).
    // PCRE2_NEVER_BACKSLASH_C refuses \C, which could stop inside a UTF-8 character.
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                          PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C, &error, &offset,
                          compile_context);
    pcre2_compile_context_free(compile_context);
    if (code_ == nullptr) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        // No cleanup is due here: the destructor does not run after a throwing constructor, but
        // the compile context is already freed and code_ is null.
        throw std::invalid_argument("pattern " + source_ + ": " + reinterpret_cast<char*>(message));
    }
    // Without JIT the interpreter still matches, only slower.
    pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
    uint32_t captures = 0;
    pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &captures);
    group_count_ = captures;
    context_ = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context_, kMatchLimit);
    pcre2_set_depth_limit(context_, kDepthLimit);
    pcre2_set_heap_limit(context_, kHeapLimitKiB);
}

Pattern::~Pattern() {
    pcre2_match_context_free(context_);
    pcre2_code_free(code_);
}

Pattern::Pattern(Pattern&& other) noexcept
    : source_(std::move(other.source_)),
      code_(other.code_),
      context_(other.context_),
      group_count_(other.group_count_) {
    // Leaves a single owner. The destructor of the moved-from pattern then passes null to the
    // PCRE2 free functions, which accept it; such a pattern must not be matched with.
    other.code_ = nullptr;
    other.context_ = nullptr;
}

// One buffer per thread serves all patterns and grows to the largest pair count asked for. The
// next match on the same thread overwrites it, while matches on other threads do not touch it.
pcre2_match_data* thread_match_data(std::size_t pairs) {
    struct Free {
        void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
    };
    thread_local std::unique_ptr<pcre2_match_data, Free> data;
    if (!data || pcre2_get_ovector_count(data.get()) < pairs) {
        data.reset(pcre2_match_data_create(static_cast<uint32_t>(pairs), nullptr));
        if (!data) throw MatchError("out of memory");
    }
    return data.get();
}

// Returns null for no match and throws on any other error. The offsets lie in the thread's buffer,
// so they must be read before another match runs on this thread.
const std::size_t* Pattern::run(std::string_view subject, std::size_t from, Utf utf, int& groups) const {
    pcre2_match_data* data = thread_match_data(group_count_ + 1);
    // Passing from as an offset, instead of cutting the subject, lets ^ and lookbehinds see the
    // text before it. Utf::checked is the caller's promise of valid UTF-8: PCRE2 then skips its
    // own check, and invalid bytes would be undefined behaviour.
    groups = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from,
                         utf == Utf::checked ? PCRE2_NO_UTF_CHECK : 0, data, context_);
    if (groups == PCRE2_ERROR_NOMATCH) return nullptr;
    if (groups < 0) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(groups, message, sizeof message);
        throw MatchError(reinterpret_cast<char*>(message));
    }
    return pcre2_get_ovector_pointer(data);
}

std::optional<Match> Pattern::find(std::string_view subject, std::size_t from, Utf utf) const {
    int groups = 0;
    const PCRE2_SIZE* ovector = run(subject, from, utf, groups);
    if (!ovector) return std::nullopt;
    Match match;
    match.groups.resize(group_count_ + 1);
    // PCRE2 returns the highest group that took part plus one. For (a)|(b) on "b" that is 3, with
    // group 1 unset; on "a" it is 2, and group 2 stays empty without being read.
    for (std::size_t i = 0; i <= group_count_ && i < static_cast<std::size_t>(groups); ++i) {
        if (ovector[2 * i] != PCRE2_UNSET) match.groups[i] = Span{ovector[2 * i], ovector[2 * i + 1]};
    }
    return match;
}

// Skips the vector of groups that find allocates, for callers that need only the bounds of the
// match.
std::optional<Span> Pattern::find_whole(std::string_view subject, std::size_t from, Utf utf) const {
    int groups = 0;
    const PCRE2_SIZE* ovector = run(subject, from, utf, groups);
    if (!ovector) return std::nullopt;
    return Span{ovector[0], ovector[1]};
}

}  // namespace quenbar::patterns
