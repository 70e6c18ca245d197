/*
 * Declares two layers of work on a manuscript. Functions that take a connection are steps inside a
 * larger operation, while those that take the library start from the whole store. Plain checks and
 * conversions sit between them and need neither. For reports, the content is gathered into one
 * ReportContent, from which the blocks, HTML, CSV and PDF are made.
 */
#pragma once
// Client manuscripts under editorial review: the project record and its snapshots,
// intake, settings and retention, the desk and the review header.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <quenbar/records.h>

namespace quenbar::store {
// Named here only because the declarations use them by reference; code that calls their members
// must include the store headers.
class Library;
class Connection;
}  // namespace quenbar::store

namespace quenbar::import {
// A shared_ptr to an incomplete type can be declared, so the import header isn't needed here.
class ImportDraft;
}

namespace quenbar::editorial::manuscript {

// Shared by load_project and current_revision, so a missing record reads the same from both.
inline constexpr const char* not_found_message = "Manuscript not found.";

// An incoming chapter after its checks: trimmed title, normalised HTML, words.
struct PreparedChapter {
    // Not empty after prepare_chapters, which fills in a numbered title.
    std::string title;
    std::string html;
    // Counted on the plain text of the normalised HTML; 0 is possible for a single chapter.
    uint64_t word_count = 0;
};

// Shared by every editorial operation; these run inside the caller's lock and
// transaction.
ManuscriptSettings load_project(store::Connection& connection, const std::string& book_id);
// Throws when the project has no row, so it also serves as a test that the project exists.
uint32_t current_revision(store::Connection& connection, const std::string& book_id);
// Call it once for each stored change: it sets the time and raises the lock version by one.
void touch_project(store::Connection& connection, const std::string& book_id);
// Reads the chapters from the table itself; the caller supplies only the ordinal, label, delta and
// time.
void record_revision(store::Connection& connection, const std::string& book_id, uint32_t ordinal,
                     const std::string& label, const nlohmann::json& delta, int64_t created_at);

// Pure checks, safe before the lock is taken.
std::string check_text_length(std::string_view text, uint32_t limit);
std::string text_or_default(std::string text, std::string_view fallback);
// An empty result means that no date was given; a bad date throws instead.
std::optional<std::string> validate_date(std::string_view text);
std::string validate_language(std::string_view text);
std::string html_to_text(std::string_view html);
// Throws on the first chapter that fails, so a caller never gets part of a manuscript.
std::vector<PreparedChapter> prepare_chapters(const std::vector<ManuscriptChapterInput>& chapters);
std::vector<ManuscriptChapterInput> draft_chapters(import::ImportDraft& draft);
ManuscriptStatus parse_status(std::string_view stored);
std::string status_text(ManuscriptStatus status);
std::string status_label(ManuscriptStatus status);

// Intake and lifecycle.
std::string create_project(store::Library& library, const ManuscriptIntake& intake,
                           const std::vector<ManuscriptChapterInput>& chapters);
// Takes the pointer by value, so the draft stays alive for the whole call even if its other owners
// let go.
std::string create_project_from_draft(store::Library& library, const ManuscriptIntake& intake,
                                      std::shared_ptr<import::ImportDraft> draft);
ManuscriptSettings get_project(store::Library& library, const std::string& book_id);
ManuscriptSettings update_project(store::Library& library, const std::string& book_id,
                                  const ManuscriptChanges& changes);
void delete_project(store::Library& library, const std::string& book_id, const std::string& confirmation);
void set_steps_hidden(store::Library& library);
std::optional<std::string> get_brand_name(store::Library& library);
std::string set_brand_name(store::Library& library, const std::string& name);
std::vector<std::string> service_options();
std::vector<StatusOption> review_statuses();

// The desk and the review header.
Desk list_manuscripts(store::Library& library, const std::string& search, std::optional<DeskGroup> group);
bool project_status(store::Library& library, const std::string& book_id);
ReviewHeader project_summary(store::Library& library, const std::string& book_id);

// The hand-off to the client and the client report.
Handoff client_handoff(store::Library& library, const std::string& book_id);
void set_report_introduction(store::Library& library, const std::string& book_id, const std::string& text);
void mark_awaiting_client(store::Library& library, const std::string& book_id);
void export_client_report(store::Library& library, const std::string& book_id, const std::string& path,
                          ReportFormat format);
std::string report_file_name(ReportFormat format);

enum class ReportBlockKind { title, heading, item_heading, paragraph };
// The kind has no default value, so set it whenever a block is made.
struct ReportBlock {
    ReportBlockKind kind;
    std::string text;
};
// Severity and status have no defaults either; an item declared without an initialiser leaves both
// undefined.
struct ReportItem {
    std::string title;
    std::string text;
    std::vector<std::string> locations;
    Severity severity;
    ReviewStatus status;
};
// Holds its texts, items and rules by value, and the functions below take nothing else. Whatever a
// report needs from the store must therefore be copied in here first.
struct ReportContent {
    std::string title;
    std::string language;
    std::string version_label;
    std::string introduction;
    std::string brand;
    std::vector<ReportItem> items;
    std::vector<StyleRule> rules;
};
std::vector<ReportBlock> report_blocks(const ReportContent& content);
std::string report_html(const ReportContent& content);
std::string report_csv(const ReportContent& content);
std::string report_pdf(const ReportContent& content);

}  // namespace quenbar::editorial::manuscript
