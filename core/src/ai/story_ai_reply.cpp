/*
 * Applies a model's reply about one passage to the book's pending suggestions. The reply is parsed
 * before the library is locked; then, in one transaction, the passage is checked, the chapter's
 * old candidates are pruned, and the entities are filtered against the passage text. Those that
 * pass are recorded as sources, and the undecided ones without a bible entry become new candidates
 * or add facts to a pending one. Sources, suggestions and scan progress are saved together, so a
 * refusal midway leaves all three as they were.
 */
#include "ai/story_ai.h"
#include "ai/story_ai_candidates.h"
#include "ai/story_ai_damaged.h"
#include "ai/story_ai_review.h"
#include "ai/story_ai_scan.h"

#include "store/settings.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::story_ai {
namespace {

constexpr std::size_t max_facts = 4;
constexpr std::size_t max_name_chars = 160;
constexpr std::size_t excerpt_before = 56;
constexpr std::size_t excerpt_length = 170;

std::string member_text(const safe_json::Value& entity, const char* name) {
    const auto it = entity.find(name);
    return it != entity.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Folds A to Z only; other bytes, including those of accented letters, must match exactly.
bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// 56 characters before the name's first occurrence, then 170 characters.
std::string excerpt_around(std::string_view passage, std::size_t at) {
    // Collects where each character before the name starts, because stepping back 56 bytes could
    // split a character. With 56 or fewer characters before it, the excerpt starts at the
    // passage's beginning.
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < at;) {
        starts.push_back(pos);
        text_helpers::next_char(passage, pos);
    }
    std::size_t begin = starts.size() > excerpt_before ? starts[starts.size() - excerpt_before] : 0;
    std::size_t end = begin;
    // The 170 characters are counted from the excerpt's start, so after 56 leading ones 114 are
    // left for the name and what follows.
    for (std::size_t n = 0; n < excerpt_length && end < passage.size(); ++n) text_helpers::next_char(passage, end);
    return std::string(passage.substr(begin, end - begin));
}

// The lenient reader would take the first object of an array; a scan answer must be the
// object itself.
std::optional<safe_json::Value> parse_reply(std::string_view reply) {
    const auto brace = reply.find('{');
    const auto bracket = reply.find('[');
    // When neither sign occurs both are npos and the test fails; a bracket without a brace passes
    // it. A reply such as [{"entities":[]}] is rejected here, while a bracket that doesn't open a
    // readable array falls through to the object parser.
    if (bracket < brace) {
        const auto value = safe_json::parse_first(reply.substr(bracket));
        if (value && value->is_array()) return std::nullopt;
    }
    return safe_json::parse_object(reply);
}

// NOCASE folds ASCII letters only, so names that differ in the case of an accented letter count as
// different here, although entity_key lowers them fully.
bool entry_exists(store::Connection& connection, const std::string& book_id, const std::string& kind,
                  const std::string& name) {
    return store::read_one(connection,
                           "SELECT EXISTS(SELECT 1 FROM story_bible_entry WHERE project_id=?1 AND type=?2 AND name=?3 "
                           "COLLATE NOCASE)",
                           {book_id, kind, name}, [](const store::Row& row) { return row.flag(0); })
        .value_or(false);
}

}  // namespace

