#pragma once
// The "AI tools" group of a tool grid: the AI reports of the grid's family, filtered by
// the grid's search text, each opening its report screen, and a button that resumes the
// family's report last run on the book. It shows nothing when no report matches.

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include <quenbar/records.h>

class AIReportButton;
class DisclosureGroup;
class LibraryModel;
class StyledButton;
class ToolTileGrid;

class AIReportCatalog : public QWidget {
    Q_OBJECT
public:
    AIReportCatalog(LibraryModel& model, QString mode, QString query, QWidget* parent = nullptr);

    const QString& query() const { return query_; }
    // Reads the rows and the last run again for the text.
    void setQuery(const QString& query);
    bool expanded() const { return expanded_; }
    // The rows that pass the filter, in the core's order.
    const std::vector<quenbar::Screen>& rows() const { return rows_; }
    // Whether any report of the family has the text in its English name.
    static bool matches(const QString& mode, const QString& query);

    DisclosureGroup* group() const { return group_; }
    // Absent while it is not offered.
    StyledButton* resumeButton() const { return resume_; }
    const std::vector<AIReportButton*>& buttons() const { return buttons_; }

    // Reads the rows and the last run again.
    void reload();

private:
    std::optional<quenbar::Screen> resumeRow() const;

    LibraryModel& model_;
    QString mode_;
    QString query_;
    bool expanded_ = false;
    std::vector<quenbar::Screen> rows_;
    StyledButton* resume_ = nullptr;
    DisclosureGroup* group_ = nullptr;
    std::vector<AIReportButton*> buttons_;
};
