#include "text/word_break.h"

#include <unicode/uchar.h>

#include <array>
#include <memory>
#include <span>

#include "shared/text_helpers.h"

namespace quenbar::word_break {

namespace {

enum class Wb : uint8_t {
    other,
    cr,
    lf,
    newline,
    extend,
    zwj,
    regional_indicator,
    format,
    katakana,
    hebrew_letter,
    aletter,
    single_quote,
    double_quote,
    midnumlet,
    midletter,
    midnum,
    numeric,
    extendnumlet,
    wsegspace,
};
// Classes fit in five bits; the pair table keeps a power-of-two row for them.
constexpr std::size_t kClasses = 32;
static_assert(static_cast<std::size_t>(Wb::wsegspace) < kClasses);

Wb icu_class(char32_t c) {
    switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_WORD_BREAK)) {
    case U_WB_CR: return Wb::cr;
    case U_WB_LF: return Wb::lf;
    case U_WB_NEWLINE: return Wb::newline;
    case U_WB_EXTEND: return Wb::extend;
    case U_WB_ZWJ: return Wb::zwj;
    case U_WB_REGIONAL_INDICATOR: return Wb::regional_indicator;
    case U_WB_FORMAT: return Wb::format;
    case U_WB_KATAKANA: return Wb::katakana;
    case U_WB_HEBREW_LETTER: return Wb::hebrew_letter;
    case U_WB_ALETTER: return Wb::aletter;
    case U_WB_SINGLE_QUOTE: return Wb::single_quote;
    case U_WB_DOUBLE_QUOTE: return Wb::double_quote;
    case U_WB_MIDNUMLET: return Wb::midnumlet;
    case U_WB_MIDLETTER: return Wb::midletter;
    case U_WB_MIDNUM: return Wb::midnum;
    case U_WB_NUMERIC: return Wb::numeric;
    case U_WB_EXTENDNUMLET: return Wb::extendnumlet;
    case U_WB_WSEGSPACE: return Wb::wsegspace;
    default: return Wb::other;
    }
}

