/*
 * Cuts chapter text into words, sentences and paragraphs, counts them and turns the counts into
 * report tables. count_report picks a builder by name from count_analyses; the builder walks the
 * chapters in book order, fills rows, gathers book-wide totals for the summary sentence and passes
 * both to table_block. The builders read collapsed_text, except the paragraph one, which needs the
 * document's blocks. Averages, rates and shares go through common rounding and number-writing
 * helpers, so the tables write them alike. Patterns and the stop-word set are built once on first
 * use, and the sentence iterator is kept per thread because it carries the text it is working on.
 */
#include "analysis/count.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <set>
#include <unordered_map>

#include "text/blocks.h"
#include "planning/count_table.h"
#include "text/document.h"
#include "localization/localization.h"
#include "shared/text.h"
#include "shared/text_helpers.h"
#include "text/word_break.h"

namespace quenbar::analysis::count {

namespace {

// The alphabetic property covers letters; the three number categories add decimal digits,
// letter-like numerals and other numbers, so "½" alone also makes a segment count as a word.
bool letter_or_digit(char32_t c) {
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
    const auto category = U_GET_GC_MASK(static_cast<UChar32>(c));
    return (category & (U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK)) != 0;
}

bool holds_letter_or_digit(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();)
        if (letter_or_digit(text_helpers::next_char(text, pos))) return true;
    return false;
}

// A letter or combining mark of any script.
bool letter_or_mark(char32_t c) {
    // The mark categories keep an accent that is stored as its own code point after the base
    // letter; without them letters_only would strip it.
    return u_isalpha(static_cast<UChar32>(c)) || (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0;
}

// Each piece keeps the end marks that follow it: "Wait... Go!" gives "Wait..." and " Go!". This is
// coarser than sentences(), since "3.5" also splits, into "3." and "5".
const patterns::Pattern& sentence_piece_re() {
    static const patterns::Pattern pattern("[^.!?]+[.!?]*");
    return pattern;
}
// A double quotation mark, straight or curly, or a speech verb counts anywhere in the piece, while
// a dash counts only as its first character. The verbs carry no word boundaries, so they also
// match inside longer words.
const patterns::Pattern& dialogue_re() {
    static const patterns::Pattern pattern(
        "(?i)[\"\u201C\u201D]|^\u2014|said|asked|replied|whispered|shouted|cried|muttered|answered");
    return pattern;
}
// The word boundaries keep "ran" from matching in "orange" and "fell" in "fellow". Only the listed
// forms count, so "running" does not.
const patterns::Pattern& action_re() {
    static const patterns::Pattern pattern(
        "(?i-u:\\b(ran|jumped|grabbed|hit|struck|kicked|threw|pulled|pushed|rushed|fled|fired|attacked|blocked|"
        "dodged|swung|spun|turned|burst|leapt|charged|fought|chased|shot|fell|stumbled|dashed)\\b)");
    return pattern;
}
// Three letters must stand before "ly", which leaves out "only" and "ugly" but counts "family" and
// "reply" along with "slowly". The match is tied to the end of the word, with one closing
// punctuation mark allowed.
const patterns::Pattern& ly_adverb_re() {
    static const patterns::Pattern pattern("(?i)[a-z]{3,}ly[.,!?;:\"']?$");
    return pattern;
}

const std::set<std::string, std::less<>>& count_stop_words() {
    static const std::set<std::string, std::less<>> words = [] {
        // Each literal but the last must end in a space, or the words on either side of the join
        // would fuse into one entry.
        constexpr std::string_view list =
            "the a an and or but if of to in on at by for with from as is are was were be been being it its he "
            "she they them his her their we you i me my your our not no so that this these those there here had "
            "has have do does did will would can could should what which who whom when where why how then than "
            "up down out over under again once about into through during before after above below between";
        std::set<std::string, std::less<>> set;
        std::size_t start = 0;
        while (start <= list.size()) {
            // After the last word find returns npos, which min turns into the list's length; start
            // then moves past the end and the loop stops.
            const auto end = std::min(list.find(' ', start), list.size());
            set.emplace(list.substr(start, end - start));
            start = end + 1;
        }
        return set;
    }();
    return words;
}

// Puts a backslash before each pattern metacharacter, so a filler entry is matched as literal
// text. Letters and spaces pass unchanged, so "kind of" stays as it is.
std::string escape_pattern(std::string_view word) {
    std::string out;
    for (char c : word) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

// The number is the chapter's place in the whole list, counted from 1: index 0 with the title
// "Dawn" gives "1. Dawn". A builder that skips chapters therefore leaves gaps in the numbering
// instead of renumbering.
std::string chapter_label(std::size_t index, const AnalysisChapter& chapter) {
    return fill("{}. {}", {digits(index + 1), chapter.title});
}

using Rows = std::vector<std::vector<std::string>>;
using Columns = std::vector<count_table::ColumnShape>;

// Cells belong to columns by position, so a builder that gains or loses a column must change its
// rows and its column list together.
ReportBlock table_block(const std::string& title, const std::string& subtitle, std::string summary,
                        const Columns& columns, Rows rows) {
    return ReportBlock{ReportBlock::table{
        count_table::new_table(title, subtitle, std::move(summary), columns, std::move(rows), std::nullopt)}};
}

ReportBlock velocity(const std::string& title, const std::vector<AnalysisChapter>& chapters) {
    Rows rows;
    uint64_t fast = 0, medium = 0, slow = 0;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const auto& chapter = chapters[i];
        // The stored count decides here, not the text. A skipped chapter gets no row and is left
        // out of the three pace totals.
        if (chapter.word_count == 0) continue;
        const auto mix = pace_mix(chapter.collapsed_text);
        // Both shares are whole percentages. With 10 pieces, 3 of dialogue and 2 of action, this
        // is 30 + 20 = 50, so "Medium"; exactly 30 is already "Medium" and exactly 60 "Fast".
        const auto quick = mix.dialogue + mix.action;
        const char* pace = quick < 30 ? "Slow" : quick < 60 ? "Medium" : "Fast";
        // Increments whichever counter the conditional selects. Its limits must stay equal to
        // those of the line above, or the summary would disagree with the rows.
        ++(quick < 30 ? slow : quick < 60 ? medium : fast);
        rows.push_back({chapter_label(i, chapter), pace, digits(mix.dialogue) + "%", digits(mix.action) + "%",
                        digits(mix.description) + "%", digits(chapter.word_count)});
    }
    std::string summary = rows.empty() ? "No chapters to measure yet."
                                       : fill("{} fast, {} medium, {} slow.", {digits(fast), digits(medium), digits(slow)});
    return table_block(title, QB_TEXT("Perceived reading speed — action and dialogue read fast; introspection reads slow"),
                       std::move(summary),
                       {{QB_TEXT("Chapter"), false}, {QB_TEXT("Pace"), false}, {QB_TEXT("Dialogue"), false}, {QB_TEXT("Action"), false},
                        {QB_TEXT("Description"), false}, {QB_TEXT("Words"), true}},
                       std::move(rows));
}

ReportBlock word_cloud(const std::string& title, const std::vector<AnalysisChapter>& chapters) {
    std::vector<std::string> kept;
    for (const auto& chapter : chapters)
        for (auto word : words(chapter.collapsed_text)) {
            std::string cleaned = letters_only(word, "'-");
            // Length is measured after cleaning and in characters, not bytes. "1990s" loses its
            // digits, becomes "s" and drops out.
            if (char_length(cleaned) >= 4 && !count_stop_words().contains(cleaned)) kept.push_back(std::move(cleaned));
        }
    const auto frequencies = word_frequencies(std::move(kept));
    // The total covers every kept word, not just the 40 shown, so the listed shares need not add
    // up to 100%. It is at least 1 whenever the row loop runs, so the division there has no zero
    // case.
    uint64_t total = 0;
    for (const auto& entry : frequencies) total += entry.second;
    Rows rows;
    for (std::size_t i = 0; i < frequencies.size() && i < 40; ++i) {
        const auto& [word, times] = frequencies[i];
        // Scaling by 10000 before rounding leaves two decimals of a percentage: 1 of 3 gives
        // 3333.33, then 3333, then 33.33.
        const double share = round_half(double(times) * 10000.0 / double(total)) / 100.0;
        rows.push_back({word, digits(times), shortest(share) + "%"});
    }
    std::string summary =
        frequencies.empty() ? no_text_note() : top_word_note(frequencies.front().first, frequencies.front().second);
    return table_block(title, QB_TEXT("The words you lean on, ignoring the ordinary ones."), std::move(summary),
                       {{QB_TEXT("Word"), false}, {QB_TEXT("Times used"), true}, {QB_TEXT("Share"), true}}, std::move(rows));
}

ReportBlock paragraph_lengths(const std::string& title, const std::vector<AnalysisChapter>& chapters) {
    Rows rows;
    uint64_t total_words = 0, total_paragraphs = 0, total_over = 0;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const auto counts = paragraph_word_counts(chapters[i].document);
        uint64_t sum = 0, longest = 0, over = 0;
        for (auto n : counts) {
            sum += n;
            longest = std::max(longest, n);
            // Exactly 200 words is not over the limit; 201 is.
            over += n > 200 ? 1 : 0;
        }
        // A chapter without countable paragraphs still gets a row, with zeros throughout, because
        // rate_text returns "0" for a zero total.
        rows.push_back({chapter_label(i, chapters[i]), digits(counts.size()), rate_text(sum, counts.size(), 1),
                        digits(longest), digits(over)});
        total_words += sum;
        total_paragraphs += counts.size();
        total_over += over;
    }
    std::string summary;
    if (total_paragraphs == 0) {
        summary = "No paragraphs to measure yet.";
    } else {
        const std::string tail = total_over == 0   ? "None runs over 200 words."
                                 : total_over == 1 ? "1 paragraph runs over 200 words."
                                                   : fill("{} paragraphs run over 200 words.", {digits(total_over)});
        // The book average weighs paragraphs, not chapters: one paragraph of 100 words in one
        // chapter and three of 20 in another give 160 / 4 = 40, not the 60 that averaging 100 and
        // 20 would give.
        summary = fill("Paragraphs average {} words. {}", {rate_text(total_words, total_paragraphs, 1), tail});
    }
    return table_block(title, QB_TEXT("Checks paragraph length variation and walls of text"), std::move(summary),
                       {{QB_TEXT("Chapter"), false}, {QB_TEXT("Paragraphs"), true}, {QB_TEXT("Avg words"), true}, {QB_TEXT("Longest"), true},
                        {QB_TEXT("Over 200 words"), true}},
                       std::move(rows));
}

ReportBlock fillers(const std::string& title, const std::vector<AnalysisChapter>& chapters) {
    Rows rows;
    std::array<uint64_t, 19> totals{};
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        // The walk borrows the chapter's text and the book-wide totals; each chapter starts a new
        // walk at position 0 but adds to the same totals.
        FillerWalk walk{0, chapters[i].collapsed_text, &totals};
        std::vector<std::pair<std::string, uint64_t>> found;
        while (auto pair = filler_word_step(walk)) found.push_back(std::move(*pair));
        // Being stable, the sort leaves equally frequent fillers in list order, which also decides
        // which three are named.
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        uint64_t count = 0;
        for (const auto& pair : found) count += pair.second;
        std::string most;
        for (std::size_t k = 0; k < found.size() && k < 3; ++k) {
            if (k) most += ", ";
            most += fill("{} ({})", {found[k].first, digits(found[k].second)});
        }
        // Six fillers in 2,400 words give 2.5 per thousand. A two-word filler such as "sort of" is
        // one hit but adds two words to the divisor.
        rows.push_back({chapter_label(i, chapters[i]), rate_text(count, word_count(chapters[i].collapsed_text), 1000),
                        digits(count), std::move(most)});
    }
    uint64_t grand = 0;
    std::size_t top = 0;
    for (std::size_t k = 0; k < totals.size(); ++k) {
        grand += totals[k];
        // The strict comparison gives a tie to the earlier entry. With no hits at all top stays 0,
        // which is why the summary tests grand before naming a word.
        if (totals[k] > totals[top]) top = k;
    }
    std::string summary =
        grand == 0 ? "No filler words found."
                   : fill("{} filler word{} in total. \"{}\" is the one you use most.",
                          {localization::format_count(grand), grand == 1 ? "" : "s", filler_words[top]});
    return table_block(title, QB_TEXT("Identifies overused filler words and phrases per chapter"), std::move(summary),
                       {{QB_TEXT("Chapter"), false}, {QB_TEXT("Per 1,000 words"), true}, {QB_TEXT("Count"), true}, {QB_TEXT("Most used"), false}},
                       std::move(rows));
}

