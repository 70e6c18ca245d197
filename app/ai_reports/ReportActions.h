#pragma once
// What a report's copy buttons copy: text leaves at the paths listed for a report, copied
// as they are, and four composite formats that join an entry's members into one text.

#include <QString>
#include <optional>

#include "ai_reports/ReportContent.h"

// Nothing when the node at that path of that report gets no copy button.
std::optional<QString> reportCopyText(const QString& reportId, const QString& path, const ReportContent& content);
