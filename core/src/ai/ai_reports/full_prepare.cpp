/*
 * Turns a stored manuscript into a full scan that is ready to run. prepare_scan reads the book on
 * one locked connection and settles the language. It then cuts the chapters into passages and
 * gives each a digest built from everything that shapes its reply. Replies saved by an earlier
 * scan are loaded under those digests, so unchanged passages can be matched to them. scan_context
 * is also the basis of the later check that the book is still the same.
 */
#include "ai/ai_reports/full.h"

#include "ai/ai_reports/input.h"
#include "ai/ai_reports/language.h"
#include "bible/bible.h"
#include "store/core_error.h"
#include "store/settings.h"
#include "ai/story_ai_passage.h"
#include "shared/text.h"
#include "shared/text_helpers.h"
#include "text/word_break.h"
#include "localization/localization.h"

namespace quenbar::ai_reports::full {

namespace {

constexpr std::size_t max_passages = 16384;

// "und" matches in upper or lower case, but a longer tag such as "und-Latn" counts as a real
// language.
bool is_undetermined(const std::string& tag) {
    if (tag.empty()) return true;
    if (tag.size() != 3) return false;
    std::string lower = tag;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower == "und";
}

bool is_blank(std::string_view text) { return text_helpers::trim_white_space(text).empty(); }

// Blank paragraphs are dropped first, so they can't take one of the three sample places. With 7
// blocks left the sample uses blocks 0, 3 and 6, at most 600 characters of each. A confidence of
// exactly 0.9 still gives "und".
std::string detect_language(const std::vector<bible::ChapterText>& chapters, const language::Detector& detector) {
    std::vector<const std::string*> blocks;
    for (const auto& chapter : chapters)
        for (const auto& paragraph : chapter.paragraphs)
            if (!is_blank(paragraph)) blocks.push_back(&paragraph);
    std::string sample;
    for (const std::size_t index : spread_indices(blocks.size(), 3)) sample += text::first_chars(*blocks[index], 600) + " ";
    const auto detected = detector.detect(sample);
    return detected && language::is_spanish(detected->language) && detected->confidence > 0.9 ? "es" : "und";
}

// A missing setting or unreadable JSON gives an empty map, so the scan starts without earlier
// replies. One value that isn't a string discards the whole map, including the replies already
// copied.
std::unordered_map<std::string, std::string> saved_replies(store::Connection& connection, const std::string& key) {
    std::unordered_map<std::string, std::string> replies;
    const auto stored = store::get_setting(connection, key);
    if (!stored) return replies;
    const auto value = safe_json::parse_whole(*stored);
    if (!value || !value->is_object()) return replies;
    for (const auto& [digest, reply] : value->items()) {
        if (!reply.is_string()) return {};
        replies.emplace(digest, reply.get<std::string>());
    }
    return replies;
}

}  // namespace

// The limit of 1 keeps the chapter reading small, yet the revision in the input still covers every
// chapter.
ScanContext scan_context(store::Connection& connection, const std::string& book_id) {
    const input::ReportSource source = input::load_chapters(connection, book_id, 1, false);
    const auto first = [](std::string_view text, uint64_t limit) {
        return std::string(story_ai::first_passage(text, limit));
    };
    // This JSON is compared as text when the scan is saved and is part of every passage digest.
    // Changing a key or a cut length therefore stops earlier replies from matching.
    const safe_json::Value details{{"authorNote", first(source.intentions, 340)},
                                   {"genre", first(source.summary.genre.value_or(""), 100)},
                                   {"storyBible", first(source.bible, 280)},
                                   {"title", first(source.summary.title, 160)}};
    return ScanContext{source.input, safe_json::write(details), source.summary.manuscriptLanguage};
}

std::shared_ptr<FullAiReport> prepare_scan(store::Library& library, const std::string& book_id,
                                           const std::string& report_id, const std::string& context,
                                           bool wide_context, const language::Detector& detector) {
    if (report_id != continuity_id && report_id != dev_editor_id)
        throw CoreError::refused(localization::text("This report does not offer a full manuscript scan."));

    auto scan = std::make_shared<FullAiReport>();
    scan->book_id = book_id;
    scan->report_id = report_id;

    auto lock = library.lock();
    store::Connection& connection = lock.connection();
    // One transaction spans all the reads, so the revision, the chapter text and the saved replies
    // describe the same state of the book.
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    ScanContext book = scan_context(connection, book_id);
    const auto chapters = bible::load_chapter_html(connection, book_id, std::nullopt);

    // The stored tag is kept beside the language in use because the save compares the stored one.
    // A detected "es" would otherwise look like a change to a book with an empty tag.
    scan->stored_language = book.stored_language;
    scan->language = is_undetermined(book.stored_language) ? detect_language(chapters, detector) : book.stored_language;
    scan->book_details = book.book_details;
    // These parts apply to the whole scan, so a change in any of them gives every passage a new
    // digest.
    std::string fingerprint = parts_digest({report_id, context, scan->language, scan->book_details});
    // The extra part applies only to Spanish scans of this one report; other scans keep their
    // plain fingerprint.
    if (report_id == dev_editor_id && language::is_spanish(scan->language))
        fingerprint = parts_digest({fingerprint, "spanish-report-notes"});

    const uint64_t limit = wide_context ? 10000 : 4800;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        std::string text;
        for (std::size_t p = 0; p < chapters[i].paragraphs.size(); ++p) {
            if (p > 0) text += '\n';
            text += chapters[i].paragraphs[p];
        }
        // Entries and chapters are paired by index, not by id, so both loads must list the
        // chapters in the same order.
        if (i < book.input.chapters.size()) {
            ReportChapterInput& entry = book.input.chapters[i];
            // The count from the text replaces the stored one. Both fields get the same value
            // because the whole chapter is read.
            entry.words = entry.totalWords = word_break::count_words(text);
            // coverage_line compares against these exact words; another value would mark the input
            // as partial.
            entry.source = is_blank(text) ? QB_TEXT("Empty") : QB_TEXT("Full text");
        }
        const std::string label = "Chapter " + std::to_string(i + 1);
        story_ai::PassageSplitter splitter{text, 0, limit};
        uint64_t number = 0;
        while (const auto range = story_ai::next_passage(splitter)) {
            // Counted before the blank check, so a blank second passage leaves the numbers 1 and
            // 3. The numbers are part of the digests and must not be closed up.
            ++number;
            const std::string_view chunk = std::string_view(text).substr(range->first, range->second - range->first);
            if (is_blank(chunk)) continue;
            // Tested before adding, so exactly 16384 passages are accepted and the next one that
            // isn't blank is refused.
            if (scan->passages.size() >= max_passages)
                throw CoreError::refused(localization::text("This manuscript exceeds the full scan size limit."));
            std::string passage(chunk);
            // Must be computed before the passage text is moved away below. The label takes part
            // too, so moving a chapter to another place in the book changes its digests.
            std::string digest = parts_digest({fingerprint, chapters[i].id, label, std::to_string(number), passage});
            scan->passages.push_back(ScanPassage{label, std::move(passage), std::move(digest), number});
        }
    }
    if (scan->passages.empty()) throw CoreError::refused(localization::text("Add manuscript text before running a full scan."));
    // Runs after the loop has put the real word counts and sources into the entries, and before
    // the input is moved into the scan.
    refresh_coverage(book.input);
    scan->input = std::move(book.input);
    scan->state = new_scan_state();
    // Set after the new state is assigned, which would otherwise wipe the replies. The map may
    // still hold replies for old passages; saving filters them out.
    scan->state.passage_replies = saved_replies(connection, report_key(book_id, report_id));
    transaction.commit();
    return scan;
}

}  // namespace quenbar::ai_reports::full