ReportBlock adverbs(const std::string& title, const std::vector<AnalysisChapter>& chapters) {
    Rows rows;
    uint64_t total = 0;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const auto chapter_words = words(chapters[i].collapsed_text);
        uint64_t count = 0;
        std::vector<std::string> examples;
        for (auto word : chapter_words) {
            if (!ly_adverb_re().find_whole(word, 0, patterns::Utf::checked)) continue;
            // Counting comes before the cap on examples, so adverbs after the fifth example still
            // enter the total.
            ++count;
            if (examples.size() >= 5) continue;
            // Lower-casing makes "Slowly" and "slowly" the same example, so the list holds up to
            // five different words in the order they first appear.
            std::string example = letters_only(word, "");
            if (std::find(examples.begin(), examples.end(), example) == examples.end())
                examples.push_back(std::move(example));
        }
        total += count;
        std::string joined;
        for (std::size_t k = 0; k < examples.size(); ++k) joined += (k ? ", " : "") + examples[k];
        rows.push_back({chapter_label(i, chapters[i]), rate_text(count, chapter_words.size(), 1000), digits(count),
                        std::move(joined)});
    }
    return table_block(title, QB_TEXT("-ly adverbs per thousand words, chapter by chapter."),
                       fill("{} -ly adverbs in total. This is a count, not a verdict — some belong.",
                            {localization::format_count(total)}),
                       {{QB_TEXT("Chapter"), false}, {QB_TEXT("Per 1,000 words"), true}, {QB_TEXT("Count"), true}, {QB_TEXT("Examples"), false}},
                       std::move(rows));
}

