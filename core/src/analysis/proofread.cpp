/*
 * Finds style, grammar and spelling issues in a document and reports each with a block number and
 * a UTF-16 range. check_document joins the runs of a block into one string, wraps it in a
 * BlockChecker and passes that to the catalogue patterns and the dedicated checks that are
 * switched on. Each check scans with each_match and reports through add, which converts byte
 * offsets and appends to one shared list. The checks run one after another, so that list is sorted
 * at the end. passive_voice_spans uses the catalogue patterns on plain text and returns bare spans
 * instead.
 */
#include "analysis/proofread.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <functional>
#include <tuple>

#include "localization/localization.h"
#include "analysis/proofread_catalog.h"

namespace quenbar::proofread {

namespace {

// Searching resumes after the inserted text, so a replacement may contain the searched string, as
// in ascii_pattern where "\b" becomes "(?-u:\b)". The searched string must not be empty, or the
// loop would never end.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

// Changes A to Z and leaves other bytes alone, so UTF-8 sequences stay intact and the result does
// not depend on the locale. The catalogue word lookups rely on this form.
std::string ascii_lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The fixed patterns besides the catalogue's, each compiled at its first use.
const patterns::Pattern& adverb_pattern() {
    static const patterns::Pattern pattern("(?i-u:\\b[a-z]+ly\\b)");
    return pattern;
}
const patterns::Pattern& word_pattern() {
    // The apostrophe belongs to the class, so "don't" counts as one word in the echo window.
    static const patterns::Pattern pattern("(?i-u:\\b[a-z']+\\b)");
    return pattern;
}
const patterns::Pattern& sentence_start_pattern() {
    // Matches a word at the start of the block or after closing punctuation and whitespace. Group
    // 1 holds the word alone, so the reported range leaves out the punctuation.
    static const patterns::Pattern pattern("(?:^|[.!?]+[\\s\\u{FEFF}]+)([A-Za-z][A-Za-z']*)");
    return pattern;
}
const patterns::Pattern& capitalization_pattern() {
    // Needs punctuation and whitespace before the letter, so a block that itself begins in lower
    // case is not reported.
    static const patterns::Pattern pattern("[.!?][\\s\\u{FEFF}]+([a-z])");
    return pattern;
}
const patterns::Pattern& double_word_pattern() {
    // The backreference sits in a group of its own so that double_words can locate the second
    // occurrence. Case is ignored, so "The the" matches as well.
    static const patterns::Pattern pattern = compile_check_pattern("\\b(\\w+)\\s+(\\1)\\b");
    return pattern;
}
const patterns::Pattern& spelling_pattern() {
    // Builds one alternation out of every misspelling in the catalogue, so a block is scanned once
    // rather than once per word.
    static const patterns::Pattern pattern = [] {
        std::vector<std::string> words;
        for (const auto& [wrong, right] : catalog().misspellings) words.push_back(wrong);
        // Sorting makes the pattern the same whatever order the map is iterated in.
        std::sort(words.begin(), words.end());
        std::string alternatives;
        for (const std::string& word : words) {
            if (!alternatives.empty()) alternatives += '|';
            for (char c : word) {
                // Escapes punctuation so that it matches literally and cannot act as pattern
                // syntax.
                if (!std::isalnum(static_cast<unsigned char>(c))) alternatives += '\\';
                alternatives += c;
            }
        }
        return patterns::Pattern("(?i-u:\\b(?:" + alternatives + ")\\b)");
    }();
    return pattern;
}

// Byte offsets of one block's text as UTF-16 units; the table exists only when the
// text holds something beyond ASCII.
class Utf16Offsets {
public:
    explicit Utf16Offsets(std::string_view text) {
        if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return;
        // One extra slot holds the end of the text, since the end of a span may equal the text
        // size.
        units_.resize(text.size() + 1);
        uint32_t unit = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Each byte maps to the units before it. For "é!", three bytes long, the table is 0,
            // 1, 1, 2, so the span of "!" (bytes 2 to 3) becomes units 1 to 2.
            units_[i] = unit;
            const auto byte = static_cast<unsigned char>(text[i]);
            // A lead byte starts a character; four-byte characters take a surrogate pair.
            if ((byte & 0xC0) != 0x80) unit += byte >= 0xF0 ? 2 : 1;
        }
        units_[text.size()] = unit;
    }
    uint32_t operator()(std::size_t byte) const {
        // An empty table means pure ASCII, where byte and unit offsets are equal. Offsets past the
        // end are clamped to the end of the text.
        return units_.empty() ? static_cast<uint32_t>(byte) : units_[std::min(byte, units_.size() - 1)];
    }

private:
    std::vector<uint32_t> units_;
};

// Carries the state the checks share for one block: its text, the offset table and the list that
// receives issues.
class BlockChecker {
public:
    // The text and the issue list are held by reference, not owned, so both must outlive the
    // checker. check_document keeps the joined string in the same loop pass for this reason.
    BlockChecker(uint32_t block, std::string_view text, std::vector<ProofreadIssue>& out)
        : block_(block), text_(text), offsets_(text), out_(out) {}