bool icu_letter_or_digit(char32_t c) {
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
    int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// What the rules need of one code point, in one byte so a chapter's units stay in
// the cache: the class, whether it is a letter or digit, and whether it is
// Extended_Pictographic, looked up only after a zero-width joiner, the one place a
// rule reads it.
class Unit {
public:
    Unit() = default;
    explicit Unit(Wb wb, bool letter_or_digit = false, bool pictographic = false)
        : bits_(static_cast<uint8_t>(static_cast<uint8_t>(wb) | (letter_or_digit ? kLetterOrDigit : 0) |
                                     (pictographic ? kPictographic : 0))) {}

    Wb wb() const { return static_cast<Wb>(bits_ & kClassBits); }
    bool letter_or_digit() const { return (bits_ & kLetterOrDigit) != 0; }
    bool pictographic() const { return (bits_ & kPictographic) != 0; }
    Unit with_pictographic() const { return Unit(wb(), letter_or_digit(), true); }

private:
    static constexpr uint8_t kClassBits = 0x1F;
    static constexpr uint8_t kLetterOrDigit = 0x20;
    static constexpr uint8_t kPictographic = 0x40;
    uint8_t bits_;  // no default value: a chapter's units are all written before any is read
};

using AsciiUnits = std::array<Unit, 128>;

// Prose is mostly ASCII: its classes come from a table made once from ICU, so the
// property lookups are paid only for the other characters.
const AsciiUnits& ascii_units() {
    static const AsciiUnits units = [] {
        AsciiUnits out{};
        for (char32_t c = 0; c < 128; ++c) out[c] = Unit(icu_class(c), icu_letter_or_digit(c));
        return out;
    }();
    return units;
}

bool ignorable(Wb wb) { return wb == Wb::extend || wb == Wb::format || wb == Wb::zwj; }
bool is_newline(Wb wb) { return wb == Wb::cr || wb == Wb::lf || wb == Wb::newline; }
bool ahletter(Wb wb) { return wb == Wb::aletter || wb == Wb::hebrew_letter; }
bool mid_letter_q(Wb wb) { return wb == Wb::midletter || wb == Wb::midnumlet || wb == Wb::single_quote; }
bool mid_num_q(Wb wb) { return wb == Wb::midnum || wb == Wb::midnumlet || wb == Wb::single_quote; }

std::ptrdiff_t previous_significant(std::span<const Unit> units, std::ptrdiff_t k) {
    while (k >= 0 && ignorable(units[k].wb())) --k;
    return k;
}

std::size_t next_significant(std::span<const Unit> units, std::size_t k) {
    while (k < units.size() && ignorable(units[k].wb())) ++k;
    return k;
}

// The rules in full: whether there is a boundary between units i - 1 and i.
bool rules_break_before(std::span<const Unit> units, std::size_t i) {
    Wb prev = units[i - 1].wb();
    Wb cur = units[i].wb();
    if (prev == Wb::cr && cur == Wb::lf) return false;                   // WB3
    if (is_newline(prev) || is_newline(cur)) return true;                // WB3a, WB3b
    if (prev == Wb::zwj && units[i].pictographic()) return false;          // WB3c
    if (prev == Wb::wsegspace && cur == Wb::wsegspace) return false;     // WB3d
    if (ignorable(cur)) return false;                                    // WB4

    // WB4: the left side is the last character before the ignorable tail, unless
    // that tail follows the start or a line break, where it stands by itself.
    std::ptrdiff_t l = previous_significant(units, static_cast<std::ptrdiff_t>(i) - 1);
    if (l < 0 || is_newline(units[l].wb())) return true;
    Wb left = units[l].wb();
    std::ptrdiff_t ll = previous_significant(units, l - 1);
    Wb left2 = ll >= 0 && !is_newline(units[ll].wb()) ? units[ll].wb() : Wb::other;
    std::size_t r = next_significant(units, i + 1);
    Wb right2 = r < units.size() ? units[r].wb() : Wb::other;

    if (ahletter(left) && ahletter(cur)) return false;                                      // WB5
    if (ahletter(left) && mid_letter_q(cur) && ahletter(right2)) return false;              // WB6
    if (ahletter(left2) && mid_letter_q(left) && ahletter(cur)) return false;               // WB7
    if (left == Wb::hebrew_letter && cur == Wb::single_quote) return false;                 // WB7a
    if (left == Wb::hebrew_letter && cur == Wb::double_quote && right2 == Wb::hebrew_letter) return false;  // WB7b
    if (left2 == Wb::hebrew_letter && left == Wb::double_quote && cur == Wb::hebrew_letter) return false;   // WB7c
    if (left == Wb::numeric && cur == Wb::numeric) return false;                            // WB8
    if (ahletter(left) && cur == Wb::numeric) return false;                                 // WB9
    if (left == Wb::numeric && ahletter(cur)) return false;                                 // WB10
    if (left2 == Wb::numeric && mid_num_q(left) && cur == Wb::numeric) return false;        // WB11
    if (left == Wb::numeric && mid_num_q(cur) && right2 == Wb::numeric) return false;       // WB12
    if (left == Wb::katakana && cur == Wb::katakana) return false;                          // WB13
    if ((ahletter(left) || left == Wb::numeric || left == Wb::katakana || left == Wb::extendnumlet) &&
        cur == Wb::extendnumlet) {
        return false;  // WB13a
    }
    if (left == Wb::extendnumlet && (ahletter(cur) || cur == Wb::numeric || cur == Wb::katakana)) {
        return false;  // WB13b
    }
    if (left == Wb::regional_indicator && cur == Wb::regional_indicator) {
        // WB15, WB16: flags pair up from the start of a run of indicators.
        std::size_t run = 0;
        for (std::ptrdiff_t k = l; k >= 0 && units[k].wb() == Wb::regional_indicator;
             k = previous_significant(units, k - 1)) {
            ++run;
        }
        return run % 2 == 0;
    }
    return true;  // WB999
}

// Whether the rules decide a boundary from the two classes alone: they do unless an
// ignorable character stands on either side, a rule looks one step further (letters
// or numbers around a middle sign, Hebrew letters around a double quote), or
// regional indicators pair up.
bool decided_by_pair(Wb left, Wb cur) {
    if (ignorable(left) || ignorable(cur)) return false;
    if (ahletter(left) && mid_letter_q(cur)) return false;                     // WB6
    if (mid_letter_q(left) && ahletter(cur)) return false;                     // WB7
    if (left == Wb::hebrew_letter && cur == Wb::double_quote) return false;    // WB7b
    if (left == Wb::double_quote && cur == Wb::hebrew_letter) return false;    // WB7c
    if (mid_num_q(left) && cur == Wb::numeric) return false;                   // WB11
    if (left == Wb::numeric && mid_num_q(cur)) return false;                   // WB12
    return !(left == Wb::regional_indicator && cur == Wb::regional_indicator);  // WB15, WB16
}

enum class Pair : uint8_t { breaks, joins, by_rules };
using PairTable = std::array<std::array<Pair, kClasses>, kClasses>;

// The answer for every pair the classes decide, taken from the rules themselves so
// the table cannot disagree with them.
const PairTable& pair_table() {
    static const PairTable table = [] {
        constexpr auto kLast = static_cast<std::size_t>(Wb::wsegspace);
        PairTable out{};
        for (std::size_t left = 0; left <= kLast; ++left) {
            for (std::size_t cur = 0; cur <= kLast; ++cur) {
                const Unit two[] = {Unit(static_cast<Wb>(left)), Unit(static_cast<Wb>(cur))};
                if (!decided_by_pair(two[0].wb(), two[1].wb())) {
                    out[left][cur] = Pair::by_rules;
                } else {
                    out[left][cur] = rules_break_before(two, 1) ? Pair::breaks : Pair::joins;
                }
            }
        }
        return out;
    }();
    return table;
}

class Segmenter {
public:
    explicit Segmenter(std::u32string_view text) : units_(std::make_unique_for_overwrite<Unit[]>(text.size())) {
        bool after_zwj = false;
        for (char32_t c : text) after_zwj = add(c, after_zwj);
    }

    // At most one unit a byte.
    explicit Segmenter(std::string_view utf8) : units_(std::make_unique_for_overwrite<Unit[]>(utf8.size())) {
        bool after_zwj = false;
        for (std::size_t pos = 0; pos < utf8.size();) {
            auto byte = static_cast<unsigned char>(utf8[pos]);
            if (byte < 0x80 && !after_zwj) {
                units_[size_++] = ascii_[byte];
                ++pos;
                continue;
            }
            std::size_t next = pos;  // a copy, so that `pos` can stay in a register
            char32_t c = text_helpers::next_char(utf8, next);
            pos = next;
            after_zwj = add(c, after_zwj);
        }
    }

    std::size_t size() const { return size_; }

    // Whether there is a boundary between code points i - 1 and i (0 < i < size).
    bool breaks_before(std::size_t i) const {
        Pair pair = pairs_[static_cast<std::size_t>(units_[i - 1].wb())][static_cast<std::size_t>(units_[i].wb())];
        if (pair == Pair::by_rules) [[unlikely]] return rules_break_before({units_.get(), size_}, i);
        return pair == Pair::breaks;
    }

    // Segments holding a letter or digit.
    uint64_t count_words() const {
        if (size_ == 0) return 0;
        // Written without branches on the classes, which follow the text and would
        // be mispredicted at every word.
        uint64_t words = units_[0].letter_or_digit();
        bool counted = units_[0].letter_or_digit();  // the current segment already holds a letter or digit
        for (std::size_t i = 1; i < size_; ++i) {
            counted = counted && !breaks_before(i);
            bool starts = !counted && units_[i].letter_or_digit();
            words += starts;
            counted = counted || starts;
        }
        return words;
    }

private:
    // Appends the unit of c; returns whether it is a zero-width joiner.
    bool add(char32_t c, bool after_zwj) {
        Unit unit = c < 0x80 ? ascii_[c] : Unit(icu_class(c), icu_letter_or_digit(c));
        if (after_zwj && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EXTENDED_PICTOGRAPHIC)) {
            unit = unit.with_pictographic();
        }
        units_[size_++] = unit;
        return unit.wb() == Wb::zwj;
    }

    const AsciiUnits& ascii_ = ascii_units();
    const PairTable& pairs_ = pair_table();
    std::unique_ptr<Unit[]> units_;
    std::size_t size_ = 0;
};

}  // namespace

std::vector<std::size_t> boundaries(std::u32string_view text) {
    Segmenter segmenter(text);
    std::vector<std::size_t> out{0};
    for (std::size_t i = 1; i < segmenter.size(); ++i) {
        if (segmenter.breaks_before(i)) out.push_back(i);
    }
    if (!text.empty()) out.push_back(text.size());
    return out;
}

uint64_t count_words(std::u32string_view text) { return Segmenter(text).count_words(); }

uint64_t count_words(std::string_view utf8) { return Segmenter(utf8).count_words(); }

}  // namespace quenbar::word_break