ReportBlock sentence_starters(const std::string& title, const std::vector<AnalysisChapter>& chapters) {
    Rows rows;
    std::vector<std::string> book_openers;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        std::vector<std::string> openers;
        for (auto sentence : sentences(chapters[i].collapsed_text)) {
            // words() passes over opening quotation marks, so a sentence starting with a quoted
            // "Go" is filed under "go".
            const auto first = words(sentence);
            if (!first.empty()) openers.push_back(text::to_lower(first.front()));
        }
        // The openers are copied here because word_frequencies takes the chapter's own list by
        // move further down.
        book_openers.insert(book_openers.end(), openers.begin(), openers.end());
        uint64_t runs = 0, run = 0;
        for (std::size_t k = 0; k < openers.size(); ++k) {
            run = (k > 0 && openers[k] == openers[k - 1]) ? run + 1 : 1;
            // A run is counted once, at the moment it reaches three: five sentences in a row
            // opening with "he" add 1, not 3. The list is per chapter, so no run crosses a chapter
            // break.
            if (run == 3) ++runs;
        }
        // Must be read before the move on the next line, which leaves openers without a dependable
        // size.
        const auto n = openers.size();
        const auto frequencies = word_frequencies(std::move(openers));
        // Four sentences with three different openers give 75. A chapter without sentences divides
        // by 1 and gives 0.
        const double variety = round_half(double(frequencies.size()) * 100.0 / double(n == 0 ? 1 : n));
        rows.push_back({chapter_label(i, chapters[i]), digits(n), shortest(variety) + "%",
                        frequencies.empty() ? std::string()
                                            : fill("{} ({})", {frequencies[0].first, digits(frequencies[0].second)}),
                        digits(runs)});
    }
    const auto frequencies = word_frequencies(std::move(book_openers));
    std::string summary = frequencies.empty() ? no_sentences_note()
                                              : top_opener_note(frequencies[0].first, frequencies[0].second);
    return table_block(title, QB_TEXT("Detects repetitive sentence openings"), std::move(summary),
                       {{QB_TEXT("Chapter"), false}, {QB_TEXT("Sentences"), true}, {QB_TEXT("Different openings"), false}, {QB_TEXT("Most common"), false},
                        {QB_TEXT("3 in a row"), true}},
                       std::move(rows));
}

