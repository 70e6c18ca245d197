/*
 * Runs one local check over a book and stores the result as findings and a run row. run_check
 * prepares the input and its hash under the library lock, scans without the lock, then locks again
 * and writes only if a second preparation gives the same hash. During the scan each match becomes
 * a quoted passage that is handed to a Collector, which drops unusable lengths and repeats and
 * caps what is kept. When a run of the same input is already stored, its outcome is returned
 * instead.
 */
#include "editorial/checks.h"

#include <mutex>
#include <set>
#include <unicode/uchar.h>
#include <variant>

#include "analysis/count.h"
#include "store/core_error.h"
#include "text/editor_text.h"
#include "editorial/catalog.h"
#include "editorial/check_patterns.h"
#include "editorial/findings.h"
#include "editorial/input_hash.h"
#include "editorial/manuscript.h"
#include "editorial/spacing.h"
#include "analysis/proofread.h"
#include "store/connection.h"
#include "store/ids.h"
#include "store/library.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::editorial::checks {

namespace {

constexpr const char* no_usable_rules = "Add approved spelling rules to your style sheet before running this check.";
constexpr const char* keep_or_query = "Keep it if it serves the passage, or leave a specific query for the author.";

std::mutex hook_mutex;
std::function<void()> after_scan_hook;

struct Texts {
    std::string title;
    std::string description;
    std::string category;
    std::string suggestion;
    // The fixed texts below leave this out and so report notes; style rules pass minor explicitly.
    Severity severity = Severity::note;
};

// The title goes into a finding's key, in lower case. Rewording it gives new keys, so findings
// stored under the old title would no longer be recognised; the other texts can change freely.
const Texts repeated_word_texts{
    "Repeated adjacent word",
    "An adjacent word is repeated. This may be deliberate emphasis or valid grammar; confirm the author's intent "
    "before changing it.",
    "mechanical_repetition", "If the repetition is accidental, remove one occurrence. Otherwise mark it intentional."};
const Texts spacing_texts{
    "Repeated spaces",
    "There are multiple spaces between text. Check the client's spacing convention before changing them; poetry and "
    "alignment may be intentional.",
    "mechanical_spacing", "Use a single space if the extra spacing is not intentional."};
const Texts passive_texts{
    "Possible passive voice",
    "The Writer's passive-voice detector flagged this passage. Passive voice can be intentional; check the emphasis "
    "before changing it.",
    "mechanical_passive", keep_or_query};
const Texts sentence_texts{
    "Long sentence",
    "This sentence is over 40 words. Check clarity and rhythm; a long sentence is not necessarily a problem.",
    "mechanical_sentences", keep_or_query};
const Texts filler_texts{
    "Filler word",
    "A word that often adds little. Keep it if it carries the voice or rhythm you want; otherwise consider cutting it.",
    "mechanical_filler", keep_or_query};

// The pointer leads into the chapters of the prepared input, which therefore has to outlive the
// scan unchanged. The text is the whole chapter in plain form or just the selected passage.
struct Scanned {
    const store::ChapterTextRow* chapter;
    std::string text;
};

struct Candidate {
    std::string key;
    Texts texts;
    std::string chapter_id;
    std::string chapter_title;
    std::string quote;
    std::optional<uint32_t> occurrence;
};

// The key set holds every distinct passage, also those past the limit, so its size is the true
// number found while the accepted list stays capped.
struct Collector {
    std::size_t limit;
    std::vector<Candidate> accepted;
    std::set<std::string> keys;
    uint64_t unanchored = 0;

