/*
 * These tests cover how a book gets a suggestion to change its manuscript language, and how that
 * suggestion is applied or dismissed. Recent writing is looked at by script, and the system's
 * preferred languages come in only while the book's language is unconfirmed. Applying a language
 * writes it to the project row and confirms it, while dismissals are kept in a setting for each
 * book. Each test gets its own in-memory library, but the interface language is shared and reset
 * after each test.
 */
#include "library/language_suggestion.h"

#include <gtest/gtest.h>

#include "localization/localization.h"
#include "store/queries.h"
#include "store/settings.h"

namespace quenbar::localization {
namespace {

// Punctuation and the space count too: six letters, a comma, a space, three letters and the
// exclamation mark make 12. The next constant drops the mark and falls one short of enough text.
const std::string russian_12 = "Привет, мир!";  // 12 UTF-16 code units
const std::string russian_11 = "Привет, мир";
const std::string latin = "It was a dark and stormy night.";

class LanguageSuggestionTest : public ::testing::Test {
protected:
    std::shared_ptr<store::Library> library = store::open_library(":memory:");

    // Messages follow the interface language, so a test that switches to German must not leave it
    // set for the next.
    void TearDown() override { set_language("en"); }

    // Creates the book at time 1000, which later checks use as a lower bound. A book made this way
    // counts as having a confirmed language.
    std::string book(const std::string& language) {
        auto lock = library->lock();
        return store::create_project_tx(lock.connection(),
                                        store::NewProject{.title = "Book", .manuscript_language = language}, {}, 1000);
    }
    // A book whose writer has never confirmed its language.
    std::string unconfirmed_book(const std::string& language) {
        // book() takes and releases the library lock itself, so it is called before this method
        // takes its own.
        const std::string id = book(language);
        auto lock = library->lock();
        store::execute(lock.connection(), "UPDATE project SET language_confirmed_at=NULL WHERE id=?1", {id});
        return id;
    }
    std::optional<std::string> setting(const std::string& key) {
        auto lock = library->lock();
        return store::get_setting(lock.connection(), key);
    }
    void set(const std::string& key, const std::string& value) {
        auto lock = library->lock();
        store::set_setting(lock.connection(), key, value);
    }
    // Reduces a suggestion to its language tag, or nothing, for tests that don't need the texts.
    std::optional<std::string> suggested(const std::string& id, const std::string& text,
                                         const std::vector<std::string>& preferred = {}) {
        const auto suggestion = language_suggestion(*library, id, text, preferred);
        return suggestion ? std::optional<std::string>(suggestion->language) : std::nullopt;
    }
};

TEST_F(LanguageSuggestionTest, RecentWritingSuggestsItsScript) {
    const std::string id = book("en");
    const auto suggestion = language_suggestion(*library, id, russian_12, {});
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(*suggestion, (LanguageSuggestion{"ru", SuggestionSource::writing,
                                               "Your recent writing appears to be Russian",
                                               "Use this language for manuscript tools.", "Use Russian", "Not now",
                                               "Updating language…",
                                               "We couldn't update your language settings. Please try again."}));
    // Eleven units are too few. The padded text below is 16 units long but still gives nothing,
    // because surrounding whitespace is not counted.
    EXPECT_FALSE(suggested(id, russian_11));
    EXPECT_FALSE(suggested(id, "   " + russian_11 + "\n\n"));
    // This text is 15 units, so length is not the reason: its script already suits a Chinese book.
    EXPECT_FALSE(suggested(book("zh-Hant"), "我们今天去公园散步，天气很好。"));
}

TEST_F(LanguageSuggestionTest, SystemLanguageOnlyUntilALanguageIsConfirmed) {
    // The language is confirmed at creation, so the German system preference is ignored.
    EXPECT_FALSE(suggested(book("en"), latin, {"de-DE"}));
    const std::string id = unconfirmed_book("en");
    // The first preference wins, and its region is dropped: de-DE is offered as de.
    const auto suggestion = language_suggestion(*library, id, latin, {"de-DE", "fr-FR"});
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(suggestion->language, "de");
    EXPECT_EQ(suggestion->source, SuggestionSource::system);
    EXPECT_EQ(suggestion->title, "Your system language is German");

    // A preference that can't be offered is skipped, and the search goes on to German.
    EXPECT_EQ(suggested(id, latin, {"sw", "de-DE"}), "de");
    // The first preference matches the book's own language, which ends the search. German further
    // down is not offered.
    EXPECT_FALSE(suggested(id, latin, {"en-US", "de-DE"}));

    // Applying the language the book already has still confirms it. That silences the system
    // suggestion but not the one from writing, as the next two checks show.
    apply_manuscript_language(*library, id, "en");
    EXPECT_FALSE(suggested(id, latin, {"de-DE"}));
    EXPECT_EQ(suggested(id, russian_12, {"de-DE"}), "ru");
}

TEST_F(LanguageSuggestionTest, DismissedLanguagesStayDismissed) {
    const std::string id = unconfirmed_book("en");
    dismiss_language_nudge(*library, id, "ru");
    EXPECT_FALSE(suggested(id, russian_12));
    // A repeated dismissal adds no second entry, and the list keeps the order of dismissal.
    dismiss_language_nudge(*library, id, "ru");
    dismiss_language_nudge(*library, id, "de");
    EXPECT_EQ(setting("language_nudge.dismissed:" + id), R"(["ru","de"])");
    // A dismissal counts for both sources: German would have come from the system preference here.
    EXPECT_FALSE(suggested(id, latin, {"de-DE"}));

    // An unreadable list counts as empty and is replaced at the next dismissal.
    set("language_nudge.dismissed:" + id, "{not json");
    // The unreadable list held no usable entries, so Russian, dismissed earlier, is offered again.
    EXPECT_EQ(suggested(id, russian_12), "ru");
    dismiss_language_nudge(*library, id, "ar");
    EXPECT_EQ(setting("language_nudge.dismissed:" + id), R"(["ar"])");
}

TEST_F(LanguageSuggestionTest, ApplyStoresTheCanonicalTagAndConfirmsIt) {
    const std::string id = book("en");
    // The tag is typed in lower case and must be stored and returned with its region in capitals.
    const LanguageApplied applied = apply_manuscript_language(*library, id, "pt-br");
    EXPECT_EQ(applied.project.manuscriptLanguage, "pt-BR");
    EXPECT_EQ(applied.message, "Manuscript language set to Brazilian Portuguese.");
    {
        auto lock = library->lock();
        const auto times = store::read_one(lock.connection(),
                                           "SELECT language_confirmed_at, updated_at FROM project WHERE id=?", {id},
                                           [](const store::Row& row) {
                                               return std::pair(row.integer(0), row.integer(1));
                                           });
        // Confirmation and update carry the same time. It is later than the creation time of 1000,
        // and the returned project already holds it.
        EXPECT_EQ(times->first, times->second);
        EXPECT_GT(times->first, 1000);
        EXPECT_EQ(applied.project.updatedAtMs, times->second);
    }

    // Both the sentence and the language name inside it follow the interface language, not the
    // book's.
    set_language("de");
    EXPECT_EQ(apply_manuscript_language(*library, id, "pt-BR").message,
              "Manuskriptsprache auf Brasilianisches Portugiesisch festgelegt.");
    EXPECT_EQ(apply_manuscript_language(*library, id, "ru").message, "Manuskriptsprache auf Russisch festgelegt.");
}

TEST_F(LanguageSuggestionTest, Refusals) {
    const std::string id = book("en");
    struct Case {
        std::function<void()> call;
        CoreError expected;
    };
    // An underscore makes the tag invalid. Each of the three calls reports an unknown book the
    // same way.
    const Case cases[] = {
        {[&] { apply_manuscript_language(*library, id, "en_US"); }, CoreError::refused("Choose a valid language.")},
        {[&] { apply_manuscript_language(*library, "missing", "de"); },
         CoreError::not_found("That book isn't in your library anymore.")},
        {[&] { language_suggestion(*library, "missing", russian_12, {}); },
         CoreError::not_found("That book isn't in your library anymore.")},
        {[&] { dismiss_language_nudge(*library, "missing", "ru"); },
         CoreError::not_found("That book isn't in your library anymore.")},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Records a failure without throwing, so the handler below can't swallow it.
            ADD_FAILURE() << "no failure for " << c.expected.message();
        } catch (const CoreError& error) {
            EXPECT_EQ(error, c.expected);
        }
    }
    // Refused calls must leave nothing behind: the book keeps its language, and no dismissal list
    // exists for the unknown book.
    auto lock = library->lock();
    EXPECT_EQ(store::project_summary(lock.connection(), id).manuscriptLanguage, "en");
    EXPECT_FALSE(store::get_setting(lock.connection(), "language_nudge.dismissed:missing"));
}

}  // namespace
}  // namespace quenbar::localization
