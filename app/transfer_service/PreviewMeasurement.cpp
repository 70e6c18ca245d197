/*
 * Times how long the PDF preview takes to show its last page, and saves the result to a folder.
 * start() notes the time, and record() uses up that start and queues capture() on the event loop.
 * capture() scrolls to the last line of text and tries again on a timer until enough of the page
 * is visible to grab. write() then stores the picture, the PDF bytes and a JSON summary. Without a
 * start() before it, record() does nothing.
 */
#include "transfer_service/PreviewMeasurement.h"

#include <chrono>

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>

#include "transfer_service/PdfPages.h"

namespace {

// Tries run from 0 to 149, so a capture gives up after at least 149 * 8 = 1192 ms of waiting.
constexpr int attempts = 150;
constexpr int attemptMs = 8;

double uptime() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PreviewMeasurement* PreviewMeasurement::shared() {
    // The variable is read on the first call and the answer is kept, so setting it later has no
    // effect.
    static PreviewMeasurement* instance = [] () -> PreviewMeasurement* {
        if (!qEnvironmentVariableIsSet("QUENBAR_PREVIEW_MEASUREMENT")) return nullptr;
        return new PreviewMeasurement(qEnvironmentVariable("QUENBAR_PREVIEW_MEASUREMENT"));
    }();
    return instance;
}

void PreviewMeasurement::start() { started_ = uptime(); }

void PreviewMeasurement::record(PdfPages& view, const QString& wordCountLabel) {
    // A start stays in place while the document has no pages, so a later call can still use it.
    if (!started_ || !view.document() || view.document()->pageCount() < 1) return;
    const double started = *started_;
    started_.reset();
    const int lastPage = view.document()->pageCount() - 1;
    QPointer<PdfPages> target(&view);
    QTimer::singleShot(0, &view, [this, target, wordCountLabel, lastPage, started] {
        capture(target, wordCountLabel, lastPage, started, 0);
    });
}

void PreviewMeasurement::capture(QPointer<PdfPages> view, QString label, int lastPage, double started, int attempt) {
    // The view can go and its document can change between tries, so each try checks both again.
    if (!view || !view->document() || lastPage >= view->document()->pageCount()) return;
    if (attempt == 0 && (!view->window() || !view->window()->isVisible())) return;
    const std::optional<QRectF> line = lastTextLineBounds(*view->document(), lastPage, label);
    const QRectF target = line ? *line : QRectF();
    if (attempt == 0) {
        view->jump(lastPage, target.topLeft());
    } else {
        const QRect visible = view->viewport()->visibleRegion().boundingRect();
        const QRect page = view->pageRect(lastPage);
        // Page positions are in points of 1/72 inch. At 96 dpi and a zoom of 1.5 the scale is 96 /
        // 72 * 1.5 = 2, so a line centred at (100, 300) lies 200 pixels right of and 600 below the
        // page's corner.
        const qreal scale = view->logicalDpiY() / 72.0 * view->zoomFactor();
        const QPoint middle = page.topLeft() + (target.center() * scale).toPoint();
        // With no text line found the target is empty, and a visible part of the page over 50
        // pixels each way is enough.
        if (!target.isEmpty() && !visible.contains(middle)) {
            view->jump(lastPage, target.topLeft());
        } else {
            const QRect drawn = page.intersected(visible);
            if (drawn.width() > 50 && drawn.height() > 50) {
                const QImage image = view->viewport()->grab(drawn).toImage();
                if (!image.isNull()) {
                    write(*view, image, lastPage, uptime() - started);
                    return;
                }
            }
        }
    }
    if (attempt + 1 >= attempts) return;
    QTimer::singleShot(attemptMs, Qt::PreciseTimer, view, [this, view, label, lastPage, started, attempt] {
        capture(view, label, lastPage, started, attempt + 1);
    });
}

void PreviewMeasurement::write(PdfPages& view, const QImage& image, int lastPage, double seconds) {
    const auto report = [](const QString& error) { qWarning("Preview measurement: %s", qPrintable(error)); };
    QDir dir(directory_);
    if (!dir.mkpath(QStringLiteral("."))) return report(QStringLiteral("could not create ") + directory_);
    const QString picture = dir.filePath(QStringLiteral("last-page.png"));
    if (!image.save(picture, "PNG")) return report(QStringLiteral("could not write ") + picture);
    // The PDF copy is a convenience: its failure is not reported.
    QSaveFile pdf(dir.filePath(QStringLiteral("preview.pdf")));
    const QByteArray& bytes = view.document()->bytes();
    if (bytes.isEmpty() || !pdf.open(QIODevice::WriteOnly) || pdf.write(bytes) != bytes.size() || !pdf.commit()) return;
    const QJsonObject result{
        {QStringLiteral("seconds"), seconds},
        {QStringLiteral("pages"), view.document()->pageCount()},
        {QStringLiteral("lastText"), view.document()->pageText(lastPage)},
        {QStringLiteral("visibleLastPage"), true},
        {QStringLiteral("drawnWidth"), image.width()},
        {QStringLiteral("drawnHeight"), image.height()},
    };
    // QSaveFile replaces the target on commit(), so a failed write leaves an earlier file as it
    // was.
    QSaveFile json(dir.filePath(QStringLiteral("measurement.json")));
    const QByteArray text = QJsonDocument(result).toJson();
    if (!json.open(QIODevice::WriteOnly) || json.write(text) != text.size() || !json.commit())
        return report(json.errorString());
}
