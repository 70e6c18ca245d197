/*
 * Gathers what a report may know about a book and describes how much of it was used. load_chapters
 * passes over every chapter once to build the revision hash and a "Skipped" entry for each. It
 * then rereads the HTML of the few chapters picked by spread_indices and adds a digest of the
 * story bible. coverage_line later turns the entries, once updated with what was really read, into
 * a line of text.
 */
#include "ai/ai_reports/input.h"

#include <algorithm>

#include "ai/ai_reports/digest.h"
#include "localization/localization.h"
#include "planning/revision_plan.h"
#include "store/queries.h"
#include "shared/text_helpers.h"

namespace quenbar::ai_reports {

// For example, take sources "Full text" with 1200 words, "Summary" with 0 and "Skipped" with 0, in
// a book of 5000 words. The line reads "2 of 3 chapters · about 1200 of 5000 manuscript words · 1
// via summary · Partial input".
std::string coverage_line(const std::vector<ReportChapterInput>& chapters, uint64_t book_words, bool localized) {
    const auto in_language = [localized](const char* english) {
        return localized ? localization::text(english) : std::string(english);
    };
    uint64_t read = 0;
    uint64_t summaries = 0;
    uint64_t sample = 0;
    bool partial = false;
    for (const ReportChapterInput& chapter : chapters) {
        // The source fields hold the English words whatever the interface language is, so compare
        // them untranslated.
        const bool summary = chapter.source == "Summary";
        // A summary entry must keep its words at 0, since it is counted as read just below.
        if (chapter.words > 0) ++read;
        if (summary) {
            ++read;
            ++summaries;
        }
        sample += chapter.words;
        if (chapter.source != "Empty" && chapter.source != "Full text") partial = true;
    }
    // Reached when the entries are all skipped or empty, or when there are none.
    if (read == 0) return in_language("Book details only. No chapter prose supplied.");

    // The localized line is shown in the interface's digits; the other goes to the model as written.
    const auto number = [localized](uint64_t n) { return localized ? localization::format_digits(n) : std::to_string(n); };
    const std::string read_text = number(read);
    const std::string count_text = number(chapters.size());
    const std::string sample_text = number(sample);
    const std::string total_text = number(book_words);
    std::string line =
        localized ? localization::format("{read} of {count} chapters · about {sample} of {total} manuscript words",
                                         {{"read", read_text}, {"count", count_text}, {"sample", sample_text},
                                          {"total", total_text}})
                  : read_text + " of " + count_text + " chapters · about " + sample_text + " of " + total_text +
                        " manuscript words";
    if (summaries > 0) line += " · " + number(summaries) + " " + in_language("via summary");
    if (partial) line += " · " + in_language("Partial input");
    return line;
}

// For count 10 and n 4 the result is 0, 3, 6, 9; for count 6 and n 3 it is 0, 2, 5. When n is
// below count the indices strictly rise, so no item is picked twice. An n of 0 still gives the
// first item, unless count is 0 too, which gives nothing.
std::vector<std::size_t> spread_indices(std::size_t count, std::size_t n) {
    std::vector<std::size_t> out;
    if (n >= count) {
        for (std::size_t i = 0; i < count; ++i) out.push_back(i);
    } else if (n <= 1) {
        // Handling n of 1 here also keeps the formula below from dividing by zero.
        out.push_back(0);
    } else {
        for (std::size_t i = 0; i < n; ++i) out.push_back(i * (count - 1) / (n - 1));
    }
    return out;
}

// Steps by whole characters, so the cut never falls inside a multi-byte one.
std::string truncate_chars(std::string_view text, std::size_t n) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n && pos < text.size(); ++i) text_helpers::next_char(text, pos);
    return std::string(text.substr(0, pos));
}

std::string to_hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The byte must be unsigned: a negative char would give a negative index into the digits.
    for (const unsigned char byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 0x0f];
    }
    return out;
}

}  // namespace quenbar::ai_reports