    void propose(const Scanned& chapter, std::string_view quote_text, std::optional<uint32_t> occurrence,
                 const Texts& texts) {
        const std::string_view quote = spacing::trim(quote_text);
        const uint32_t length = text_helpers::utf16_length(quote);
        // Lengths are counted in UTF-16 units after trimming, and 8 and 2000 are both allowed. "So
        // so." has 6 units, so it is counted as unanchored and not reported.
        if (quote.empty() || length < 8 || length > 2000) {
            ++unanchored;
            return;
        }
        nlohmann::json evidence = nlohmann::json::array({chapter.chapter->id, normalize_passage(quote)});
        // Without an occurrence, two equal quotes in one chapter share a key and become one
        // finding; with it, each place stays separate.
        if (occurrence) evidence.push_back(*occurrence);
        // The key depends on title, chapter, quote and occurrence but not on the revision, so a
        // later run over changed text can find the same passage again.
        const std::string key =
            "analysis:" + input_hash(nlohmann::json::array(
                              {text::to_lower(normalize_passage(texts.title)), nlohmann::json::array({evidence})}));
        // The key is recorded before the limit is tested. With a limit of 40 and 55 distinct
        // passages, 40 are accepted and the set still holds 55.
        if (!keys.insert(key).second) return;
        if (accepted.size() >= limit) return;
        accepted.push_back(
            {key, texts, chapter.chapter->id, chapter.chapter->title, std::string(quote), occurrence});
    }
};

bool is_letter_or_digit(char32_t c) {
    // ASCII is answered without the Unicode tables. Beyond it, alphabetic characters and all three
    // number classes count, so a superscript two is a digit here, while an underscore is not.
    if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    const auto type = u_charType(static_cast<UChar32>(c));
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) || type == U_DECIMAL_DIGIT_NUMBER ||
           type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

char32_t char_before(std::string_view text, std::size_t pos) {
    std::size_t start = pos;
    // Steps back at least one byte, so the position must be above 0. Continuation bytes have the
    // form 10xxxxxx and are skipped: before a position just after "é" (C3 A9), it passes A9 and
    // stops at C3.
    do --start;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80);
    return text_helpers::next_char(text, start);
}

void check_style(const Scanned& chapter, const std::vector<StyleRule>& rules, Collector& collector) {
    // Hits, windows and occurrence numbers all refer to this normalized text, not to the chapter's
    // own text.
    const std::string t = normalize_passage(chapter.text);
    // Shared by all rules of the chapter: when two terms lead to the same passage at the same
    // place, the earlier rule reports it.
    std::set<std::pair<std::size_t, std::string>> used;
    for (const auto& rule : rules) {
        const Texts texts{
            "Style sheet: " + rule.term,
            std::string(spacing::trim("The approved style sheet prefers \u201C" + rule.preferred + "\u201D. " + rule.note)),
            "style", rule.preferred, Severity::minor};
        // The term must not be empty. An empty one would be found at the same position again and
        // again and the loop would not end; run_check filters such rules out.
        std::size_t from = 0;
        while (true) {
            const std::size_t hit = t.find(rule.term, from);
            if (hit == std::string::npos) break;
            const std::size_t hit_end = hit + rule.term.size();
            // The search moves past the hit before any test, so the continue statements below
            // still make progress.
            from = hit_end;
            std::size_t after = hit_end;
            // A hit inside a longer word is skipped: the term "cat" is passed over in
            // "concatenate" but accepted in "cat,".
            if (hit > 0 && is_letter_or_digit(char_before(t, hit))) continue;
            if (hit_end < t.size() && is_letter_or_digit(text_helpers::next_char(t, after))) continue;
            const auto [start, end] = context_window(t, hit, hit_end, 50, 70, false);
            const std::string_view window(t.data() + start, end - start);
            const std::string_view quote = spacing::trim(window);
            // The trimmed quote still points into the window, so the pointer difference is the
            // number of bytes trimmed in front. A window at 100 that loses one leading space gives
            // 101.
            const std::size_t quote_start = start + static_cast<std::size_t>(quote.data() - window.data());
            if (!used.insert({quote_start, std::string(quote)}).second) continue;
            // Counts how often the same quote starts earlier in the chapter, overlaps included, so
            // the first place has occurrence 0 and the third has 2.
            uint32_t occurrence = 0;
            for (std::size_t at = t.find(quote); at != std::string::npos && at < quote_start; at = t.find(quote, at + 1))
                ++occurrence;
            collector.propose(chapter, quote, occurrence, texts);
        }
    }
}