    // Takes a span in bytes and stores it in UTF-16 units; callers must not convert it beforehand.
    // The label and colour come from the catalogue entry at check_index, so that list must be in
    // check_index order.
    void add(ProofreadCheck check, patterns::Span span, std::string explanation,
             std::optional<std::string> suggestion) {
        const ProofreadCheckInfo& info = catalog().checks[check_index(check)];
        out_.push_back({check, TextSpan{block_, offsets_(span.start), offsets_(span.end)}, info.issueLabel,
                        info.colorHex, std::move(explanation), std::move(suggestion)});
    }

    std::string_view text(patterns::Span span) const { return text_.substr(span.start, span.end - span.start); }
    std::string_view text() const { return text_; }

    // Every match with its groups, left to right without overlap. A block the engine
    // gives up on keeps what was found before: proofreading has no failure.
    void each_match(const patterns::Pattern& pattern, const std::function<void(const patterns::Match&)>& each) const {
        try {
            std::size_t from = 0;
            // The first search validates the text as UTF-8. Later searches run over the same
            // unchanged text, so they skip that work.
            patterns::Utf utf = patterns::Utf::check;
            while (from <= text_.size()) {
                const auto match = pattern.find(text_, from, utf);
                if (!match) break;
                utf = patterns::Utf::checked;
                each(*match);
                const patterns::Span whole = match->whole();
                // After an empty match the search moves on by one byte; otherwise the same match
                // would be found forever.
                from = whole.end > whole.start ? whole.end : whole.end + 1;
            }
        } catch (const patterns::MatchError&) {
        }
    }

private:
    uint32_t block_;
    std::string_view text_;
    Utf16Offsets offsets_;
    std::vector<ProofreadIssue>& out_;
};

// Runs one catalogue entry. Each "{}" in its explanation is replaced by the matched text, while
// the suggestion is passed on as it stands.
void pattern_check(BlockChecker& block, const PatternCheck& entry) {
    block.each_match(entry.pattern, [&](const patterns::Match& match) {
        const std::string explanation = replace_all(entry.explain, "{}", block.text(match.whole()));
        block.add(entry.check, match.whole(), explanation, entry.suggest);
    });
}

void adverbs(BlockChecker& block) {
    block.each_match(adverb_pattern(), [&](const patterns::Match& match) {
        const std::string_view word = block.text(match.whole());
        // Drops short matches such as "fly" and "only" by length, then the longer words the
        // catalogue lists as non-adverbs.
        if (word.size() < 5 || catalog().non_adverbs.contains(ascii_lower(word))) return;
        block.add(ProofreadCheck::adverbDensity, match.whole(),
                  localization::format("{word} is an adverb. Orlevan: \"the road to hell is paved with adverbs.\" "
                                       "Strong verbs and concrete details usually do the job better.",
                                       {{"word", in_quotes(word)}}),
                  localization::format("Try a more specific verb instead of {word}. E.g. instead of \"ran quickly\", "
                                       "try \"sprinted\" or \"bolted\".",
                                       {{"word", in_quotes(word)}}));
    });
}

// Reports a content word that already occurs among the 30 words before it. The window lives for
// one block, so echoes are not traced across blocks.
void word_echoes(BlockChecker& block) {
    constexpr std::size_t window_size = 30;
    std::deque<std::string> window;
    block.each_match(word_pattern(), [&](const patterns::Match& match) {
        std::string word = ascii_lower(block.text(match.whole()));
        // Words under four bytes and stopwords are not reported, but they still enter the window
        // below.
        if (word.size() >= 4 && !catalog().stopwords.contains(word)) {
            const auto earlier = std::find(window.begin(), window.end(), word);
            if (earlier != window.end()) {
                // The oldest word is at index 0, so the gap is the window size minus the index. In
                // "river met the river" the window holds three words and "river" is at 0, which
                // gives 3.
                const auto distance = window.size() - static_cast<std::size_t>(earlier - window.begin());
                block.add(ProofreadCheck::wordEcho, match.whole(),
                          localization::format(distance == 1 ? "{word} was used {count} word ago. Repeated content "
                                                               "words within a short span flatten prose rhythm."
                                                             : "{word} was used {count} words ago. Repeated content "
                                                               "words within a short span flatten prose rhythm.",
                                               {{"word", in_quotes(word)}, {"count", std::to_string(distance)}}),
                          localization::text("Vary with a synonym or restructure the sentence."));
            }
        }
        // The word is added after the lookup, so it cannot match itself. Adding every word keeps
        // the distance a count of all words, and removing the oldest first holds the window at 30.
        if (window.size() == window_size) window.pop_front();
        window.push_back(std::move(word));
    });
}

// Tracks the current streak of equal opening words, ignoring case. In "He ran. He hid. He slept."
// the third "He" is reported with a count of 3, and a fourth would be reported with 4.
void sentence_starts(BlockChecker& block) {
    std::optional<std::string> previous;
    int count = 0;
    block.each_match(sentence_start_pattern(), [&](const patterns::Match& match) {
        const auto span = match.group(1);
        if (!span) return;
        std::string word = ascii_lower(block.text(*span));
        if (previous && word == *previous) {
            if (++count >= 3)
                block.add(ProofreadCheck::sentenceStartRepeat, *span,
                          localization::format("{count} sentences in a row start with {word}. Vary your sentence "
                                               "openings to keep rhythm.",
                                               {{"count", std::to_string(count)}, {"word", in_quotes(word)}}),
                          localization::text("Restructure this sentence to lead with a different word."));
        } else {
            // This sentence is the first of a new streak, so the count restarts at 1. The first
            // match in a block also lands here, because previous is still empty.
            count = 1;
            previous = std::move(word);
        }
    });
}

void capitalization(BlockChecker& block) {
    block.each_match(capitalization_pattern(), [&](const patterns::Match& match) {
        const auto letter = match.group(1);
        if (!letter) return;
        // The pattern admits only a to z in this group, so the byte arithmetic holds: 'm' - 'a' +
        // 'A' gives 'M'.
        const char upper = static_cast<char>(block.text(*letter)[0] - 'a' + 'A');
        block.add(ProofreadCheck::grammarCapitalization, *letter,
                  localization::format("{text} — a new sentence should start with a capital letter.",
                                       {{"text", in_quotes(block.text(match.whole()))}}),
                  localization::format("Capitalize to {letter}.", {{"letter", in_quotes(std::string(1, upper))}}));
    });
}

void double_words(BlockChecker& block) {
    block.each_match(double_word_pattern(), [&](const patterns::Match& match) {
        const auto second = match.group(2);
        if (!second) return;
        // Marks just the second word, while the explanation quotes the whole pair.
        block.add(ProofreadCheck::grammarDoubleWord, *second,
                  localization::format("{text} — word appears twice in a row.",
                                       {{"text", in_quotes(block.text(match.whole()))}}),
                  localization::text("Delete one occurrence."));
    });
}

void spelling(BlockChecker& block) {
    block.each_match(spelling_pattern(), [&](const patterns::Match& match) {
        const std::string_view word = block.text(match.whole());
        // The pattern ignores case but the map lookup does not, so the match is lowercased first.
        // A word without an entry is passed over.
        const auto found = catalog().misspellings.find(ascii_lower(word));
        if (found == catalog().misspellings.end()) return;
        block.add(ProofreadCheck::spellingCommon, match.whole(),
                  localization::format("{word} appears to be misspelled.", {{"word", in_quotes(word)}}),
                  localization::format("Did you mean {word}?", {{"word", in_quotes(found->second)}}));
    });
}

}  // namespace

