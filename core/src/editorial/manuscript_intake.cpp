// Taking a client manuscript in, its settings form, deletion and the desk's preferences.
#include "editorial/manuscript.h"

#include "editorial/spacing.h"
#include "transfer/import/draft.h"
#include "store/ids.h"
#include "store/library.h"
#include "store/queries.h"
#include "store/settings.h"

namespace quenbar::editorial::manuscript {
namespace {

// Also the first entry of service_options; change both together so the default remains one of the
// choices offered.
constexpr const char* default_service = "Continuity review";
constexpr const char* default_version = "Version 1";
constexpr const char* default_consent = "Editor confirmed permission to upload this manuscript for review.";
// list_manuscripts repeats this key as a literal, and read_content does the same with brand_key.
// Renaming either one here alone would cut the reader off from the stored value.
constexpr const char* steps_hidden_key = "editorial.steps_hidden";
constexpr const char* brand_key = "editorial.brand_name";

}  // namespace

// Checks all input and prepares the chapters before taking the lock, so refused input never
// reaches the database and the preparation does not block other users of the library. Project,
// editorial row and first revision are then written in one transaction.
std::string create_project(store::Library& library, const ManuscriptIntake& intake,
                           const std::vector<ManuscriptChapterInput>& chapters) {
    const std::string title = check_text_length(intake.title, 250);
    if (title.empty()) throw CoreError::refused("A manuscript title is required.");
    // Consent is a condition for creating the project. What is kept of it is the time and the
    // note, in consent_at and consent_note.
    if (!intake.consent) throw CoreError::refused("Confirm that you have permission to process this manuscript.");
    const std::string language = validate_language(intake.manuscriptLanguage);
    const std::string client = check_text_length(intake.clientReference, 250);
    const std::string service = text_or_default(check_text_length(intake.service, 100), default_service);
    const std::string version = text_or_default(check_text_length(intake.versionLabel, 100), default_version);
    const auto deadline = validate_date(intake.deadline);
    const std::string note = text_or_default(check_text_length(intake.consentNote, 2000), default_consent);
    const auto prepared = prepare_chapters(chapters);

    // Taken once, so the project, the consent, the editorial row and the first revision all carry
    // the same time.
    const int64_t now = store::now_ms();
    std::vector<store::NewChapter> rows;
    rows.reserve(prepared.size());
    for (const auto& chapter : prepared) rows.push_back({chapter.title, chapter.html, chapter.word_count});
    store::NewProject project;
    project.title = title;
    project.manuscript_language = language;

    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    // Comes first because it yields the id that the following statements refer to.
    const std::string id = store::insert_project(connection, project, rows, now);
    // Set in the same transaction as the insert, so other connections never see the project with a
    // different phase.
    store::execute(connection, "UPDATE project SET phase='finished',ai_output_language=NULL WHERE id=?", {id});
    // Parameter ?6 fills consent_at, created_at and updated_at alike. Columns not listed, such as
    // status and internal_notes, take the defaults of the table.
    store::execute(connection,
                   "INSERT INTO editorial_project(project_id,client_reference,service,deadline,version_label,consent_at,"
                   "consent_note,ai_allowed,created_at,updated_at) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?6,?6)",
                   {id, client, service, deadline, version, now, note, intake.aiAllowed});
    // Revision numbers start at 1. Recording it before the commit means that no project is stored
    // without its first revision.
    record_revision(connection, id, 1, version, nlohmann::json::array(), now);
    transaction.commit();
    return id;
}

// The draft must not be null, as it is dereferenced at once. From there it takes the same path as
// chapters entered directly, with the same checks.
std::string create_project_from_draft(store::Library& library, const ManuscriptIntake& intake,
                                      std::shared_ptr<import::ImportDraft> draft) {
    return create_project(library, intake, draft_chapters(*draft));
}

ManuscriptSettings get_project(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    return load_project(lock.connection(), book_id);
}

// Loads the current settings, replaces the fields that are present in the changes and writes all
// columns back. A change holding only a service therefore leaves the title and the rest as they
// were. Returns the settings as saved.
ManuscriptSettings update_project(store::Library& library, const std::string& book_id,
                                  const ManuscriptChanges& changes) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    // Since every column is written back, another writer's change made between the load and the
    // update would be lost; the immediate transaction rules that out.
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    ManuscriptSettings s = load_project(connection, book_id);
    if (changes.title) {
        s.title = check_text_length(*changes.title, 300);
        if (s.title.empty()) throw CoreError::refused("Enter a manuscript title.");
    }
    if (changes.clientReference) s.clientReference = check_text_length(*changes.clientReference, 250);
    if (changes.service) s.service = check_text_length(*changes.service, 100);
    if (changes.internalNotes) s.internalNotes = check_text_length(*changes.internalNotes, 12000);
    if (changes.deadline) s.deadline = validate_date(*changes.deadline);
    if (changes.deleteAfter) s.deleteAfter = validate_date(*changes.deleteAfter);
    if (changes.manuscriptLanguage) s.manuscriptLanguage = validate_language(*changes.manuscriptLanguage);
    if (changes.aiAllowed) s.aiAllowed = *changes.aiAllowed;
    if (changes.status) s.status = *changes.status;
    // All checks lie above this line, so bad input stops before the first write. Title and
    // language belong to the project table, the other fields to editorial_project, and one commit
    // covers both.
    store::execute(connection, "UPDATE project SET title=?2,manuscript_language=?3,updated_at=?4 WHERE id=?1",
                   {book_id, s.title, s.manuscriptLanguage, store::now_ms()});
    store::execute(connection,
                   "UPDATE editorial_project SET client_reference=?2,service=?3,deadline=?4,status=?5,internal_notes=?6,"
                   "delete_after=?7,ai_allowed=?8 WHERE project_id=?1",
                   {book_id, s.clientReference, s.service, s.deadline, status_text(s.status), s.internalNotes,
                    s.deleteAfter, s.aiAllowed});
    touch_project(connection, book_id);
    transaction.commit();
    return s;
}

