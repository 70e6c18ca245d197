/*
 * Builds the prompts for rewriting a passage and for suggesting chapter titles. Both take their
 * wording, token limit and temperature from the writer-actions catalogue, check the writer's text
 * first and refuse with a message when it does not fit. rewrite_request works from its arguments
 * alone, while titles_request reads the chapter and its book from the library. Neither contacts a
 * model; they return the finished WritingPrompt.
 */
#include "ai/writer_actions.h"

#include <tuple>

#include "shared/placeholders.h"
#include "store/core_error.h"
#include "text/document.h"
#include "store/connection.h"
#include "shared/text_helpers.h"
#include "ai/writing_catalogs.h"

namespace quenbar::writer_actions {
namespace {

// The limits in this group count Unicode scalars, not bytes. A passage or instruction over its
// limit is refused, whereas the title texts are cut to length.
constexpr std::size_t passage_limit = 8000;
constexpr std::size_t instruction_limit = 1500;
constexpr std::size_t title_text_chars = 8500;
constexpr std::size_t title_summary_chars = 1650;

[[noreturn]] void refuse(const std::string& message) { throw CoreError::refused(message); }

std::string between(std::size_t limit) { return "Enter between one and " + std::to_string(limit) + " characters."; }

// The search resumes behind the inserted value, so a marker inside the value stays as plain text.
// Starting again at the same place would loop forever on an instruction that itself contains
// "{{instruction}}". The marker must not be empty.
std::string replace_all(std::string text, const std::string& marker, const std::string& value) {
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
        text.replace(at, marker.size(), value);
    return text;
}

}  // namespace

WritingPrompt rewrite_request(const std::string& passage, const std::string& action, const std::string& instruction,
                              const std::string& language) {
    const auto& rewrite = writing_catalogs::writer_actions().at("rewrite");
    const auto it = rewrite.find(action);
    // The catalogue decides which actions exist: a new string entry under "rewrite" works without
    // a change here, unless it needs the writer's instruction.
    if (it == rewrite.end() || !it->is_string()) refuse("Choose a rewrite action.");
    // The length is measured after trimming, and the trimmed text is what goes into the prompt.
    // The view points into passage, so it is copied when the prompt is built.
    const std::string_view text = text_helpers::trim_white_space(passage);
    const std::size_t length = text_helpers::scalar_count(text);
    if (length == 0 || length > passage_limit) refuse(between(passage_limit));
    std::string filled;
    if (action == "custom") {
        const std::string_view wish = text_helpers::trim_white_space(instruction);
        const std::size_t wish_length = text_helpers::scalar_count(wish);
        if (wish_length == 0 || wish_length > instruction_limit) refuse(between(instruction_limit));
        // For other actions filled stays empty, so a marker in their wording is simply removed.
        filled = std::string(wish);
    }
    std::string system = replace_all(it->get<std::string>(), "{{instruction}}", filled);
    // "und" is the standard language code for undetermined, so it adds no line, just like an empty
    // language.
    if (!language.empty() && language != "und") system += "\nKeep the prose in " + language + ".";
    const auto& options = writing_catalogs::writer_actions().at("rewriteOptions");
    return WritingPrompt{std::move(system), std::string(text), options.at("maxTokens").get<uint32_t>(),
                         options.at("temperature").get<double>(), false};
}

WritingPrompt titles_request(store::Library& library, const std::string& chapter_id) {
    std::string book, genre, title, html;
    uint64_t words = 0;
    {
        // The lock is held for the query alone; turning the HTML into text happens after its
        // release.
        auto lock = library.lock();
        auto row = store::read_one(
            lock.connection(),
            store::Cached{"SELECT p.title,coalesce(p.genre,''),c.title,c.word_count,c.content_html FROM chapter c "
                          "JOIN project p ON p.id=c.project_id WHERE c.id=?1"},
            {chapter_id}, [](const store::Row& r) {
                return std::make_tuple(r.text(0), r.text(1), r.text(2), static_cast<uint64_t>(r.integer(3)), r.text(4));
            });
        // The inner join also gives no row when the chapter's book is missing, so that case ends
        // here as well.
        if (!row) throw error_from_database_value("Query returned no rows");
        std::tie(book, genre, title, words, html) = std::move(*row);
    }
    // Emptiness is judged after the markup is gone, so a chapter made of empty paragraphs is
    // refused too.
    const std::string text(text_helpers::trim_white_space(document::plain_text(document::from_html_text(html))));
    if (text.empty()) refuse("Write some chapter text before suggesting titles.");
    const auto& titles = writing_catalogs::writer_actions().at("titles");
    // "text" and "summary" are both cut from the start of the same chapter text. A chapter of 2000
    // characters is passed whole as "text", and its first 1650 serve as "summary".
    const ai_reports::PlaceholderMap values{{"book", book},
                                           {"genre", genre},
                                           {"title", title},
                                           {"words", std::to_string(words)},
                                           {"text", text_helpers::first_scalars(text, title_text_chars)},
                                           {"summary", text_helpers::first_scalars(text, title_summary_chars)}};
    return WritingPrompt{writing_catalogs::text(titles, "system"),
                         ai_reports::fill_placeholders(writing_catalogs::text(titles, "prompt"), values),
                         titles.at("maxTokens").get<uint32_t>(), titles.at("temperature").get<double>(), true};
}

}  // namespace quenbar::writer_actions
