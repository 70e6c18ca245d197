#pragma once
// Any report result as nested, readable sections: texts as selectable paragraphs,
// records as labelled members, lists as runs of folded entries with a filter where the
// report has one. Copy buttons, filters and the world-building rows are chosen by the
// report id and the node's dotted path, never by the shape of the content alone.

#include <QString>
#include <QWidget>
#include <map>
#include <optional>
#include <vector>

#include "ai_reports/ReportContent.h"
#include "ai_reports/ReportFilter.h"

class QComboBox;

// Chapter id → title, for the book the report was run on.
using ChapterTitles = std::map<QString, QString>;

class ReportContents : public QWidget {
    Q_OBJECT
public:
    ReportContents(ReportContent content, QString screen, QString path, ChapterTitles chapterTitles,
                   QWidget* parent = nullptr);

    const QString& path() const { return path_; }
    // The list's filter picker and the value it holds; nothing shows every entry.
    QComboBox* filterPicker() const { return picker_; }
    const std::optional<QString>& filter() const { return filter_; }
    void setFilter(const std::optional<QString>& value);
    // The shown entries of a list, in order.
    std::vector<QWidget*> shownEntries() const;

private:
    void buildText();
    void buildList();
    void buildObject();
    QWidget* entryView(const ReportContent& element);
    void applyFilter();

    ReportContent content_;
    QString screen_;
    QString path_;
    ChapterTitles chapterTitles_;
    std::optional<ReportFilterChoice> filterChoice_;
    std::optional<QString> filter_;
    QComboBox* picker_ = nullptr;
    // Each list entry with the element it shows.
    std::vector<std::pair<QWidget*, ReportContent>> entries_;
};