// The confirmation must equal the stored title exactly, including case and spaces. The title is
// read inside the transaction, so a rename cannot slip in between the comparison and the deletion.
void delete_project(store::Library& library, const std::string& book_id, const std::string& confirmation) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    const ManuscriptSettings s = load_project(connection, book_id);
    if (confirmation != s.title) throw CoreError::refused("Confirm the project you want to delete.");
    store::execute(connection, "DELETE FROM project WHERE id=?", {book_id});
    // The settings of the book are removed by a separate call, inside the transaction so that they
    // go together with the project.
    store::delete_book_settings(connection, book_id);
    transaction.commit();
}

// Writes the flag that list_manuscripts reads, after which the desk no longer shows the steps.
void set_steps_hidden(store::Library& library) {
    auto lock = library.lock();
    store::set_setting(lock.connection(), steps_hidden_key, "1");
}

// Gives no value while no name was ever stored, but an empty string after an empty name was saved.
std::optional<std::string> get_brand_name(store::Library& library) {
    auto lock = library.lock();
    return store::get_setting(lock.connection(), brand_key);
}

// Returns the text as stored, so the caller can show exactly what was saved. Saving an empty name
// brings back the general wording in brand_line.
std::string set_brand_name(store::Library& library, const std::string& name) {
    const std::string trimmed = check_text_length(name, 150);
    auto lock = library.lock();
    store::set_setting(lock.connection(), brand_key, trimmed);
    return trimmed;
}

std::vector<std::string> service_options() {
    return {"Continuity review", "Developmental edit", "Manuscript evaluation", "Copyedit", "Book coaching"};
}

// The list is kept by hand, so a new status must be added here to be offered. Labels come from
// status_label, as on the desk, so both show the same words.
std::vector<StatusOption> review_statuses() {
    std::vector<StatusOption> options;
    for (auto status : {ManuscriptStatus::intake, ManuscriptStatus::reviewing, ManuscriptStatus::awaitingClient,
                        ManuscriptStatus::revisionReceived, ManuscriptStatus::complete})
        options.push_back({status, status_label(status)});
    return options;
}

}  // namespace quenbar::editorial::manuscript
