/*
 * Adds one piece of text to a run list; marks compare in order, so the same marks ordered
 * differently start a new run.
 */
#include "text/document_runs.h"

namespace quenbar::document {

void append_run(std::vector<TextRun>& runs, std::string_view text, const std::vector<Mark>& marks) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().marks == marks) {
        runs.back().text += text;
        return;
    }
    runs.push_back(TextRun{.text = std::string(text), .marks = marks});
}

}  // namespace quenbar::document
