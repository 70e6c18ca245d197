/*
 * Keeps one chat conversation per book, as a JSON array in a single setting, and builds the prompt
 * for the next question. copilot_request joins the book's context, the opening of the current
 * chapter, the latest turns and the question, but stores nothing. Once an answer exists,
 * save_copilot_turn appends the pair, and later requests read it back through copilot_history. A
 * stored value that cannot be read is moved to another key and the call is refused.
 */
#include <algorithm>

#include "ai/ai_reports/mod.h"
#include "store/core_error.h"
#include "text/document.h"
#include "planning/revision_plan.h"
#include "shared/safe_json.h"
#include "store/connection.h"
#include "store/ids.h"
#include "store/queries.h"
#include "store/settings.h"
#include "shared/text_helpers.h"
#include "ai/writer_actions.h"
#include "ai/writing_catalogs.h"

namespace quenbar::writer_actions {
namespace {

using safe_json::Value;

constexpr std::size_t question_limit = 4000;
constexpr std::size_t answer_limit = 30000;
constexpr const char* unreadable = "This conversation could not be read.";

std::string key_of(const std::string& book_id) { return "ai.copilot:" + book_id; }

// Returns the trimmed text, so what is measured is also what is sent or stored. Length counts
// Unicode scalars: 4000 accented letters pass as a question even if they take 8000 bytes.
std::string checked(const std::string& text, std::size_t limit) {
    const std::string_view trimmed = text_helpers::trim_white_space(text);
    const std::size_t length = text_helpers::scalar_count(trimmed);
    if (length == 0 || length > limit)
        throw CoreError::refused("Enter between one and " + std::to_string(limit) + " characters.");
    return std::string(trimmed);
}

// Gives nullopt for damage and an empty list for a valid "[]"; callers depend on that difference,
// since nullopt leads to set_aside. One bad turn rejects the whole conversation. Other members of
// a turn are ignored and so are lost at the next save.
std::optional<std::vector<CopilotTurn>> read_turns(const std::string& stored) {
    const auto value = safe_json::parse_whole(stored, safe_json::Keys::refuse_repeated);
    if (!value || !value->is_array()) return std::nullopt;
    std::vector<CopilotTurn> turns;
    for (const Value& item : *value) {
        if (!item.is_object()) return std::nullopt;
        const auto q = item.find("question");
        const auto a = item.find("answer");
        if (q == item.end() || a == item.end() || !q->is_string() || !a->is_string()) return std::nullopt;
        turns.push_back({q->get<std::string>(), a->get<std::string>()});
    }
    return turns;
}

// The turns as stored: "question" before "answer", compact.
std::string write_turns(const std::vector<CopilotTurn>& turns) {
    std::string out = "[";
    for (const auto& turn : turns) {
        // Anything beyond the opening bracket means a turn has already been written, so a comma is
        // due.
        if (out.size() > 1) out += ',';
        // The strings go through the JSON writer for quoting and escaping; the keys are written by
        // hand, which fixes their order.
        out += "{\"question\":" + safe_json::write(Value(turn.question)) + ",\"answer\":" + safe_json::write(Value(turn.answer)) + "}";
    }
    return out + "]";
}

// A damaged conversation would refuse every later call; it is kept aside for the writer
// and the chat starts again empty. The move commits before the refusal.
[[noreturn]] void set_aside(store::Connection& connection, const std::string& book_id, const std::string& stored) {
    // Opens a transaction of its own, so a caller must have ended its transaction first. Writing
    // the copy and deleting the original commit together, so the conversation is not lost in
    // between.
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    store::set_setting(connection, "ai.copilot.damaged-" + std::to_string(store::now_ms()) + ":" + book_id, stored);
    store::delete_setting(connection, key_of(book_id));
    transaction.commit();
    throw CoreError::refused(unreadable);
}

// Works on a connection whose lock the caller already holds. A missing setting is an empty
// conversation, while an unreadable one ends in set_aside, which throws.
std::vector<CopilotTurn> history_locked(store::Connection& connection, const std::string& book_id) {
    store::project_summary(connection, book_id);
    const auto stored = store::get_setting(connection, key_of(book_id));
    if (!stored) return {};
    if (auto turns = read_turns(*stored)) return std::move(*turns);
    set_aside(connection, book_id, *stored);
}

// The double-brace markers are left in place here, for prompt_locked to work with. The catalogue's
// chat text serves as the system part; copilot_request adds its closing instruction later.
Value copilot_definition(const std::string& chat) {
    return Value{{"system", chat},
                 {"prompt", "Book: {{title}}\nGenre: {{genre}}\n{{coverage}}\nStory bible: {{bible}}\nManuscript:\n{{chapterSnippets}}"},
                 {"chapters", Value{{"limit", 12}, {"line", "Chapter {{number}} \u2014 {{title}}\n{{understanding}}"}}},
                 {"minChapters", 0}};
}

}  // namespace

std::vector<CopilotTurn> copilot_history(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    return history_locked(lock.connection(), book_id);
}

WritingPrompt copilot_request(store::Library& library, const std::string& book_id, const std::string& question,
                              const std::optional<std::string>& current_chapter) {
    // An unusable question is refused before the library is touched.
    const std::string asked = checked(question, question_limit);
    const std::string& chat = writing_catalogs::text(writing_catalogs::writer_actions(), "chat");
    // One chapter with a word count above zero is enough to choose the manuscript context.
    // Otherwise the context is the book's title, a note that no text is saved, and the planning
    // intent.
    bool has_words = false;
    {
        // Each block takes the lock for itself and releases it at its end. prompt_locked and
        // copilot_history receive the library, not a connection, and are called with no lock held
        // here; copilot_history takes its own.
        auto lock = library.lock();
        const auto chapters = store::list_chapter_summaries(lock.connection(), book_id);
        has_words = std::any_of(chapters.begin(), chapters.end(), [](const auto& c) { return c.wordCount > 0; });
    }
    std::string context;
    if (has_words) {
        context = ai_reports::prompt_locked(library, book_id, copilot_definition(chat)).prompt.passage;
    } else {
        auto lock = library.lock();
        const ProjectSummary book = store::project_summary(lock.connection(), book_id);
        context = "Book: " + book.title + ". No manuscript text has been saved." +
                  revision_plan::intent_context(lock.connection(), book_id);
    }
    const auto turns = copilot_history(library, book_id);
    std::string extra;
    if (current_chapter) {
        auto lock = library.lock();
        // The query asks for both the book and the chapter, so a chapter id from another book
        // finds no row and the request fails instead of mixing in foreign text.
        auto html = store::read_one(lock.connection(), "SELECT content_html FROM chapter WHERE project_id=?1 AND id=?2",
                                    {book_id, *current_chapter}, store::text_column);
        if (!html) throw error_from_database_value("Query returned no rows");
        extra += "Current chapter opening:\n" + text_helpers::first_scalars(document::plain_text(document::from_html_text(*html)), 1500);
    }
    // Starts at the fourth turn from the end: six turns give indices 2 to 5, three turns start at
    // 0. The size test comes first because the subtraction is unsigned and would wrap with fewer
    // than four. The cuts of 400 and 650 characters hold the quoted history to 4200 characters,
    // apart from the labels.
    for (std::size_t i = turns.size() > 4 ? turns.size() - 4 : 0; i < turns.size(); ++i)
        extra += "\nWriter: " + text_helpers::first_scalars(turns[i].question, 400) + "\nCopilot: " +
                 text_helpers::first_scalars(turns[i].answer, 650) + "\n";
    // The question goes last, after the context and the earlier turns, and the reply is asked for
    // as plain text, not JSON.
    return WritingPrompt{chat + "\nQuote only the supplied manuscript text. State any gaps in the excerpts or coverage.",
                         context + "\n" + extra + "\n\nWriter's question:\n" + asked, 900, 0.4, false};
}

std::vector<CopilotTurn> save_copilot_turn(store::Library& library, const std::string& book_id,
                                           const std::string& question, const std::string& answer) {
    // Both texts are checked before the lock is taken, so a refused turn leaves the stored
    // conversation alone.
    const CopilotTurn turn{checked(question, question_limit), checked(answer, answer_limit)};
    auto lock = library.lock();
    auto& connection = lock.connection();
    std::vector<CopilotTurn> turns;
    {
        // Immediate claims the right to write before the read, so no other connection can change
        // the conversation between reading and storing it.
        store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
        store::project_summary(connection, book_id);
        const std::string stored = store::get_setting(connection, key_of(book_id)).value_or("[]");
        auto read = read_turns(stored);
        if (read) {
            turns = std::move(*read);
            // Saving the same question and answer twice in a row adds one turn, which makes a
            // repeated call harmless. An equal turn further back does not count, and a new answer
            // to the same question is added.
            if (turns.empty() || !(turns.back().question == turn.question && turns.back().answer == turn.answer))
                turns.push_back(turn);
            store::set_setting(connection, key_of(book_id), write_turns(turns));
            transaction.commit();
            return turns;
        }
        // set_aside begins its own transaction, so this one has to end first. As set_aside does
        // not return, no value is needed after it.
        transaction.rollback();
        set_aside(connection, book_id, stored);
    }
}

}  // namespace quenbar::writer_actions