namespace quenbar::ai_reports::input {

// The chapters come back with raw HTML and an empty text field. The caller should hold one
// transaction if the separate queries have to agree with each other.
ReportSource load_chapters(store::Connection& connection, const std::string& book_id, uint64_t limit, bool first_two) {
    ReportSource source;
    source.summary = store::project_summary(connection, book_id);

    Sha256 fingerprint;
    source.intentions = revision_plan::intent_context(connection, book_id);
    // Without intentions nothing is added, so the revision then depends on the chapters alone.
    if (!source.intentions.empty()) fingerprint.add_item(source.intentions);

    std::vector<SampledChapter> candidates;
    {
        // Every chapter's HTML passes through the fingerprint once; only the sampled ones are read again.
        store::Statement rows(connection, store::Cached{
            "SELECT id,position,title,word_count,coalesce(summary,''),content_html FROM chapter "
            "WHERE project_id=?1 ORDER BY position, id"});
        rows.bind({book_id});
        while (rows.step()) {
            SampledChapter chapter;
            chapter.id = rows.text(0);
            // Positions count from 0 and chapter numbers from 1.
            chapter.number = static_cast<uint32_t>(rows.integer(1) + 1);
            chapter.title = rows.text(2);
            // A negative stored count becomes 0 instead of wrapping to a huge unsigned number.
            chapter.words = static_cast<uint64_t>(std::max<int64_t>(rows.integer(3), 0));
            chapter.summary = rows.text(4);
            // Position and word count aren't hashed themselves, but swapping two chapters changes
            // the order of the items and so the revision.
            fingerprint.add_item(chapter.id);
            fingerprint.add_item(chapter.title);
            fingerprint.add_item(chapter.summary);
            fingerprint.add_item(rows.optional_text(5).value_or(""));
            // Every chapter gets an entry, with 0 words read and its stored count as the total.
            // Whoever reads the chapter has to update the entry.
            source.input.chapters.push_back(ReportChapterInput{chapter.number, std::nullopt, 0, chapter.words, QB_TEXT("Skipped")});
            source.totalWords += chapter.words;
            candidates.push_back(std::move(chapter));
        }
    }
    source.chapterCount = candidates.size();
    source.input.revision = to_hex(fingerprint.finish());

    std::vector<std::size_t> chosen;
    if (first_two) {
        for (std::size_t i = 0; i < std::min<std::size_t>(candidates.size(), 2); ++i) chosen.push_back(i);
    } else {
        // The limit is held between 1 and 40. A limit of 1 picks the first chapter.
        chosen = spread_indices(candidates.size(), limit == 0 ? 1 : static_cast<std::size_t>(std::min<uint64_t>(limit, 40)));
    }
    for (const std::size_t index : chosen) {
        if (index >= candidates.size()) continue;
        // Moving is fine because the chosen indices are distinct, so no candidate is used twice.
        SampledChapter chapter = std::move(candidates[index]);
        chapter.html = store::read_one(connection, store::Cached{"SELECT content_html FROM chapter WHERE id=?1 AND project_id=?2"},
                                       {chapter.id, book_id},
                                       [](const store::Row& row) { return row.optional_text(0).value_or(""); })
                           .value_or("");
        source.chapters.push_back(std::move(chapter));
    }

    std::vector<std::string> characters;
    std::string bible;
    // At most 40 entries, in name order, are read. The character names come from these same rows,
    // so a character past the fortieth entry isn't listed.
    store::Statement entries(connection,
                             store::Cached{"SELECT name,type,substr(data,1,320) FROM story_bible_entry WHERE project_id=?1 "
                                           "ORDER BY name LIMIT 40"});
    entries.bind({book_id});
    while (entries.step()) {
        const std::string name = entries.text(0);
        const std::string type = entries.text(1);
        if (type == "character") characters.push_back(name);
        if (!bible.empty()) bible += "\n";
        bible += name + " (" + type + "): " + entries.optional_text(2).value_or("");
    }
    for (const std::string& name : characters) {
        if (!source.knownCharacters.empty()) source.knownCharacters += ", ";
        source.knownCharacters += name;
    }
    // The cap may cut the last entry short. The character names were collected separately and
    // aren't affected.
    source.bible = truncate_chars(bible, 3000);
    return source;
}

}  // namespace quenbar::ai_reports::input
