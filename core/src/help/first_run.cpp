/*
 * Converts the first-run enums to the text keys kept in settings, and reads two kinds of stored
 * text back: a support key and the daily goal. In each enum switch the last enumerator breaks out
 * to the return below it, so that return also answers for a value outside the enum. These strings
 * are compared with stored data when a profile is read, so changing one orphans what is already
 * saved.
 */
#include "help/first_run.h"

#include "store/core_error.h"

namespace quenbar::first_run {

std::string writer_type_value(WriterType type) {
    switch (type) {
        case WriterType::professional: return "professional";
        case WriterType::aspiring: return "aspiring";
        case WriterType::hobbyist: return "hobbyist";
        case WriterType::student: return "student";
        case WriterType::other: break;
    }
    return "other";
}

std::string writing_process_value(WritingProcess process) {
    switch (process) {
        case WritingProcess::pantser: return "pantser";
        case WritingProcess::planner: return "planner";
        case WritingProcess::both: break;
    }
    return "both";
}

std::string checklist_step_key(ChecklistStepId step) {
    switch (step) {
        case ChecklistStepId::createProject: return "create_project";
        case ChecklistStepId::writeChapter: return "write_chapter";
        case ChecklistStepId::setWordGoal: break;
    }
    return "set_word_goal";
}

std::string book_phase_key(BookPhase phase) {
    switch (phase) {
        case BookPhase::new_: return "new";
        case BookPhase::draft: return "draft";
        case BookPhase::finished: break;
    }
    return "finished";
}

std::string support_value(SupportWanted support) {
    switch (support) {
        case SupportWanted::improve: return "improve";
        case SupportWanted::draft: return "draft";
        case SupportWanted::organize: return "organize";
        case SupportWanted::analyze: break;
    }
    return "analyze";
}

// The match is case-sensitive and untrimmed, so "Draft" or " draft" throws. Callers reading
// uncertain data must check the key first.
SupportWanted support_from_key(std::string_view key) {
    if (key == "improve") return SupportWanted::improve;
    if (key == "draft") return SupportWanted::draft;
    if (key == "organize") return SupportWanted::organize;
    if (key == "analyze") return SupportWanted::analyze;
    throw error_from_database_value("unknown value \"" + std::string(key) +
                                         "\", expected one of improve, draft, organize, analyze");
}

// Compares text, not numbers.
bool goal_is_custom(std::string_view stored) { return stored != "1000"; }

std::optional<uint32_t> parse_daily_goal(std::string_view text) {
    // Only one sign is dropped: "+250" reads as 250, "+" alone gives none, and "++5" stops at the
    // second plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checking after every digit keeps the 64-bit value from overflowing however long the text
        // is. 4294967295 passes, 4294967296 gives none.
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace quenbar::first_run
