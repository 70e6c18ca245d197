#pragma once
// Times the typeset preview from choosing its screen until the last page is drawn,
// when QUENBAR_PREVIEW_MEASUREMENT names a folder for the results; otherwise there
// is no measurement and nothing is written.

#include <optional>

#include <QPointer>
#include <QString>

class PdfPages;

class PreviewMeasurement {
public:
    // The one measurement of the process, or none without the variable.
    static PreviewMeasurement* shared();

    // Restarts the clock.
    void start();
    // Takes one result per start, once the pages show a document with a last page.
    void record(PdfPages& view, const QString& wordCountLabel);

    bool running() const { return started_.has_value(); }

private:
    explicit PreviewMeasurement(QString directory) : directory_(std::move(directory)) {}
    void capture(QPointer<PdfPages> view, QString label, int lastPage, double started, int attempt);
    void write(PdfPages& view, const QImage& image, int lastPage, double seconds);

    QString directory_;
    std::optional<double> started_;
};