// Ties a report name to the text shown for a book without chapters and to the function that builds
// the table.
struct CountAnalysis {
    std::string_view name;
    std::string_view empty_text;
    ReportBlock (*build)(const std::string&, const std::vector<AnalysisChapter>&);
};

// The names are matched exactly by count_report, so renaming one makes that report unavailable
// under its old name. A new analysis needs an entry here and a larger array size.
constexpr std::array<CountAnalysis, 6> count_analyses{{
    {"velocity", QB_TEXT("Add chapters to analyze writing velocity."), velocity},
    {"word-cloud", QB_TEXT("Add chapters to generate a word cloud."), word_cloud},
    {"para-length", QB_TEXT("Add chapters to analyze paragraph lengths."), paragraph_lengths},
    {"filler-words", QB_TEXT("Add chapters to scan for filler words."), fillers},
    {"adverb-scanner", QB_TEXT("Add chapters to scan for adverbs."), adverbs},
    {"sentence-starters", QB_TEXT("Add chapters to check sentence starters."), sentence_starters},
}};

}  // namespace

std::string digits(uint64_t n) { return std::to_string(n); }

// Lower-cased, with only letters and marks of any script (and the given extras) kept.
std::string letters_only(std::string_view word, std::string_view extras) {
    const std::string lower = text::to_lower(word);
    std::string out;
    for (std::size_t pos = 0; pos < lower.size();) {
        const char32_t c = text_helpers::next_char(lower, pos);
        // The range test must precede the cast: U+2027 cut down to one byte would be 0x27, the
        // apostrophe, and would pass as an allowed extra.
        if (letter_or_mark(c) || (c < 0x80 && extras.find(static_cast<char>(c)) != std::string_view::npos))
            text_helpers::append_utf8(out, c);
    }
    return out;
}

