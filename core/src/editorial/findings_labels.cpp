// The words a finding shows in: statuses, severities, categories, where it came
// from, and the full detail record.
#include <algorithm>
#include <charconv>
#include <ctime>
#include <set>

#include "editorial/findings.h"

namespace quenbar::editorial::findings {
namespace {

// substr stops at the end of a shorter text, so a text shorter than the prefix compares unequal
// and doesn't throw.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// History events come from stored JSON unchecked, so a non-object, a missing member and a
// non-string member all give an empty string.
std::string text_member(const nlohmann::json& event, const char* name) {
    if (!event.is_object()) return {};
    const auto found = event.find(name);
    return found != event.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool read_digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) return false;
    // Every character is tested before the conversion, since from_chars would accept a minus sign
    // and stop quietly at the first non-digit. The value is set only when the result is true.
    for (std::size_t i = at; i < at + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    std::from_chars(text.data() + at, text.data() + at + count, value);
    return true;
}

}  // namespace

std::string status_label(ReviewStatus status) {
    switch (status) {
        case ReviewStatus::unreviewed: return "Unreviewed";
        case ReviewStatus::confirmed: return "Confirmed issue";
        case ReviewStatus::query: return "Query author";
        case ReviewStatus::intentional: return "Intentional";
        case ReviewStatus::dismissed: return "Dismissed";
        case ReviewStatus::fixed: return "Fixed";
        case ReviewStatus::recheck: return "Needs another pass";
    }
    return "Unreviewed";
}

std::string severity_label(Severity severity) {
    switch (severity) {
        case Severity::major: return "Major";
        case Severity::minor: return "Minor";
        case Severity::note: break;
    }
    return "Note";
}

std::string assessment_label(Severity severity) {
    switch (severity) {
        case Severity::major: return "Possible error";
        case Severity::minor: return "Author query";
        case Severity::note: break;
    }
    return "Optional suggestion";
}

// The explicit names are tested before the "mechanical_" prefix, which sends a whole family to
// style, new members included. What remains, "editor" among it, goes to other.
FindingGroup category_group(std::string_view category) {
    if (category == "style" || category == "prose") return FindingGroup::style;
    static constexpr std::string_view continuity[] = {"timeline",   "location",   "plot_hole",   "character",
                                                      "continuity", "world_rule", "relationship"};
    if (std::find(std::begin(continuity), std::end(continuity), category) != std::end(continuity))
        return FindingGroup::continuity;
    if (starts_with(category, "mechanical_")) return FindingGroup::style;
    return FindingGroup::other;
}

// The order of the tests decides between sources: a history with both "created" and "source_ai"
// counts as the editor's. Each test looks through the whole history, so later events don't hide
// where a finding came from.
Source source_label(const Finding& finding) {
    if (starts_with(finding.key, "comment:")) return {IssueKind::editor, "Editor comments"};
    if (finding.history.empty()) return {IssueKind::unknown, "Review findings"};
    const auto any = [&](auto test) { return std::any_of(finding.history.begin(), finding.history.end(), test); };
    if (any([](const nlohmann::json& e) {
            const std::string action = text_member(e, "action");
            return action == "created" || action == "comment_created";
        }))
        return {IssueKind::editor, "Editor comments"};
    // A rule match needs both the actor and the action, while the AI test below goes by the action
    // alone.
    if (any([](const nlohmann::json& e) {
            return text_member(e, "actor") == "preflight" && text_member(e, "action") == "source_rule";
        }))
        return {IssueKind::rule, "Rule matches"};
    if (any([](const nlohmann::json& e) { return text_member(e, "action") == "source_ai"; }))
        return {IssueKind::ai, "AI suggestions"};
    return {IssueKind::unknown, "Review findings"};
}

// Category alone isn't enough: a mechanical finding that came from the AI or an editor has a text
// of its own.
bool has_fixed_text(const Finding& finding) {
    return starts_with(finding.category, "mechanical_") && source_label(finding).kind == IssueKind::rule;
}

std::optional<int64_t> parse_utc_time(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS, an optional fraction, then Z or an offset.
    int year, month, day, hour, minute, second;
    // The shortest valid form, such as 2024-05-01T10:20:30Z, has 20 characters, so the length test
    // also makes the fixed positions below readable. Each number is set by the time the whole
    // condition has passed.
    if (text.size() < 20 || !read_digits(text, 0, 4, year) || text[4] != '-' || !read_digits(text, 5, 2, month) ||
        text[7] != '-' || !read_digits(text, 8, 2, day) || (text[10] != 'T' && text[10] != 't') ||
        !read_digits(text, 11, 2, hour) || text[13] != ':' || !read_digits(text, 14, 2, minute) || text[16] != ':' ||
        !read_digits(text, 17, 2, second))
        return std::nullopt;
    std::size_t at = 19;
    int64_t millis = 0;
    if (at < text.size() && text[at] == '.') {
        std::size_t digits = 0;
        // Three digits are kept and the rest are read but dropped: .1239 gives 123. The padding
        // below brings a short fraction up to milliseconds, so .5 goes from 5 to 500.
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits)
            if (digits < 3) millis = millis * 10 + (text[at] - '0');
        if (digits == 0) return std::nullopt;
        for (; digits < 3; ++digits) millis *= 10;
    }
    int64_t offset = 0;
    const std::string_view zone = text.substr(at);
    if (zone == "Z" || zone == "z") {
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        int oh, om;
        if (!read_digits(zone, 1, 2, oh) || !read_digits(zone, 4, 2, om) || oh > 23 || om > 59) return std::nullopt;
        // The offset is in seconds and is subtracted at the end: +02:00 gives 7200, so 12:00 there
        // becomes 10:00 UTC.
        offset = (zone[0] == '+' ? 1 : -1) * (oh * 60 + om) * 60;
    } else {
        return std::nullopt;
    }
    static constexpr int month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is tested before it indexes the table. February has 29 days there, so common years
    // are refused separately: 2000 passes as a leap year, 1900 doesn't. Second 60 is let through
    // for leap seconds, and timegm carries it into the next minute.
    if (month < 1 || month > 12 || day < 1 || day > month_days[month - 1] || (month == 2 && day == 29 && !leap) ||
        hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // timegm reads the fields as UTC; mktime would apply the machine's own time zone.
    return (static_cast<int64_t>(::timegm(&parts)) - offset) * 1000 + millis;
}

FindingDetail detail_record(const Finding& f, uint32_t revision) {
    FindingDetail d;
    d.id = f.id;
    d.title = f.title;
    d.description = f.description;
    d.suggestion = f.suggestion;
    d.fixedText = has_fixed_text(f);
    d.category = f.category;
    d.categoryLabel = group_label(f.category);
    d.group = category_group(f.category);
    const Source source = source_label(f);
    d.kind = source.kind;
    d.kindLabel = source.label;
    d.assessmentLabel = assessment_label(f.severity);
    d.severity = f.severity;
    d.severityLabel = severity_label(f.severity);
    d.status = f.status;
    d.statusLabel = status_label(f.status);
    d.needsDecision = !is_decided(f.status);
    // Recheck counts as stale even when the finding was seen in the current revision, so the "From
    // Version" text can name the current version too.
    d.stale = f.last_seen_revision != revision || f.status == ReviewStatus::recheck;
    if (d.stale) d.fromVersion = "From Version " + std::to_string(f.last_seen_revision);
    d.evidence = f.evidence;
    // A set, so two quotes from one chapter don't make the finding a multi-chapter one.
    std::set<std::string> chapters;
    for (const auto& e : f.evidence) chapters.insert(e.chapterId);
    d.multiChapter = chapters.size() > 1;
    d.proposedEdit = f.proposed_edit;
    d.query = f.query;
    // The suggestion serves as a starting text until a query has been written; d.query itself
    // stays empty.
    d.queryDraft = f.query.empty() ? f.suggestion : f.query;
    d.note = f.note;
    d.assignee = f.assignee;
    d.approved = f.approved;
    d.canApprove = can_reach_client(f.status);
    // At most the 12 latest events are shown, newest first. With 15 stored, the loop reads
    // positions 14 down to 3.
    const std::size_t shown = std::min<std::size_t>(f.history.size(), 12);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& event = f.history[f.history.size() - 1 - i];
        std::string action = text_member(event, "action");
        std::replace(action.begin(), action.end(), '_', ' ');
        // A time that doesn't read becomes 0, so the event keeps its line in the history.
        d.history.push_back(HistoryLine{parse_utc_time(text_member(event, "at")).value_or(0), std::move(action)});
    }
    d.updatedAtMs = f.updated_at;
    return d;
}

}  // namespace quenbar::editorial::findings