std::vector<ProofreadCheckInfo> check_catalog() { return catalog().checks; }

std::string ascii_pattern(std::string_view pattern) {
    std::string rewritten = replace_all(std::string(pattern), "\\b", "(?-u:\\b)");
    rewritten = replace_all(std::move(rewritten), "\\w", "[A-Za-z0-9_]");
    return replace_all(std::move(rewritten), "\\s", "[\\s\\u{FEFF}]");
}

patterns::Pattern compile_check_pattern(std::string_view pattern) {
    return patterns::Pattern("(?i)" + ascii_pattern(pattern));
}

// Spans are grouped by catalogue entry, so they are not in text order overall. They are byte
// offsets, unlike the UTF-16 ranges from check_document.
std::vector<patterns::Span> passive_voice_spans(std::string_view text) {
    std::vector<patterns::Span> spans;
    for (const PatternCheck& entry : catalog().pattern_checks) {
        if (entry.check != ProofreadCheck::passiveVoice) continue;
        patterns::for_each_whole(entry.pattern, text, [&](const patterns::Span& span) { spans.push_back(span); });
    }
    return spans;
}

std::vector<ProofreadIssue> check_document(const Document& document, const std::vector<ProofreadCheck>& checks) {
    // One flag per check index, so repeated checks in the request have no further effect and an
    // index beyond the array is ignored.
    std::array<bool, 16> on{};
    for (ProofreadCheck check : checks) {
        const auto index = check_index(check);
        if (index < on.size()) on[index] = true;
    }
    std::vector<ProofreadIssue> issues;
    for (std::size_t b = 0; b < document.blocks.size(); ++b) {
        std::string text;
        // Joining the runs lets a match cross a formatting boundary inside a block.
        for (const TextRun& run : document.blocks[b].runs) text += run.text;
        // Skipped blocks still use up their index, so issue positions keep matching
        // document.blocks.
        if (text.empty()) continue;
        BlockChecker block(static_cast<uint32_t>(b), text, issues);
        for (const PatternCheck& entry : catalog().pattern_checks)
            if (on[check_index(entry.check)]) pattern_check(block, entry);
        if (on[check_index(ProofreadCheck::adverbDensity)]) adverbs(block);
        if (on[check_index(ProofreadCheck::wordEcho)]) word_echoes(block);
        if (on[check_index(ProofreadCheck::sentenceStartRepeat)]) sentence_starts(block);
        if (on[check_index(ProofreadCheck::grammarCapitalization)]) capitalization(block);
        if (on[check_index(ProofreadCheck::grammarDoubleWord)]) double_words(block);
        if (on[check_index(ProofreadCheck::spellingCommon)]) spelling(block);
    }
    // Orders issues by block, then start, then check index. Stable sorting keeps issues that tie
    // on all three in the order they were found.
    std::stable_sort(issues.begin(), issues.end(), [](const ProofreadIssue& a, const ProofreadIssue& b) {
        return std::tuple(a.span.block, a.span.start, check_index(a.check)) <
               std::tuple(b.span.block, b.span.start, check_index(b.check));
    });
    return issues;
}

}  // namespace quenbar::proofread