// next_char moves pos past a whole encoded character, so "é" in two bytes counts as one.
std::size_t char_length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size(); ++n) text_helpers::next_char(text, pos);
    return n;
}

// Boundaries come back as character positions, while the result needs byte ranges; offsets
// translates between them. For "né 5" the offsets are 0, 1, 3, 4, 5 and the boundaries 0, 2, 3, 4,
// giving "né" from bytes 0 to 3 and "5" from 4 to 5, with the space dropped. The views point into
// the given text, which must outlive them.
std::vector<std::string_view> words(std::string_view text) {
    std::u32string chars;
    std::vector<std::size_t> offsets;
    chars.reserve(text.size());
    offsets.reserve(text.size() + 1);
    for (std::size_t pos = 0; pos < text.size();) {
        offsets.push_back(pos);
        chars.push_back(text_helpers::next_char(text, pos));
    }
    // The last boundary lies one past the last character, so the table needs this extra entry to
    // give the end of the final word.
    offsets.push_back(text.size());
    const auto bounds = word_break::boundaries(chars);
    std::vector<std::string_view> out;
    for (std::size_t k = 1; k < bounds.size(); ++k) {
        bool keep = false;
        for (auto c = bounds[k - 1]; c < bounds[k] && !keep; ++c) keep = letter_or_digit(chars[c]);
        if (keep) out.push_back(text.substr(offsets[bounds[k - 1]], offsets[bounds[k]] - offsets[bounds[k - 1]]));
    }
    return out;
}

