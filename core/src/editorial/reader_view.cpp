// The reader's chapter with its marks, evidence located on request, and a selection
// turned into a passage that locates back to the same place.
#include "editorial/reader_view.h"

#include <algorithm>
#include <iterator>
#include <tuple>

#include "store/core_error.h"
#include "editorial/findings.h"
#include "editorial/manuscript.h"
#include "editorial/reader.h"
#include "localization/localization.h"
#include "store/library.h"
#include "store/queries.h"
#include "shared/text_helpers.h"

namespace quenbar::editorial::reader {
namespace {

// Opens a chapter with its findings as highlights, locates a quote, and turns a selection into a
// quote. All three flatten the chapter's document into one run of text and name a place in it the
// same way, by the quoted text and the number of its occurrence. move_selection produces that
// pair, and locate_evidence takes it as text and occurrence. Each holds the library lock for its
// whole length.
constexpr uint32_t max_passage_units = 2000;

std::string utf8_of(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) text_helpers::append_utf8(out, c);
    return out;
}

std::size_t utf16_units(std::u32string_view text) {
    std::size_t units = 0;
    for (char32_t c : text) units += c > 0xFFFF ? 2 : 1;
    return units;
}

// Compares the block first and the offset second, so any place in block 2 comes before offset 0 of
// block 3.
bool before(const FlatChar& c, const TextRange& position) {
    return std::tie(c.block, c.offset) < std::tie(position.start, position.end);
}

}  // namespace

ReaderChapter open_reader(store::Library& library, const std::string& book_id, const std::string& chapter_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const uint32_t revision = manuscript::current_revision(connection, book_id);
    ReaderChapter chapter;
    chapter.chapterId = chapter_id;
    chapter.document = chapter_document(connection, book_id, chapter_id);

    const auto chapters = store::list_chapter_summaries(connection, book_id);
    const auto here = std::find_if(chapters.begin(), chapters.end(), [&](const auto& c) { return c.id == chapter_id; });
    if (here == chapters.end()) throw CoreError::refused("Chapter not found.");
    chapter.title = here->title;
    chapter.wordsLabel = localization::word_count_text(here->wordCount);
    if (here != chapters.begin()) chapter.previousId = std::prev(here)->id;
    if (std::next(here) != chapters.end()) chapter.nextId = std::next(here)->id;

    const FlatText flat = flatten_blocks(chapter.document.blocks);
    for (const auto& finding : findings::load_findings(connection, book_id)) {
        // Findings not seen in this version, or sent back for another pass, point at text that may be gone.
        if (finding.last_seen_revision != revision || finding.status == ReviewStatus::recheck) continue;
        bool here_too = false;
        ReaderHighlight highlight{finding.id, findings::category_group(finding.category), {}};
        for (const auto& evidence : finding.evidence) {
            // A finding may quote several chapters. Only its quotes from this one are located, and
            // a finding with none here is left out of the result.
            if (evidence.chapterId != chapter_id) continue;
            here_too = true;
            for (const auto& span : locate_occurrence(flat, evidence.quote, evidence.occurrence))
                highlight.spans.push_back(span);
        }
        if (!here_too) continue;
        // One located quote is enough for a highlight. A finding that quotes this chapter but is
        // found nowhere in it goes into unanchored, so it still reaches the caller.
        if (highlight.spans.empty()) {
            chapter.unanchored.push_back(finding.id);
            continue;
        }
        // Lists each group once, in the order of the first highlight that has it. The group is
        // read here, before the highlight is moved from.
        if (std::find(chapter.groupsPresent.begin(), chapter.groupsPresent.end(), highlight.group) ==
            chapter.groupsPresent.end())
            chapter.groupsPresent.push_back(highlight.group);
        chapter.highlights.push_back(std::move(highlight));
    }
    return chapter;
}

std::vector<TextSpan> locate_evidence(store::Library& library, const std::string& book_id,
                                      const std::string& chapter_id, const std::string& text,
                                      std::optional<uint32_t> occurrence) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    manuscript::current_revision(connection, book_id);
    const Document document = chapter_document(connection, book_id, chapter_id);
    return locate_occurrence(flatten_blocks(document.blocks), text, occurrence);
}

std::optional<Passage> move_selection(store::Library& library, const std::string& book_id,
                                      const std::string& chapter_id, const TextRange& from, const TextRange& to) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    manuscript::current_revision(connection, book_id);
    const Document document = chapter_document(connection, book_id, chapter_id);
    const FlatText flat = flatten_blocks(document.blocks);
    TextRange lower = from, upper = to;
    // The ends may arrive in either order. Left the wrong way round, no character would pass the
    // range test below.
    if (std::tie(upper.start, upper.end) < std::tie(lower.start, lower.end)) std::swap(lower, upper);

    std::optional<std::size_t> first, last;
    for (std::size_t i = 0; i < flat.chars.size(); ++i) {
        const FlatChar& c = flat.chars[i];
        // Takes characters from lower up to, but not including, upper. A separator can't be the
        // first or last one, but separators between two chosen characters stay in the quote, which
        // is cut from the flattened text as one stretch.
        if (c.separator || before(c, lower) || !before(c, upper)) continue;
        if (!first) first = i;
        last = i;
    }
    if (!first) return std::nullopt;

    std::size_t start = *first, end = *last + 1;
    while (start < end && flat.text[start] == U' ') ++start;
    while (end > start && flat.text[end - 1] == U' ') --end;
    const std::u32string_view quote = std::u32string_view(flat.text).substr(start, end - start);
    // A selection of spaces alone is trimmed to nothing and gives no passage. The limit is in
    // UTF-16 units, so a character above 0xFFFF counts as two.
    if (quote.empty() || utf16_units(quote) > max_passage_units) return std::nullopt;

    MatchCursor cursor(flat, std::u32string(quote));
    uint32_t occurrence = 0;
    // Counts the matches that begin before the selection: with matches at 4, 20 and 51 and start
    // at 51, the occurrence is 2. start has to be the trimmed one, because the cursor searches for
    // the trimmed quote.
    while (const auto match = cursor.next_match()) {
        if (*match >= start) break;
        ++occurrence;
    }
    return Passage{chapter_id, utf8_of(quote), occurrence};
}

}  // namespace quenbar::editorial::reader
