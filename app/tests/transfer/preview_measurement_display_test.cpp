// The preview measurement under a real X display: choosing the Preview screen
// with QUENBAR_PREVIEW_MEASUREMENT set writes the six-key result, the picture of
// the last page and the shown PDF.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

#include "library/LibraryModel.h"
#include "support/planning_fixture.h"
#include "transfer_service/PdfDocument.h"
#include "workspace/ScreenContent.h"

// Drives the preview measurement end to end: one case fills a chapter, shows a real window,
// switches it to the Preview screen and reads back what lands on disk. The JSON result is the
// yardstick, since the PDF's page count and the picture's width are compared with its numbers.
// initTestCase has to set the environment variable before the screen is chosen.
class PreviewMeasurementDisplayTest : public QObject {
    Q_OBJECT

    QTemporaryDir results_;

private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under a virtual display");
        // Only the parent folder exists at this point. Nothing in the test creates "run" inside
        // it, so that falls to the code being measured.
        qputenv("QUENBAR_PREVIEW_MEASUREMENT", results_.filePath("run").toLocal8Bit());
    }

    void choosingPreviewWritesTheResults() {
        PlanningFixture fixture;
        auto& library = fixture.library();
        const auto chapter = library.previewReadThrough(fixture.bookId()).chapters.at(0).chapterId;
        std::string html;
        // Ten words a paragraph, forty times, gives the 400 words that lastText must end with
        // below.
        for (int p = 0; p < 40; ++p) html += "<p>The keeper climbed the stair again and again that night.</p>";
        library.librarySaveDocument(chapter, quenbar::bindings::documentFromHtml(html));

        ScreenContent content(*fixture.model, fixture.theme.theme);
        content.resize(1000, 800);
        content.show();
        QVERIFY(QTest::qWaitForWindowExposed(&content));
        fixture.model->selectStage(quenbar::Stage::prepare);
        fixture.model->selectScreen("preview:");

        const QString json = results_.filePath("run/measurement.json");
        // Waiting runs the event loop. The PDF and the picture are read later with no wait of
        // their own, so they must be in place once the JSON exists.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(json), 30000);
        QFile file(json);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject result = QJsonDocument::fromJson(file.readAll()).object();
        QStringList keys = result.keys();
        keys.sort();
        // The whole list is compared, so an extra key fails just as a missing one does.
        QCOMPARE(keys, (QStringList{"drawnHeight", "drawnWidth", "lastText", "pages", "seconds", "visibleLastPage"}));
        QVERIFY(result["seconds"].toDouble() > 0);
        QCOMPARE(result["visibleLastPage"].toBool(), true);
        QVERIFY(result["drawnWidth"].toInt() > 50 && result["drawnHeight"].toInt() > 50);
        QVERIFY(result["lastText"].toString().endsWith("400 words"));

        QFile copy(results_.filePath("run/preview.pdf"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const PdfDocument shown(copy.readAll());
        QVERIFY(shown.ready());
        QCOMPARE(shown.pageCount(), result["pages"].toInt());
        QImage picture(results_.filePath("run/last-page.png"));
        QCOMPARE(picture.width(), result["drawnWidth"].toInt());
    }
};

QTEST_MAIN(PreviewMeasurementDisplayTest)
#include "preview_measurement_display_test.moc"
