/*
 * Searches chapter text for a literal string with PCRE2 and replaces what it finds. A query is
 * compiled into a Matcher, which runs over the joined text of one block at a time, so a match may
 * cross differently marked runs but not a block boundary. Matching works in byte offsets; search
 * results convert them to UTF-16 units, while replacing uses them to cut and rebuild the runs.
 * Searching holds the library lock only to load chapters, whereas replacing keeps it, with a
 * transaction, until the commit.
 */
#include "draft/find.h"

// Must come before the PCRE2 header, which uses it to map the generic names to the 8-bit
// functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "text/document.h"
#include "text/document_runs.h"
#include "text/editor_text.h"
#include "localization/localization.h"
#include "shared/literal_pattern.h"
#include "shared/patterns.h"
#include "store/ids.h"
#include "store/queries.h"
#include "draft/save.h"
#include "draft/versions.h"
#include "shared/text_helpers.h"

namespace quenbar::find {
namespace {

constexpr std::size_t kSnippetContext = 30;

std::string engine_message(int code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(code, message, sizeof message);
    return reinterpret_cast<const char*>(message);
}

bool is_blank(std::string_view text) { return text_helpers::trim_white_space(text).empty(); }

// UTF-8 continuation bytes have the form 10xxxxxx. The snippet steps back over them so that it
// begins at the start of a character.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The snippet of a chapter's first match: up to 30 characters of context on each
// side, with "…" where the block text goes on.
std::string snippet(std::string_view text, ByteRange match) {
    // Each turn goes back one byte and then over continuation bytes, so the context is counted in
    // characters, not bytes.
    std::size_t begin = match.first;
    for (std::size_t n = 0; n < kSnippetContext && begin > 0; ++n) {
        --begin;
        while (begin > 0 && is_continuation(text[begin])) --begin;
    }
    std::size_t end = match.second;
    for (std::size_t n = 0; n < kSnippetContext && end < text.size(); ++n) text_helpers::next_char(text, end);
    std::string out;
    if (begin > 0) out += "…";
    out += text.substr(begin, end - begin);
    if (end < text.size()) out += "…";
    return out;
}

std::string chapter_count_text(std::size_t chapters) {
    return localization::format_digits(chapters) + " chapter" + (chapters == 1 ? "" : "s");
}

// The block with every match replaced, or none when nothing matched.
std::optional<std::vector<TextRun>> replace_in_block(const Matcher& matcher, const DocBlock& block,
                                                     const std::string& replacement, uint32_t& count) {
    const std::string text = document::block_text(block);
    const auto matches = regex_matches(matcher, text);
    if (matches.empty()) return std::nullopt;

    // Holds the byte offset at which each run ends within the block text: runs "ab" and "cde" give
    // 2 and 5.
    std::vector<std::size_t> ends;
    std::size_t offset = 0;
    for (const auto& run : block.runs) ends.push_back(offset += run.text.size());

    // Rebuilds the block from left to right: the text before a match, the replacement, and finally
    // the tail. With plain "ab" and bold "cd", replacing "bc" by "X" gives plain "a", plain "X"
    // and bold "d".
    std::vector<TextRun> out;
    std::size_t position = 0;
    for (const auto& [start, end] : matches) {
        copy_runs(block.runs, ends, out, position, start);
        // Finds the run that contains the match's first byte. A run ending exactly where the match
        // starts does not contain it, hence the "<=", which also passes over empty runs.
        std::size_t holder = 0;
        while (ends[holder] <= start) ++holder;
        // The whole replacement takes the marks of the match's first byte.
        document::append_run(out, replacement, block.runs[holder].marks);
        position = end;
    }
    copy_runs(block.runs, ends, out, position, text.size());
    // Adds to the caller's total, which runs across all blocks of the chapter.
    count += static_cast<uint32_t>(matches.size());
    return out;
}

}  // namespace

// Compiles the text as a literal pattern and throws a refusal with the engine's message if that
// fails. The length is passed along, so the pattern needs no terminating null.
Matcher::Matcher(std::string_view text, bool case_sensitive) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    // In UTF mode caseless matching folds every character by its simple case
    // folding, one character against one, so ß never matches SS.
    const uint32_t options = PCRE2_UTF | (case_sensitive ? 0 : PCRE2_CASELESS);
    const std::string pattern = literal_pattern::of(text);
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error, &offset,
                          nullptr);
    if (code_ == nullptr) throw CoreError::refused("Couldn't search for that text (" + engine_message(error) + ").");
    // Without JIT the interpreter still matches, only slower.
    pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
}

Matcher::~Matcher() { pcre2_code_free(code_); }

