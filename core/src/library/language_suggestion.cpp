/*
 * Decides whether to offer the writer another manuscript language for a book, and records the
 * answer. The script of the recent text is tried first, then the preferred languages, and each
 * candidate has to pass the same test against the book's language and the ones turned down.
 * Accepting stamps the book as confirmed, which ends the suggestions from preferred languages but
 * not those from the text. Turning one down adds it to a JSON list in the settings, kept per book,
 * which the next suggestion reads.
 */
#include "library/language_suggestion.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "localization/languages.h"
#include "localization/localization.h"
#include "store/ids.h"
#include "store/queries.h"
#include "store/settings.h"
#include "shared/text_helpers.h"

namespace quenbar::localization {
namespace {

std::string dismissed_key(const std::string& book_id) { return "language_nudge.dismissed:" + book_id; }

// The languages turned down for the book; a value that is not a list of texts counts as none.
std::vector<std::string> dismissed_languages(store::Connection& connection, const std::string& book_id) {
    const auto stored = store::get_setting(connection, dismissed_key(book_id));
    if (!stored) return {};
    // Parsing without exceptions turns malformed text into a discarded value, which is no array
    // and so ends as an empty list.
    const auto parsed = nlohmann::json::parse(*stored, nullptr, false);
    if (!parsed.is_array()) return {};
    std::vector<std::string> out;
    for (const auto& entry : parsed) {
        if (!entry.is_string()) return {};
        out.push_back(entry.get<std::string>());
    }
    return out;
}

std::string_view primary_subtag(std::string_view tag) { return tag.substr(0, tag.find('-')); }

// Only the primary subtags are compared with the book's language, so "pt-BR" is not offered for a
// "pt" book. A dismissal has to match the whole code.
bool survives(const std::string& candidate, const std::string& book_language, const std::vector<std::string>& dismissed) {
    return candidate != "und" && primary_subtag(candidate) != primary_subtag(book_language) &&
           std::find(dismissed.begin(), dismissed.end(), candidate) == dismissed.end();
}

std::string language_name(const std::string& code) { return text(english_language_name(code)); }

}  // namespace

std::optional<LanguageSuggestion> language_suggestion(store::Library& library, const std::string& book_id,
                                                      const std::string& recent_text,
                                                      const std::vector<std::string>& preferred_languages) {
    auto lock = library.lock();
    store::Connection& connection = lock.connection();
    const std::string book_language = store::project_summary(connection, book_id).manuscriptLanguage;
    // A missing row and a null timestamp both count as not confirmed.
    const bool confirmed =
        store::read_one(connection, "SELECT language_confirmed_at FROM project WHERE id=?", {book_id},
                        [](const store::Row& row) { return row.optional_integer(0).has_value(); })
            .value_or(false);
    const std::vector<std::string> dismissed = dismissed_languages(connection, book_id);

    std::optional<std::string> candidate;
    SuggestionSource source = SuggestionSource::writing;
    // Trimmed text of 11 UTF-16 units or fewer is not examined; 12 are enough.
    if (text_helpers::utf16_length(text_helpers::trim_white_space(recent_text)) > 11) {
        candidate = languages::script_language(recent_text);
        // A rejected candidate is cleared so that the preferred languages below still get their
        // turn.
        if (candidate && !survives(*candidate, book_language, dismissed)) candidate.reset();
    }
    if (!candidate && !confirmed) {
        // The first preferred language that maps to something other than "und" settles the matter:
        // if it fails the test, later ones are not tried. For a German book with German ahead of
        // French, nothing is suggested.
        for (const std::string& tag : preferred_languages) {
            const std::string system = languages::default_manuscript_language(tag);
            if (system == "und") continue;
            if (survives(system, book_language, dismissed)) {
                candidate = system;
                source = SuggestionSource::system;
            }
            break;
        }
    }
    if (!candidate) return std::nullopt;

    const std::string name = language_name(*candidate);
    const char* title = source == SuggestionSource::writing ? "Your recent writing appears to be {language}"
                                                            : "Your system language is {language}";
    return LanguageSuggestion{
        *candidate,
        source,
        format(title, {{"language", name}}),
        text("Use this language for manuscript tools."),
        format("Use {language}", {{"language", name}}),
        text("Not now"),
        text("Updating language…"),
        text("We couldn't update your language settings. Please try again."),
    };
}

LanguageApplied apply_manuscript_language(store::Library& library, const std::string& book_id,
                                          const std::string& language) {
    // Parsed before the lock is taken, so an invalid tag is refused without touching the store.
    // The canonical form is stored, not the text passed in.
    const auto canonical = languages::parse_tag(language);
    if (!canonical) throw CoreError::refused("Choose a valid language.");
    auto lock = library.lock();
    store::Connection& connection = lock.connection();
    const int64_t now = store::now_ms();
    // One timestamp fills both the confirmation and the update time.
    store::execute(connection,
                   "UPDATE project SET manuscript_language=?2,language_confirmed_at=?3,updated_at=?3 WHERE id=?1",
                   {book_id, *canonical, now});
    ProjectSummary project = store::project_summary(connection, book_id);
    return {std::move(project), format("Manuscript language set to {language}.", {{"language", language_name(*canonical)}})};
}

void dismiss_language_nudge(store::Library& library, const std::string& book_id, const std::string& language) {
    auto lock = library.lock();
    store::Connection& connection = lock.connection();
    // The list is read, extended and written back as a whole, so the transaction begins before the
    // read; otherwise an entry written in between by another connection could be lost.
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    store::project_summary(connection, book_id);
    std::vector<std::string> dismissed = dismissed_languages(connection, book_id);
    if (std::find(dismissed.begin(), dismissed.end(), language) == dismissed.end()) {
        dismissed.push_back(language);
        store::set_setting(connection, dismissed_key(book_id), nlohmann::json(dismissed).dump());
    }
    transaction.commit();
}

}  // namespace quenbar::localization
