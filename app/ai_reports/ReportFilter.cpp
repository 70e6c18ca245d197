/*
 * Looks up which field can narrow a report's list and gathers the values that field takes in the
 * given entries. A fixed table allows one list path and one field per report id, and the values
 * come back sorted and without duplicates.
 */
#include "ai_reports/ReportFilter.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

// Report id → (list path, field).
const std::map<QString, std::pair<QString, QString>>& reportFilterFields() {
    static const std::map<QString, std::pair<QString, QString>> table{
        {"outline:worldbuilding", {"prompts", "category"}},
        {"outline:red-herrings", {"redHerrings", "effectiveness"}},
        {"outline:narrative-gaps", {"gaps", "severity"}},
        {"outline:subplot-resolution", {"subplots", "status"}},
        {"outline:reader-questions", {"questions", "status"}},
        {"characters:growth", {"characters", "arcType"}},
        {"characters:introductions", {"characters", "role"}},
        {"analysis:chapter-compression", {"chapters", "verdict"}},
        {"analysis:cliches", {"cliches", "type"}},
        {"analysis:first-draft-fixer", {"issues", "severity"}},
        {"analysis:consistency", {"issues", "type"}},
        {"analysis:world-consistency", {"issues", "severity"}},
        {"analysis:motifs", {"motifs", "type"}},
        {"publishing:genre-conventions", {"conventions", "status"}},
        {"publishing:checklist", {"items", "status"}},
        {"publishing:sensitivity", {"flags", "level"}},
    };
    return table;
}

}  // namespace

std::optional<ReportFilterChoice> reportFilter(const QString& reportId, const QString& path,
                                               const std::vector<ReportContent>& elements) {
    const auto& table = reportFilterFields();
    const auto row = table.find(reportId);
    // Both id and path must match: "outline:worldbuilding" gives a choice for "prompts" and
    // nothing for another list in that report.
    if (row == table.end() || row->second.first != path) return std::nullopt;
    const QString& field = row->second.second;
    std::vector<QString> values;
    // Entries without the field as text are skipped, so one entry that has it is enough for a
    // filter.
    for (const ReportContent& element : elements)
        if (auto value = element.textValue(field)) values.push_back(*value);
    if (values.empty()) return std::nullopt;
    // QString's own comparison goes by UTF-16 units, which would put U+1F600 (first unit D83D)
    // before U+FF01; as whole code points it comes after. The sort must also precede unique, which
    // drops only neighbouring equals.
    std::sort(values.begin(), values.end(), [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return ReportFilterChoice{field, QStringList(values.begin(), values.end())};
}