// The source gives up its pointer so that the compiled code is freed once; pcre2_code_free accepts
// the null left behind.
Matcher::Matcher(Matcher&& other) noexcept : code_(other.code_) { other.code_ = nullptr; }

// Only a wholly blank query is turned away. Otherwise the text is used untrimmed, so spaces at its
// ends take part in the match.
std::optional<Matcher> compile_query(const FindQuery& query) {
    if (is_blank(query.text)) return std::nullopt;
    return std::optional<Matcher>(std::in_place, query.text, query.caseSensitive);
}

// Finds the first match at or after a byte offset. Passing Utf::checked skips PCRE2's validity
// check, which is allowed only when an earlier call has checked this same text and the offset is
// at a character boundary; otherwise the behaviour is undefined.
std::optional<ByteRange> next_regex_match(const Matcher& matcher, std::string_view text, std::size_t from,
                                          patterns::Utf utf) {
    pcre2_match_data* data = [] {
        try {
            // One pair of offsets is enough, since only the bounds of the whole match are read.
            return patterns::thread_match_data(1);
        } catch (const patterns::MatchError&) {
            throw CoreError::refused(engine_message(PCRE2_ERROR_NOMEMORY));
        }
    }();
    const int rc = pcre2_match(matcher.code(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from,
                               utf == patterns::Utf::checked ? PCRE2_NO_UTF_CHECK : 0, data, nullptr);
    // No match is an ordinary outcome; every other negative code, such as invalid UTF-8, is raised
    // as a refusal.
    if (rc < 0 && rc != PCRE2_ERROR_NOMATCH) throw CoreError::refused(engine_message(rc));
    if (rc < 0) return std::nullopt;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    return ByteRange{ovector[0], ovector[1]};
}

// Returns matches in ascending order without overlap, because each search resumes at the end of
// the last match: "aa" in "aaaaa" gives 0 to 2 and 2 to 4. replace_in_block depends on that order.
std::vector<ByteRange> regex_matches(const Matcher& matcher, std::string_view text) {
    std::vector<ByteRange> matches;
    std::size_t from = 0;
    auto utf = patterns::Utf::check;
    while (from <= text.size()) {
        const auto match = next_regex_match(matcher, text, from, utf);
        if (!match) break;
        matches.push_back(*match);
        // A literal query is never empty, so every match moves the search on, to the
        // end of a character of a text the first call checked.
        if (match->second == match->first) {
            // Moving past an empty match keeps the loop from finding it again forever.
            from = match->second + 1;
            utf = patterns::Utf::check;
        } else {
            from = match->second;
            utf = patterns::Utf::checked;
        }
    }
    return matches;
}

std::string match_count_text(uint32_t count) {
    return localization::format_digits(count) + (count == 1 ? " match" : " matches");
}

// Appends the bytes from "from" up to "to", keeping each run's marks and cutting runs at the
// edges. "ends" must hold the running end offset of every run. With ends 2 and 5, the range 1 to 4
// takes the last byte of the first run and the first two of the second.
void copy_runs(const std::vector<TextRun>& runs, const std::vector<std::size_t>& ends, std::vector<TextRun>& out,
               std::size_t from, std::size_t to) {
    // Empty ranges are normal here: they occur between adjacent matches and when a match touches
    // either end of the block.
    if (from >= to) return;
    std::size_t i = 0;
    while (i < runs.size() && ends[i] <= from) ++i;
    for (; i < runs.size(); ++i) {
        const std::size_t run_start = i == 0 ? 0 : ends[i - 1];
        const std::size_t piece_start = std::max(from, run_start);
        const std::size_t piece_end = std::min(to, ends[i]);
        document::append_run(out, std::string_view(runs[i].text).substr(piece_start - run_start, piece_end - piece_start),
                             runs[i].marks);
        if (ends[i] >= to) break;
    }
}

// Opens no transaction itself; both callers in this file hold the lock and one transaction around
// it. A null matcher leaves the chapter as it is and still returns its document and summary, with
// a count of 0.
ReplaceOutcome replace_matches(store::Connection& connection, const std::string& chapter_id, const Matcher* matcher,
                               const std::string& replacement) {
    const std::string html = store::chapter_html(connection, chapter_id);
    Document document = document::from_html(html);
    uint32_t count = 0;
    if (matcher != nullptr) {
        for (auto& block : document.blocks)
            if (auto runs = replace_in_block(*matcher, block, replacement, count)) block.runs = std::move(*runs);
    }
    if (count > 0) {
        const std::string new_html = document::to_html(document);
        // Replacing a word by itself counts as replaced but leaves the HTML equal, and then
        // neither a version nor an update is written.
        if (new_html != html) {
            const int64_t now = store::now_ms();
            // The snapshot has to precede the write, which replaces the content it is meant to
            // preserve.
            store::snapshot_chapter_version(connection, chapter_id, now);
            const store::ChapterSummaryRow chapter = store::chapter_summary(connection, chapter_id);
            // A replacement can add or remove words, so the count is taken from the edited
            // document.
            const uint64_t words = editor_text::count_text_words(document::plain_text(document));
            store::write_chapter_content(connection, chapter, new_html, words, now);
        }
    }
    return ReplaceOutcome{.chapter = store::chapter_summary(connection, chapter_id).summary(),
                          .replaced = count,
                          .document = std::move(document)};
}

FindResults find_in_book(store::Library& library, const std::string& book_id, const FindQuery& query,
                         const std::optional<LiveChapter>& live) {
    const auto matcher = compile_query(query);
    if (!matcher) return FindResults{.total = 0, .summary = "", .chapters = {}};

    std::vector<store::ChapterTextRow> chapters;
    {
        auto lock = library.lock();
        chapters = store::chapter_texts(lock.connection(), book_id);
    }

    FindResults results{.total = 0, .summary = "", .chapters = {}};
    for (const auto& chapter : chapters) {
        const bool is_live = live && live->chapterId == chapter.id;
        // For the live chapter the stored HTML is not parsed. The empty document only gives the
        // reference below something to choose from, so that the live one is used without a copy.
        const Document stored = is_live ? Document{} : document::from_html(chapter.content_html);
        const Document& document = is_live ? live->document : stored;

        ChapterMatches matches{.chapterId = chapter.id, .title = chapter.title, .count = 0, .countLabel = "",
                               .snippet = "", .spans = {}};
        for (std::size_t index = 0; index < document.blocks.size(); ++index) {
            const std::string text = document::block_text(document.blocks[index]);
            // These two mark the same place in the block, in bytes and in UTF-16 units, and
            // advance together so that only the text since the last match is measured. In "é😀x"
            // the "x" begins at byte 6 but at unit 3.
            std::size_t byte = 0;
            uint32_t unit = 0;
            for (const auto& match : regex_matches(*matcher, text)) {
                // The spans are still empty only at the chapter's first match, whichever block it
                // is in.
                if (matches.spans.empty()) matches.snippet = snippet(text, match);
                unit += text_helpers::utf16_length(std::string_view(text).substr(byte, match.first - byte));
                const uint32_t end = unit + text_helpers::utf16_length(
                                                std::string_view(text).substr(match.first, match.second - match.first));
                matches.spans.push_back(TextSpan{.block = static_cast<uint32_t>(index), .start = unit, .end = end});
                unit = end;
                byte = match.second;
            }
        }
        if (matches.spans.empty()) continue;
        matches.count = static_cast<uint32_t>(matches.spans.size());
        matches.countLabel = match_count_text(matches.count);
        results.total += matches.count;
        results.chapters.push_back(std::move(matches));
    }
    // Here an unsuccessful search gets a message, unlike a blank query, which returned earlier
    // with an empty summary.
    results.summary = results.chapters.empty()
                          ? "No matches found"
                          : match_count_text(results.total) + " across " + chapter_count_text(results.chapters.size());
    return results;
}

// All chapters share one transaction, and the commit is reached only if none of them throws. It
// works on stored text and returns outcomes just for chapters with at least one match.
std::vector<ReplaceOutcome> replace_all(store::Library& library, const std::string& book_id, const FindQuery& query,
                                        const std::string& replacement) {
    const auto matcher = compile_query(query);
    if (!matcher) return {};

    auto lock = library.lock();
    store::Transaction transaction(lock.connection(), store::Transaction::Kind::Deferred);
    std::vector<ReplaceOutcome> outcomes;
    for (const auto& chapter : store::list_chapter_summaries(lock.connection(), book_id)) {
        ReplaceOutcome outcome = replace_matches(lock.connection(), chapter.id, &*matcher, replacement);
        if (outcome.replaced > 0) outcomes.push_back(std::move(outcome));
    }
    transaction.commit();
    return outcomes;
}

ReplaceOutcome replace_in_chapter(store::Library& library, const std::string& chapter_id, const FindQuery& query,
                                  const std::string& replacement) {
    // Compiled before the lock is taken, so a refused query never holds it. A blank query is
    // passed on as a null matcher, so the caller still gets the chapter's current state.
    const auto matcher = compile_query(query);
    auto lock = library.lock();
    store::Transaction transaction(lock.connection(), store::Transaction::Kind::Deferred);
    ReplaceOutcome outcome = replace_matches(lock.connection(), chapter_id, matcher ? &*matcher : nullptr, replacement);
    transaction.commit();
    return outcome;
}

}  // namespace quenbar::find
