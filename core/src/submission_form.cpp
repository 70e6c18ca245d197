// The fixed texts of the form that adds or edits a submission.

#include "submissions.h"

#include "localization.h"

namespace quenbar::submissions {

// Fills a new form on each call, looking its texts up again, so a form that is kept does not
// follow a later change of language. One form carries the texts of both uses; the title and button
// texts come in pairs.
SubmissionForm submission_form() {
    SubmissionForm form;
    form.newTitle = localization::text("New Submission");
    form.editTitle = localization::text("Edit Submission");
    form.agentLabel = localization::text("Agent Name *");
    form.agentPlaceholder = localization::text("Jane Smith");
    form.agencyLabel = localization::text("Agency");
    form.agencyPlaceholder = localization::text("Smith Literary Agency");
    form.dateLabel = localization::text("Date");
    form.typeLabel = localization::text("Type");
    // Ties each stored type value to its label; a QueryType value left out here would have no
    // label in the form.
    form.types = {{QueryType::query, localization::text("Query Letter")},
                  {QueryType::pitch, localization::text("Pitch")},
                  {QueryType::submission, localization::text("Direct Submission")}};
    form.statusLabel = localization::text("Status");
    form.notesLabel = localization::text("Notes");
    form.notesPlaceholder = localization::text("Requirements, personalization notes, response details...");
    form.addButton = localization::text("Add Submission");
    form.updateButton = localization::text("Update");
    return form;
}

}  // namespace quenbar::submissions
