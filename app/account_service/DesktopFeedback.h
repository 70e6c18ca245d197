#pragma once
// What one piece of feedback sends: the rating of an analysis, or a free note.

#include <QString>
#include <variant>

#include <quenbar/records.h>

using DesktopFeedback = std::variant<quenbar::AnalysisFeedback, QString>;
