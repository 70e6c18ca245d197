/*
 * Turns the text before the caret into a model prompt. One locked stretch reads the chapter's
 * project data and the story-bible entries that text names. Once the lock is released, the policy
 * catalogue supplies the system text, the task and the token limit, and the passage is put
 * together from all of these.
 */
#include "ai/writing_ai/completion.h"

#include <tuple>

#include "ai/completion_filter.h"
#include "store/connection.h"
#include "shared/text.h"
#include "shared/text_helpers.h"
#include "ai/writing_catalogs.h"

namespace quenbar::writing_ai {
namespace {

constexpr std::size_t summary_chars = 400;

std::string replace_all(std::string text, const std::string& marker, const std::string& value) {
    // The search resumes after the inserted value, so a value that itself contains the marker is
    // not expanded again and the loop ends.
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
        text.replace(at, marker.size(), value);
    return text;
}

}  // namespace

WritingPrompt completion_request(store::Library& library, const std::string& chapter_id, const std::string& before_caret) {
    std::string book_id, genre, language, summary, bible;
    {
        auto lock = library.lock();
        auto& connection = lock.connection();
        auto row = store::read_one(
            connection,
            store::Cached{"SELECT p.id,coalesce(p.genre,''),p.manuscript_language,coalesce(c.summary,'') FROM chapter c "
                          "JOIN project p ON p.id=c.project_id WHERE c.id=?1"},
            {chapter_id}, [](const store::Row& r) { return std::make_tuple(r.text(0), r.text(1), r.text(2), r.text(3)); });
        if (!row) throw error_from_database_value("Query returned no rows");
        std::tie(book_id, genre, language, summary) = std::move(*row);
        // Names match as case-folded substrings, so a short name also hits inside a longer word.
        // The longest names come first and six are kept at most; empty names are left out because
        // instr finds them in any text.
        const auto entries = store::collect_rows(
            connection,
            store::Cached{"SELECT name, substr(data,1,400) FROM story_bible_entry WHERE project_id=?1 AND name<>'' AND "
                          "instr(lower(?2),lower(name))>0 ORDER BY length(name) DESC, id LIMIT 6"},
            {book_id, store::Param::borrowed(before_caret)}, store::two_texts);
        for (const auto& [name, data] : entries) {
            if (!bible.empty()) bible += '\n';
            bible += name + ": " + data;
        }
    }
    const auto& policy = writing_catalogs::writing_policy();
    const auto& genres = policy["genres"];
    // A genre the catalogue lacks, or one whose entry is not a string, gives empty guidance, which
    // just removes the {genre} marker.
    const auto guidance_it = genres.find(text::to_lower(genre));
    const std::string guidance = guidance_it != genres.end() && guidance_it->is_string() ? guidance_it->get<std::string>() : "";
    const std::string system = replace_all(writing_catalogs::text(policy, "system"), "{genre}", guidance);

    const auto& fragment = policy.at("fragments").at(completion_filter::classify_context(before_caret));
    std::string passage;
    if (language != "und") passage += "Manuscript language: " + language + "\n";
    if (!summary.empty()) passage += "Chapter summary: " + text_helpers::first_scalars(summary, summary_chars) + "\n";
    if (!bible.empty()) passage += "Story bible:\n" + bible + "\n";
    // The text goes in last and uncut, so the prompt ends exactly at the caret.
    passage += "FRAGMENT TASK:\n" + writing_catalogs::text(fragment, "instruction") + "\n\nCOMPLETE:\n" + before_caret;
    return WritingPrompt{system, std::move(passage), fragment.at("maxTokens").get<uint32_t>(), 0.82, false};
}

}  // namespace quenbar::writing_ai