uint64_t word_count(std::string_view text) { return word_break::count_words(text); }

std::vector<std::string_view> sentences(std::string_view text) {
    std::vector<std::string_view> out;
    if (text.empty()) return out;
    // One iterator per thread, cloned from a prototype built once.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        // If this throws, the thread's iterator stays uninitialized and the next call on that
        // thread tries again.
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createSentenceInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) throw std::runtime_error("sentence segmentation is unavailable");
        return made;
    }();
    UErrorCode status = U_ZERO_ERROR;
    // Opening the text as UTF-8 makes the iterator report byte offsets, so they can go straight
    // into substr. "Go on. Stop." yields 0 to 7 and 7 to 12, the first piece with its trailing
    // space.
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error("sentence segmentation is unavailable");
    iterator->setText(utext, status);
    int32_t start = iterator->first();
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next()) {
        const auto piece = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
        if (holds_letter_or_digit(piece)) out.push_back(piece);
    }
    // The iterator holds its own shallow clone of this handle, so closing it is fine once the
    // pieces are cut. Its next use sets a new text first.
    utext_close(utext);
    return out;
}

std::vector<uint64_t> paragraph_word_counts(const Document& document) {
    std::vector<uint64_t> out;
    for (const auto& block : document.blocks) {
        if (!std::holds_alternative<BlockType::paragraph>(block.kind.value)) continue;
        const std::string joined = document::block_text(block);
        const auto trimmed = text_helpers::trim_white_space(joined);
        // Blank paragraphs and scene breaks would otherwise enter as near-empty paragraphs and
        // pull the averages down.
        if (trimmed.empty() || blocks::is_scene_break(joined)) continue;
        out.push_back(word_count(joined));
    }
    return out;
}