std::vector<BibleCandidate> apply_scan_result(store::Library& library, const std::string& book_id,
                                              const BibleScanPassage& source, const std::string& reply,
                                              const std::optional<std::string>& profile) {
    const auto object = parse_reply(reply);
    if (!object) throw CoreError::refused("The model returned an incomplete report. Try again or choose another model.");
    const auto entities = object->find("entities");
    if (entities == object->end() || !entities->is_array())
        throw CoreError::refused("The model returned no story bible entity list.");
    // Without a profile there is no progress key, and the passage is applied without being
    // remembered as scanned.
    const std::optional<std::string> progress_key =
        profile ? std::optional(scan_progress_key(book_id, *profile)) : std::nullopt;

    return guard_damaged(library, book_id, [&](store::Connection& connection) {
        store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
        const SourceChapter chapter = check_source_passage(connection, book_id, source);
        Suggestions document = load_suggestions(connection, book_id);
        // Pruning comes before the loop so that outdated candidates of this chapter neither
        // receive new facts nor take up room under the pending limit.
        prune_chapter_candidates(document.pending, source.chapterId, chapter.plain_text);
        auto sources = load_entity_sources(connection, book_id);

        const std::string_view passage = source.text;
        // The limit covers the first elements of the reply, valid or not, so a skipped entity
        // still uses up its place.
        const std::size_t limit = std::min<std::size_t>(entity_limit(passage), entities->size());
        for (std::size_t i = 0; i < limit; ++i) {
            const auto& entity = (*entities)[i];
            if (!entity.is_object()) continue;
            const std::string kind = member_text(entity, "type");
            const std::string name(text_helpers::trim_white_space(member_text(entity, "name")));
            if (kind != "character" && kind != "location" && kind != "item") continue;
            // The lower bound is in bytes and the upper one in characters: a single ASCII letter
            // is refused, but one three-byte character passes.
            if (name.size() < 2 || text_helpers::scalar_count(name) > max_name_chars) continue;
            // The name must stand in the passage exactly, case included, which drops names the
            // model made up or respelled.
            const std::size_t at = passage.find(name);
            if (at == std::string_view::npos) continue;

            const std::string key = entity_key(kind, name);
            const auto attributes = entity.find("attributes");
            const auto facts = select_facts(attributes == entity.end() ? nullptr : &*attributes, passage);

            // Recorded before the decided check, so entities already accepted, rejected or in the
            // bible keep gathering source texts. The latest spelling of the name replaces the
            // earlier one.
            EntitySources& recorded = sources[key];
            recorded.name = name;
            recorded.kind = kind;
            auto& texts = recorded.chapters[source.chapterId];
            texts.insert(name);
            for (const auto& fact : facts) texts.insert(fact.quote);

            if (document.decided.contains(key) || entry_exists(connection, book_id, kind, name)) continue;

            const std::string evidence_text(text_helpers::trim_white_space(member_text(entity, "evidence")));
            // The model's evidence is used only if the passage holds it word for word; otherwise
            // an excerpt around the name takes its place.
            const std::string evidence = !evidence_text.empty() && passage.find(evidence_text) != std::string_view::npos
                                             ? evidence_text
                                             : excerpt_around(passage, at);

            const auto pending = std::find_if(document.pending.begin(), document.pending.end(),
                                              [&](const BibleCandidate& c) { return c.id == key; });
            if (pending != document.pending.end()) {
                // A pending candidate belongs to the chapter it was first found in. Facts from
                // another chapter are not merged, because pruning checks a candidate against the
                // text of its own chapter.
                if (pending->chapterId != source.chapterId) continue;
                for (const auto& fact : facts) {
                    if (pending->facts.size() >= max_facts) break;
                    // An attribute already present keeps its first fact, so "Age" followed by
                    // "age" adds nothing.
                    const bool known = std::any_of(pending->facts.begin(), pending->facts.end(), [&](const BibleFact& f) {
                        return ascii_equal_ignoring_case(f.attribute, fact.attribute);
                    });
                    if (!known) pending->facts.push_back(fact);
                }
                continue;
            }
            // Throwing here rolls back the whole reply, including entities handled earlier in the
            // loop. The passage is not remembered, so it can be scanned again once suggestions are
            // decided.
            if (document.pending.size() >= max_pending)
                throw CoreError::refused("Review pending story bible suggestions before continuing the scan.");
            document.pending.push_back(
                BibleCandidate{key, source.chapterId, chapter.chapter.title, kind, name, evidence, facts});
        }

        store::set_setting(connection, sources_key(book_id), write_entity_sources(sources));
        save_suggestions(connection, book_id, document);
        // Progress is part of the same transaction, so a passage counts as scanned only when its
        // results are stored.
        if (progress_key) remember_passage(connection, *progress_key, source);
        transaction.commit();
        return first_pending(document);
    });
}

std::vector<BibleCandidate> apply_source_result(store::Library& library, const std::string& book_id,
                                                const BibleScanPassage& source, const std::string& reply) {
    return apply_scan_result(library, book_id, source, reply, std::nullopt);
}

}  // namespace quenbar::story_ai
