// The fixed texts of the form that adds or edits a submission.

#include "planning/submissions.h"

namespace quenbar::submissions {

// The type labels are longer than the texts query_type_text puts in a row, such as "Query Letter"
// against "Query". The star on the agent label matches prepare_entry, which refuses a blank agent
// name. The status choices come from build_tracker, not from here.
SubmissionForm submission_form() {
    SubmissionForm form;
    form.newTitle = "New Submission";
    form.editTitle = "Edit Submission";
    form.agentLabel = "Agent Name *";
    form.agentPlaceholder = "Jane Smith";
    form.agencyLabel = "Agency";
    form.agencyPlaceholder = "Smith Literary Agency";
    form.dateLabel = "Date";
    form.typeLabel = "Type";
    form.types = {{QueryType::query, "Query Letter"},
                  {QueryType::pitch, "Pitch"},
                  {QueryType::submission, "Direct Submission"}};
    form.statusLabel = "Status";
    form.notesLabel = "Notes";
    form.notesPlaceholder = "Requirements, personalization notes, response details...";
    form.addButton = "Add Submission";
    form.updateButton = "Update";
    return form;
}

}  // namespace quenbar::submissions
