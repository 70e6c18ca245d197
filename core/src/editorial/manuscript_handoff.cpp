// Handing the review back: the summary, the report introduction, marking the
// project as sent, and writing the client report file.
#include "editorial/findings.h"
#include "editorial/manuscript.h"
#include "transfer/export/docx_package.h"
#include "store/output_file.h"
#include "store/output_path.h"
#include "transfer/export/xml_text.h"
#include "store/library.h"
#include "store/settings.h"

namespace quenbar::editorial::manuscript {
namespace {

// Shared by client_handoff and export_client_report, so the note shown beforehand and the refusal
// on export read the same.
constexpr const char* empty_report = "Approve findings or style rules to create a client report.";

// Copies everything a report needs into plain values, so the renderers work without a connection.
// The caller holds the lock and the transaction that make these separate reads belong to one
// state.
ReportContent read_content(store::Connection& connection, const std::string& book_id) {
    const ManuscriptSettings settings = load_project(connection, book_id);
    ReportContent content;
    content.title = settings.title;
    content.language = settings.manuscriptLanguage;
    std::tie(content.version_label, content.introduction) = *store::read_one(
        connection, "SELECT version_label,report_introduction FROM editorial_project WHERE project_id=?", {book_id},
        store::two_texts);
    // A brand that was never set becomes an empty string, which is what brand_line and report_html
    // test for.
    content.brand = store::get_setting(connection, "editorial.brand_name").value_or("");
    for (const auto& f : findings::approved_for_client(connection, book_id)) {
        ReportItem item{f.title, findings::client_text(f), {}, f.severity, f.status};
        // Each piece of evidence becomes one line, such as "Chapter 3: the quoted words".
        for (const auto& e : f.evidence) item.locations.push_back(e.chapterTitle + ": " + e.quote);
        content.items.push_back(std::move(item));
    }
    content.rules = findings::load_style_sheet(connection, book_id);
    return content;
}

// Collects all blocks in one body string before the output file is opened, then hands the body to
// the packaging step. Styles 1 to 3 follow the heading depth and 0 is ordinary text.
void write_docx(const ReportContent& content, const std::string& path) {
    std::string body;
    for (const auto& block : report_blocks(content)) {
        const int style = block.kind == ReportBlockKind::title          ? 1
                          : block.kind == ReportBlockKind::heading      ? 2
                          : block.kind == ReportBlockKind::item_heading ? 3
                                                                        : 0;
        export_::docx::document_xml(body, style, {TextRun{block.text, {}}}, {});
    }
    export_::write_output_stream(path, [&](export_::OutputFile& file) {
        export_::docx::package_parts(file, body, export_::xml_escape(content.language), content.title, content.brand);
    });
}

}  // namespace

// Reads the figures for the handoff view and writes nothing, so it can be called as often as
// needed before an export.
Handoff client_handoff(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    load_project(connection, book_id);
    Handoff handoff;
    std::tie(handoff.revision, handoff.versionLabel, handoff.introduction) = *store::read_one(
        connection, "SELECT revision,version_label,report_introduction FROM editorial_project WHERE project_id=?",
        {book_id}, [](const store::Row& r) { return std::make_tuple(r.u32(0), r.text(1), r.text(2)); });
    for (const auto& f : findings::approved_for_client(connection, book_id)) {
        ++handoff.approved;
        // Counts the approved findings last seen in the current revision. With revision 3 current
        // and findings last seen in 2, 3 and 3, approved is 3 and wordFindings is 2.
        if (f.last_seen_revision == handoff.revision) ++handoff.wordFindings;
    }
    handoff.approvedLine = "Approved findings: " + std::to_string(handoff.approved) +
                           ". Private notes and unreviewed findings stay in your workspace.";
    // The same condition export_client_report enforces, so change both together. The style sheet
    // is loaded only when no finding is approved.
    handoff.canExport = handoff.approved > 0 || !findings::load_style_sheet(connection, book_id).empty();
    if (!handoff.canExport) handoff.exportNote = empty_report;
    return handoff;
}

void set_report_introduction(store::Library& library, const std::string& book_id, const std::string& text) {
    // Checked before the lock is taken, so the library is not held during the check. An empty
    // introduction is stored as such, and report_blocks then leaves its paragraph out.
    const std::string trimmed = check_text_length(text, 12000);
    auto lock = library.lock();
    auto& connection = lock.connection();
    // Immediate takes the write lock at the start, so no other writer can get between load_project
    // and the update. Commit is the last step, so an exception on the way never reaches it.
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    load_project(connection, book_id);
    store::execute(connection, "UPDATE editorial_project SET report_introduction=?2 WHERE project_id=?1",
                   {book_id, trimmed});
    touch_project(connection, book_id);
    transaction.commit();
}

// Only records the new status, whatever the earlier one was; nothing is exported here. Through
// group_of the project then appears among the shared ones on the desk.
void mark_awaiting_client(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    // An UPDATE for an unknown id changes no row and raises no error, so the project is loaded
    // first.
    load_project(connection, book_id);
    store::execute(connection, "UPDATE editorial_project SET status='awaiting_client' WHERE project_id=?", {book_id});
    touch_project(connection, book_id);
    transaction.commit();
}

// Works in two stages: the content is copied under the lock, then rendered and written after the
// lock is released, so a slow export does not hold up the library.
void export_client_report(store::Library& library, const std::string& book_id, const std::string& path,
                          ReportFormat format) {
    ReportContent content;
    {
        auto lock = library.lock();
        auto& connection = lock.connection();
        // Needs the connection, hence its place inside the lock, and runs before any content is
        // read or written.
        export_::check_output_beside_library(connection, path);
        // Nothing is written here; the transaction gives the several reads one view of the
        // database, so findings and style rules match each other.
        store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
        content = read_content(connection, book_id);
        transaction.commit();
    }
    // Refused before any writer is called, so an empty report produces no file.
    if (content.items.empty() && content.rules.empty()) throw CoreError::refused(empty_report);
    switch (format) {
        case ReportFormat::html: return export_::write_output_file(path, report_html(content));
        case ReportFormat::csv: return export_::write_output_file(path, report_csv(content));
        case ReportFormat::pdf: return export_::write_output_file(path, report_pdf(content));
        case ReportFormat::docx: return write_docx(content, path);
    }
}

// The pdf case leaves the switch for the final return, which also covers a value outside the
// enumeration.
std::string report_file_name(ReportFormat format) {
    switch (format) {
        case ReportFormat::html: return "editorial-report.html";
        case ReportFormat::docx: return "editorial-report.docx";
        case ReportFormat::csv: return "editorial-report.csv";
        case ReportFormat::pdf: break;
    }
    return "editorial-report.pdf";
}

}  // namespace quenbar::editorial::manuscript