// The quote is the match with its surrounding text. No occurrence is passed, so matches whose
// windows come out equal are reported once.
void windows_of(const Scanned& chapter, const std::vector<patterns::Span>& spans, uint32_t width, bool snap,
                const Texts& texts, Collector& collector) {
    for (const auto& span : spans) {
        const auto [start, end] = context_window(chapter.text, span.start, span.end, width, width, snap);
        collector.propose(chapter, std::string_view(chapter.text).substr(start, end - start), std::nullopt, texts);
    }
}

std::vector<patterns::Span> matches_of(const patterns::Pattern& pattern, std::string_view text) {
    std::vector<patterns::Span> spans;
    patterns::for_each_whole(pattern, text, [&](const patterns::Span& span) { spans.push_back(span); });
    return spans;
}

void scan(Preset preset, const Scanned& chapter, const std::vector<StyleRule>& rules, Collector& collector) {
    switch (preset) {
    case Preset::style: check_style(chapter, rules, collector); break;
    case Preset::mechanical:
        // Both mechanical patterns feed the same collector and share its limit. Within a chapter,
        // repeated words are proposed first and take places before repeated spaces do.
        windows_of(chapter, matches_of(check_patterns::repeated_word(), chapter.text), 60, true, repeated_word_texts,
                   collector);
        windows_of(chapter, matches_of(check_patterns::extra_spaces(), chapter.text), 60, true, spacing_texts,
                   collector);
        break;
    case Preset::passive:
        windows_of(chapter, proofread::passive_voice_spans(chapter.text), 45, false, passive_texts, collector);
        break;
    case Preset::sentences:
        // A sentence of 40 words passes and one of 41 is proposed. One longer than 2000 UTF-16
        // units is then counted as unanchored by the collector.
        for (const auto sentence : analysis::count::sentences(chapter.text))
            if (analysis::count::words(sentence).size() > 40)
                collector.propose(chapter, sentence, std::nullopt, sentence_texts);
        break;
    case Preset::fillerWords:
        windows_of(chapter, matches_of(check_patterns::filler_words(), chapter.text), 45, false, filler_texts,
                   collector);
        break;
    // Presets that need a model were already turned away at the start of run_check.
    default: break;
    }
}

std::string matches_line(uint64_t count) {
    return std::to_string(count) + (count == 1 ? " match" : " matches") +
           " could not be anchored to a quoted passage.";
}

}  // namespace

// The hook stays in place for later runs until it is replaced; an empty function switches it off.
void set_after_scan_hook(std::function<void()> hook) {
    std::lock_guard guard(hook_mutex);
    after_scan_hook = std::move(hook);
}

