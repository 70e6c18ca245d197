/*
 * Small steps for format writers: a cancel check that leaves by exception, a progress count, and
 * the text prefix and extra marks of a block. Progress and list counters belong to the caller, so
 * nothing here keeps state between calls.
 */
#include "transfer/export/writer_steps.h"

#include <algorithm>
#include <limits>

#include "store/core_error.h"
#include "localization/localization.h"

namespace quenbar::export_ {

void check_cancelled(const JobProgress& progress) {
    if (progress.cancelled.load()) throw CoreError::refused(localization::text("Export cancelled."));
}

void chapter_written(JobProgress& progress) { progress.done.fetch_add(1); }

std::string container_prefix(const std::vector<Container>& containers, ListCounters& counters,
                             std::string_view bullet) {
    // Shallower nesting drops the counts of the deeper levels, and a level that opens again begins
    // at 0.
    counters.resize(containers.size(), 0);
    std::string prefix;
    for (std::size_t depth = 0; depth < containers.size(); ++depth) {
        const auto& value = containers[depth].value;
        if (std::holds_alternative<Container::blockquote>(value)) {
            prefix += "> ";
        } else if (const auto* bullet_item = std::get_if<Container::bulletItem>(&value)) {
            prefix += bullet_item->startsItem ? std::string(bullet) : "  ";
        } else if (const auto* ordered = std::get_if<Container::orderedItem>(&value)) {
            uint32_t& counter = counters[depth];
            // A list starting at 3 sets 3 here and its next item takes 4; a block that merely
            // continues an item leaves the counter alone.
            if (ordered->startsList)
                counter = ordered->start;
            else if (ordered->startsItem && counter < std::numeric_limits<uint32_t>::max())
                ++counter;
            prefix += ordered->startsItem ? std::to_string(counter) + ". " : "  ";
        }
    }
    return prefix;
}

std::vector<TextRun> with_mark(const std::vector<TextRun>& runs, const Mark& mark) {
    std::vector<TextRun> out = runs;
    for (auto& run : out)
        if (std::find(run.marks.begin(), run.marks.end(), mark) == run.marks.end()) run.marks.push_back(mark);
    return out;
}

}  // namespace quenbar::export_
