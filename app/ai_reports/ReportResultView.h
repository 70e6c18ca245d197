#pragma once
// The result area of a report screen: the query letter and the one-page synopsis get a
// header with a copy button, word count and target length; the synopsis report a format
// picker; the reader-experience report a chart of one chapter metric. Every other result
// is drawn by the generic contents.

#include <QString>
#include <QWidget>

#include "ai_reports/ReportContent.h"
#include "ai_reports/ReportContents.h"

class QVBoxLayout;
class Segmented;

class ReportResultView : public QWidget {
    Q_OBJECT
public:
    ReportResultView(ReportContent content, QString screen, ChapterTitles chapterTitles, QWidget* parent = nullptr);

    const QString& synopsisView() const { return synopsisView_; }
    void setSynopsisView(const QString& format);
    const QString& metric() const { return metric_; }
    void setMetric(const QString& metric);
    // The chapter rows of the metric chart: title, value and the shown score.
    struct MetricRow {
        QString title;
        double value = 0;
        QString score;
    };
    const std::vector<MetricRow>& metricRows() const { return metricRows_; }
    // The section titles of the synopsis format shown.
    QStringList sectionTitles() const { return sectionTitles_; }
    Segmented* synopsisPicker() const { return synopsisPicker_; }
    Segmented* metricPicker() const { return metricPicker_; }

private:
    bool buildQueryLetter(QVBoxLayout* layout);
    void buildSynopsis(QVBoxLayout* layout);
    void buildChart(QVBoxLayout* layout);
    void fillSections();
    void fillMetricRows();

    ReportContent content_;
    QString screen_;
    ChapterTitles chapterTitles_;
    QString synopsisView_ = QStringLiteral("structured");
    QString metric_ = QStringLiteral("engagementScore");
    Segmented* synopsisPicker_ = nullptr;
    Segmented* metricPicker_ = nullptr;
    QWidget* sections_ = nullptr;
    QWidget* chart_ = nullptr;
    QStringList sectionTitles_;
    std::vector<MetricRow> metricRows_;
};