// The map holds each text's position in out, so counts are raised in place and first-seen order
// survives until the sort. The items he, she, he, she, it give he 2, she 2, it 1.
std::vector<std::pair<std::string, uint64_t>> word_frequencies(std::vector<std::string> items) {
    std::unordered_map<std::string, std::size_t> index;
    std::vector<std::pair<std::string, uint64_t>> out;
    for (auto& item : items) {
        auto [it, fresh] = index.try_emplace(item, out.size());
        // try_emplace has copied the text as its key, so the original can be moved. The entry
        // starts at 0 because the next line counts this occurrence as well.
        if (fresh) out.emplace_back(std::move(item), 0);
        ++out[it->second].second;
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

PaceMix pace_mix(std::string_view text) {
    uint64_t pieces = 0, dialogue = 0, action = 0;
    patterns::for_each_whole(sentence_piece_re(), text, [&](const patterns::Span& span) {
        const auto piece = text.substr(span.start, span.end - span.start);
        ++pieces;
        // Dialogue is tested first, so a piece with both speech and an action verb counts as
        // dialogue only. Whatever matches neither becomes description.
        if (dialogue_re().find_whole(piece, 0, patterns::Utf::checked)) ++dialogue;
        else if (action_re().find_whole(piece, 0, patterns::Utf::checked)) ++action;
    });
    // Text without any piece divides by 1, so all three shares come out as 0.
    const double total = pieces == 0 ? 1.0 : double(pieces);
    // Each share is rounded by itself, so they may miss 100: one piece of each kind gives 33, 33
    // and 33.
    const auto share = [&](uint64_t n) { return static_cast<uint64_t>(round_half(double(n) * 100.0 / total)); };
    return {share(dialogue), share(action), share(pieces - dialogue - action)};
}

// A scale of 1 gives an average and 1000 a rate per thousand. A count of 7 over 3 at scale 1 gives
// "2.3", and 6 over 3 gives "2", not "2.0".
std::string rate_text(uint64_t count, uint64_t total, double scale) {
    if (total == 0) return "0";
    return shortest(round_to(scale * (double(count) / double(total)), 1));
}

double round_half(double value) { return std::round(value); }

double round_to(double value, int decimals) {
    const double factor = std::pow(10.0, decimals);
    return std::round(value * factor) / factor;
}

std::string shortest(double value) {
    // Infinities and NaN are also written as "0".
    if (value == 0 || !std::isfinite(value)) value = 0;  // no "-0"
    // Fixed notation needs 309 digits for the largest double and a longer run of decimals for the
    // tiniest ones; 400 characters hold either.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

// Only the pattern is scanned, so a title that itself contains "{}" is inserted untouched.
// Placeholders left after the values run out stay in the text, and surplus values are ignored.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    auto value = values.begin();
    for (std::size_t pos = 0; pos < pattern.size();) {
        if (pattern.compare(pos, 2, "{}") == 0 && value != values.end()) {
            out += *value++;
            pos += 2;
        } else {
            out += pattern[pos++];
        }
    }
    return out;
}

uint64_t count_matches(const patterns::Pattern& pattern, std::string_view text) {
    uint64_t n = 0;
    patterns::for_each_whole(pattern, text, [&](const patterns::Span&) { ++n; });
    return n;
}

const std::array<patterns::Pattern, 19>& filler_patterns() {
    static const std::array<patterns::Pattern, 19> table = [] {
        // Each pattern has the index of its word in filler_words, which filler_word_step relies
        // on. The boundaries keep "just" out of "justice". The two-word entries match a single
        // space only, so the text should have its white space collapsed first.
        auto make = [](std::size_t i) { return "(?i-u:\\b" + escape_pattern(filler_words[i]) + "\\b)"; };
        return std::array<patterns::Pattern, 19>{
            patterns::Pattern(make(0)),  patterns::Pattern(make(1)),  patterns::Pattern(make(2)),
            patterns::Pattern(make(3)),  patterns::Pattern(make(4)),  patterns::Pattern(make(5)),
            patterns::Pattern(make(6)),  patterns::Pattern(make(7)),  patterns::Pattern(make(8)),
            patterns::Pattern(make(9)),  patterns::Pattern(make(10)), patterns::Pattern(make(11)),
            patterns::Pattern(make(12)), patterns::Pattern(make(13)), patterns::Pattern(make(14)),
            patterns::Pattern(make(15)), patterns::Pattern(make(16)), patterns::Pattern(make(17)),
            patterns::Pattern(make(18))};
    }();
    return table;
}

// Skips fillers without a hit and returns at the next one found. The position moves on before
// counting, so the following call resumes with the next entry. The totals are complete only once
// it has been called until it returns nothing, and the totals pointer must be set.
std::optional<std::pair<std::string, uint64_t>> filler_word_step(FillerWalk& walk) {
    while (walk.position < filler_words.size()) {
        const auto i = walk.position++;
        const auto n = count_matches(filler_patterns()[i], walk.text);
        (*walk.totals)[i] += n;
        if (n > 0) return std::pair<std::string, uint64_t>{std::string(filler_words[i]), n};
    }
    return std::nullopt;
}

std::string top_word_note(const std::string& word, uint64_t count) {
    return fill("Your most-used word is \"{}\" ({} times). Ordinary words are excluded.", {word, digits(count)});
}
std::string no_text_note() { return "Not enough text yet."; }
std::string top_opener_note(const std::string& opener, uint64_t count) {
    return fill("\"{}\" opens {} sentences, more than any other word.", {opener, digits(count)});
}
std::string no_sentences_note() { return "No sentences to measure yet."; }

std::optional<ReportBlock> count_report(std::string_view name, const std::string& title,
                                        const std::vector<AnalysisChapter>& chapters) {
    // An unknown name gives nothing even for a book without chapters; a known name with no
    // chapters gives its empty text, so a builder is called with at least one chapter.
    for (const auto& analysis : count_analyses) {
        if (analysis.name != name) continue;
        if (chapters.empty()) return ReportBlock{ReportBlock::empty{std::string(analysis.empty_text)}};
        return analysis.build(title, chapters);
    }
    return std::nullopt;
}

}  // namespace quenbar::analysis::count