CheckOutcome run_check(store::Library& library, const std::string& book_id, Preset preset, const CheckScope& scope,
                       uint32_t revision) {
    // Returns before taking the lock, so a skipped AI check leaves no run row behind.
    if (!catalog::is_local(preset))
        return CheckOutcome{StepStatus::skipped, {}, CheckCoverage{false, {"AI checks are unavailable in this version."}}};

    // Declared outside the block because the scanned chapters point into it and its hash is
    // compared again before the write.
    RunInput input;
    {
        auto lock = library.lock();
        input = prepare_run(lock.connection(), book_id, preset, scope, revision);
        // The same input has been checked before, so its stored outcome is returned without
        // scanning or writing.
        if (auto stored = load_coverage(lock.connection(), book_id, input.input_hash)) return *stored;
    }

    // The scan runs without the lock; the write below prepares again and compares.
    std::string scope_label = "Whole manuscript";
    // Set for both chapter and passage scope. Its absence is what marks a whole-manuscript run
    // further down.
    std::optional<std::string> filter;
    std::optional<std::string> passage;
    if (const auto* chapter = std::get_if<CheckScope::chapter>(&scope.value)) {
        if (spacing::trim(chapter->chapterId).empty()) throw CoreError::refused("Select a manuscript chapter.");
        scope_label = "Current chapter";
        filter = chapter->chapterId;
    } else if (const auto* selected = std::get_if<CheckScope::passage>(&scope.value)) {
        passage = normalize_passage(selected->quote);
        // The limits match those of the collector, so a passage too short or too long to be quoted
        // is refused before the scan.
        const uint32_t length = text_helpers::utf16_length(*passage);
        if (length < 8 || length > 2000) throw CoreError::refused("Select a passage between 8 and 2,000 characters.");
        if (preset == Preset::mechanical)
            throw CoreError::refused("Mechanical cleanup checks require chapter or manuscript scope.");
        if (spacing::trim(selected->chapterId).empty()) throw CoreError::refused("Select a manuscript chapter.");
        scope_label = "Selected passage";
        filter = selected->chapterId;
    }

    if (input.chapters.empty()) throw CoreError::refused("Chapter not found in this manuscript.");
    std::vector<Scanned> scanned;
    uint64_t words_read = 0;
    uint64_t manuscript_words = 0;
    for (const auto& chapter : input.chapters) {
        std::string plain = manuscript::html_to_text(chapter.content_html);
        // Counted before the filter, so the total covers every chapter. With chapters of 1000,
        // 2000 and 500 words and the second selected, 2000 words are read out of 3500.
        manuscript_words += editor_text::count_text_words(plain);
        if (filter && chapter.id != *filter) continue;
        if (passage) {
            // Both sides are normalized before the comparison. A passage that is no longer in the
            // chapter stops the run.
            if (normalize_passage(plain).find(*passage) == std::string::npos)
                throw CoreError::refused("The selected passage changed. Select it again.");
            // From here on only the passage is counted and scanned, so the context around a match
            // cannot reach beyond the selection.
            plain = *passage;
        }
        words_read += editor_text::count_text_words(plain);
        scanned.push_back({&chapter, std::move(plain)});
    }
    // The manuscript has chapters, but none carries the requested id.
    if (scanned.empty()) throw CoreError::refused("Chapter not found in this manuscript.");
    if (const auto note = catalog::resolve_tool(preset, input.language).languageNote) throw CoreError::refused(*note);
    if (words_read == 0) throw CoreError::refused("Import manuscript text first.");

    // A rule needs a term to look for and a different preferred form; one whose term equals its
    // preferred form would report correct text.
    std::vector<StyleRule> usable;
    for (const auto& rule : input.rules)
        if (!rule.term.empty() && !rule.preferred.empty() && rule.term != rule.preferred) usable.push_back(rule);
    // A style check without usable rules is not an error: it skips the scan but still stores a
    // run, marked as skipped.
    const bool without_rules = preset == Preset::style && usable.empty();

    Collector collector{preset == Preset::style ? 100u : 40u, {}, {}, 0};
    if (!without_rules)
        for (const auto& chapter : scanned) scan(preset, chapter, usable, collector);

    const std::size_t found = collector.keys.size();
    const bool whole = !filter;
    // Complete requires the whole manuscript, nothing cut by the limit and nothing unanchored.
    // With a limit of 40, exactly 40 found can be complete and 41 cannot; a single chapter is not
    // complete even if fully read.
    const bool complete = !without_rules && whole && found <= collector.limit && collector.unanchored == 0;
    std::vector<std::string> lines;
    if (whole) {
        lines.push_back(std::to_string(words_read) + " / " + std::to_string(manuscript_words) + " words read · " +
                        scope_label);
        if (!complete) lines.push_back("Partial coverage");
    } else {
        lines.push_back(std::to_string(words_read) + " words read · " + scope_label);
        lines.push_back(scanned.front().chapter->title);
    }
    if (found > collector.limit)
        lines.push_back("Showing " + std::to_string(collector.limit) + " of " + std::to_string(found) +
                        " issue passages. Check smaller sections for the rest.");
    if (collector.unanchored > 0) lines.push_back(matches_line(collector.unanchored));
    if (without_rules) lines.push_back(no_usable_rules);

    {
        std::function<void()> hook;
        {
            std::lock_guard guard(hook_mutex);
            // The hook is copied under its mutex and called after release, so it may set another
            // hook without a deadlock. The library lock is not held either, so it may also change
            // the library before the comparison below.
            hook = after_scan_hook;
        }
        if (hook) hook();
    }

    auto lock = library.lock();
    auto& connection = lock.connection();
    // The comparison and the writes share one transaction that holds the write lock from the
    // start, so the input cannot change between them.
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    std::string again;
    try {
        again = prepare_run(connection, book_id, preset, scope, revision).input_hash;
    } catch (const CoreError&) {
        // The same arguments were accepted before the scan, so a refusal now is reported as a
        // change made during the check.
        throw CoreError::refused(changed_during_rule_check);
    }
    if (again != input.input_hash) throw CoreError::refused(changed_during_rule_check);
    // Another run of the same input may have finished during the scan. Its outcome is returned,
    // and nothing has been written here yet.
    if (auto stored = load_coverage(connection, book_id, input.input_hash)) return *stored;

    const std::string id_text = catalog::preset_id(preset);
    std::vector<std::string> ids;
    for (const auto& candidate : collector.accepted) {
        const std::vector<Evidence> evidence{
            Evidence{candidate.chapter_id, candidate.chapter_title, candidate.quote, candidate.occurrence}};
        // A known finding gets a new last-seen revision and fresh evidence; its other columns are
        // left as they are. An unknown key is inserted with a history event naming the preset.
        if (const auto existing = findings::id_for_key(connection, book_id, candidate.key)) {
            store::execute(connection, "UPDATE editorial_finding SET last_seen_revision=?2,evidence=?3 WHERE id=?1",
                           {*existing, revision, compact_json(findings::evidence_json(evidence))});
            ids.push_back(*existing);
        } else {
            auto event = findings::history_event("preflight", "source_rule");
            event["preset"] = id_text;
            ids.push_back(findings::insert_finding(connection, book_id, candidate.key, candidate.texts.title,
                                                   candidate.texts.description, candidate.texts.category,
                                                   candidate.texts.severity, evidence, candidate.texts.suggestion,
                                                   revision, event));
        }
    }

    nlohmann::json chapter_ids = nlohmann::json::array();
    for (const auto& chapter : scanned) chapter_ids.push_back(chapter.chapter->id);
    // The row keeps the same lines, completeness and finding ids that this call returns. The
    // chapter title is null for a whole-manuscript run, and findingsFound may exceed the number of
    // ids when the limit was reached.
    const nlohmann::json coverage{
        {"analyzedWords", words_read},
        {"chapterIds", chapter_ids},
        {"chapterTitle", whole ? nlohmann::json() : nlohmann::json(scanned.front().chapter->title)},
        {"complete", complete},
        {"display", {{"complete", complete}, {"lines", lines}}},
        {"findingIds", ids},
        {"findingLimit", collector.limit},
        {"findingsFound", found},
        {"findingsTruncated", found > collector.limit},
        {"scope", scope_json(scope)},
        {"totalWords", manuscript_words},
        {"unanchoredMatches", collector.unanchored}};
    // A row of this input that no longer reads stands for no run; it would make the
    // insert fail on the one-row-per-input rule, so it gives way to the new one.
    store::execute(connection, "DELETE FROM editorial_run WHERE project_id=?1 AND input_hash=?2", {book_id, input.input_hash});
    // A clock reading before the epoch is stored as 0. The one value fills both created_at and
    // finished_at through ?9.
    const int64_t now = std::max<int64_t>(0, store::now_ms());
    store::execute(connection,
                   "INSERT INTO editorial_run(id,project_id,revision,preset,input_hash,status,summary,coverage,"
                   "created_at,finished_at) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?9)",
                   {store::new_id(), book_id, revision, id_text, input.input_hash,
                    without_rules ? "skipped" : "complete",
                    without_rules ? std::string(no_usable_rules) : std::to_string(ids.size()) + " issue passages.",
                    compact_json(coverage), now});
    // Findings and the run row are committed together, so a stored run does not refer to findings
    // that were not saved.
    transaction.commit();
    return CheckOutcome{without_rules ? StepStatus::skipped : StepStatus::complete, ids,
                        CheckCoverage{complete, lines}};
}

}  // namespace quenbar::editorial::checks
