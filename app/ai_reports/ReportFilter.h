#pragma once
// The lists of some reports that can be narrowed to one value of a field of their
// entries, such as the severity of narrative gaps.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "ai_reports/ReportContent.h"

struct ReportFilterChoice {
    QString field;
    // Distinct, in code-point order; empty texts count.
    QStringList values;
};

// Nothing when the report filters no list at this path, or no entry has the field as a text.
std::optional<ReportFilterChoice> reportFilter(const QString& reportId, const QString& path,
                                               const std::vector<ReportContent>& elements);
