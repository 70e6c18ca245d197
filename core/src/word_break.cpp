/*
 * Finds word boundaries in UTF-32 text by the Unicode word-break rules (UAX #29), taking only the
 * character properties from ICU. Both entry points build a Segmenter, which classifies each code
 * point once, and then ask it at each inner position whether a boundary falls there. One collects
 * the positions, the other counts the segments that hold a letter or digit. Positions are code
 * point indices, not bytes or UTF-16 units.
 */
#include "word_break.h"

#include <unicode/uchar.h>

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

// The pictographic flag is a property of its own, independent of the word-break class, and only
// WB3c reads it.
struct Unit {
    Wb wb;
    bool pictographic;
};

// Values without a case become `other`, which no letter, number or Katakana rule matches, so such
// characters mostly stand alone.
Wb classify(char32_t c) {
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

// These characters attach to what stands before them, and the rules after WB4 look through them.
bool ignorable(Wb wb) { return wb == Wb::extend || wb == Wb::format || wb == Wb::zwj; }
bool is_newline(Wb wb) { return wb == Wb::cr || wb == Wb::lf || wb == Wb::newline; }
bool ahletter(Wb wb) { return wb == Wb::aletter || wb == Wb::hebrew_letter; }
// The apostrophe and midnumlet characters such as the full stop are in this set and in the next.
// They can join two letters or two digits, as in "3.5", but not a letter to a digit, as in "a.5".
bool mid_letter_q(Wb wb) { return wb == Wb::midletter || wb == Wb::midnumlet || wb == Wb::single_quote; }
bool mid_num_q(Wb wb) { return wb == Wb::midnum || wb == Wb::midnumlet || wb == Wb::single_quote; }

class Segmenter {
public:
    explicit Segmenter(std::u32string_view text) {
        units_.reserve(text.size());
        for (char32_t c : text) {
            units_.push_back({classify(c), u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EXTENDED_PICTOGRAPHIC) != 0});
        }
    }

    std::size_t size() const { return units_.size(); }

    // Whether there is a boundary between code points i - 1 and i (0 < i < size).
    bool breaks_before(std::size_t i) const {
        // The first rules compare direct neighbours, so they have to run before ignorable
        // characters are skipped. The line break test also has to come before WB4, or a combining
        // mark after a line feed would be attached to it.
        Wb prev = units_[i - 1].wb;
        Wb cur = units_[i].wb;
        if (prev == Wb::cr && cur == Wb::lf) return false;                   // WB3
        if (is_newline(prev) || is_newline(cur)) return true;                // WB3a, WB3b
        if (prev == Wb::zwj && units_[i].pictographic) return false;         // WB3c
        if (prev == Wb::wsegspace && cur == Wb::wsegspace) return false;     // WB3d
        if (ignorable(cur)) return false;                                    // WB4

        // WB4: the left side is the last character before the ignorable tail, unless
        // that tail follows the start or a line break, where it stands by itself.
        std::ptrdiff_t l = previous_significant(static_cast<std::ptrdiff_t>(i) - 1);
        // `l` is -1 when only ignorable characters stand before i: a text of one combining mark
        // followed by "a" has a boundary at 1.
        if (l < 0 || is_newline(units_[l].wb)) return true;
        Wb left = units_[l].wb;
        std::ptrdiff_t ll = previous_significant(l - 1);
        // At the start of the text or beyond a line break the second character on the left reads
        // as `other`, so the rules that look two characters back cannot match across it.
        Wb left2 = ll >= 0 && !is_newline(units_[ll].wb) ? units_[ll].wb : Wb::other;
        std::size_t r = next_significant(i + 1);
        Wb right2 = r < units_.size() ? units_[r].wb : Wb::other;

        if (ahletter(left) && ahletter(cur)) return false;                                      // WB5
        // In "can't" this rule holds the apostrophe to the "n" because a "t" follows, and WB7 then
        // holds the "t". In "can' " no letter follows, so there is a boundary before the
        // apostrophe.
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
        // Connectors such as the underscore join on both sides, so "a_1" stays one segment.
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
            // Counts the indicators to the left of i. With four in a row, i = 1 sees 1 and joins,
            // i = 2 sees 2 and breaks, i = 3 sees 3 and joins, which gives two flags.
            for (std::ptrdiff_t k = l; k >= 0 && units_[k].wb == Wb::regional_indicator;
                 k = previous_significant(k - 1)) {
                ++run;
            }
            return run % 2 == 0;
        }
        return true;  // WB999
    }

private:
    // Returns k itself if it is not ignorable, and -1 when nothing significant is left, also when
    // called with -1.
    std::ptrdiff_t previous_significant(std::ptrdiff_t k) const {
        while (k >= 0 && ignorable(units_[k].wb)) --k;
        return k;
    }

    // Returns the size of the text when nothing significant follows, so callers have to check
    // before indexing.
    std::size_t next_significant(std::size_t k) const {
        while (k < units_.size() && ignorable(units_[k].wb)) ++k;
        return k;
    }

    std::vector<Unit> units_;
};

// The number types add characters that are not alphabetic, such as "½", which therefore counts as
// a word when it stands alone.
bool is_letter_or_digit(char32_t c) {
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
    int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

}  // namespace

std::vector<std::size_t> boundaries(std::u32string_view text) {
    Segmenter segmenter(text);
    // Position 0 is listed even for empty text, which gives {0}. Otherwise the size closes the
    // list, so neighbouring entries delimit the segments: "Hi you" gives {0, 2, 3, 6}.
    std::vector<std::size_t> out{0};
    for (std::size_t i = 1; i < segmenter.size(); ++i) {
        if (segmenter.breaks_before(i)) out.push_back(i);
    }
    if (!text.empty()) out.push_back(text.size());
    return out;
}

uint64_t count_words(std::u32string_view text) {
    Segmenter segmenter(text);
    uint64_t words = 0;
    bool counted = false;  // the current segment already holds a letter or digit
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && segmenter.breaks_before(i)) counted = false;
        if (!counted && is_letter_or_digit(text[i])) {
            ++words;
            counted = true;
        }
    }
    return words;
}

}  // namespace quenbar::word_break
