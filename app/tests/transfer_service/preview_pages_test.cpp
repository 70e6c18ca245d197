// The preview's pages stand in one column: the second page below the first, never
// beside it, since the view has no two-page layout. Without the PDF module the pages
// say why they are missing.

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include "platform/AppModule.h"
#include "transfer_service/PdfPages.h"

namespace {

// Where the pixels of one colour stand in a picture.
struct Extent {
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    bool empty() const { return right < 0; }
};

Extent extentOf(const QImage& image, bool (*matches)(QColor)) {
    Extent e;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (matches(image.pixelColor(x, y))) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
    return e;
}

bool isRed(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool isBlue(QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }

// Two A6 pages, the first red, the second blue.
QByteArray twoPages() {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&out);
        writer.setPageSize(QPageSize(QPageSize::A6));
        QPainter painter(&writer);
        const QRect page(QPoint(0, 0), writer.pageLayout().paintRectPixels(writer.resolution()).size());
        painter.fillRect(page, Qt::red);
        writer.newPage();
        painter.fillRect(page, Qt::blue);
    }
    return out.data();
}

}  // namespace

class PreviewPagesTest : public QObject {
    Q_OBJECT
private slots:
    void pagesStandInOneColumn() {
        PdfDocument document(twoPages());
        QVERIFY(document.ready());
        QCOMPARE(document.pageCount(), 2);
        QVERIFY(document.pagePointSize(1).width() > 290);

        // Wide enough for two pages side by side, tall enough for both in a column.
        PdfPages pages;
        pages.resize(700, 1800);
        pages.show();
        pages.showDestination(&document, PreviewDestination{}, 1, std::nullopt);
        Extent red, blue;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QImage shot = pages.viewport()->grab().toImage();
                red = extentOf(shot, isRed);
                blue = extentOf(shot, isBlue);
                return !red.empty() && !blue.empty();
            }(),
            10000);
        QVERIFY2(blue.top > red.bottom, "the second page starts below the first");
        QVERIFY2(blue.left < red.right && red.left < blue.right, "the pages share one column");
    }

    void aMissingModuleLeavesItsReasonInPlaceOfThePages() {
        app_module::treatAsMissingForTesting("pdf");
        PdfDocument document(twoPages());
        PdfPages pages;
        app_module::treatAsMissingForTesting(nullptr);
        QVERIFY(!document.ready());
        QCOMPARE(document.pageCount(), 0);
        QVERIFY(pages.view() == nullptr);
        pages.resize(700, 400);
        pages.show();
        pages.showDestination(&document, PreviewDestination{PreviewDestination::Kind::ending, 0}, 1, QString("9 words"));
        QCOMPARE(pages.shownPage(), -1);
        auto* reason = pages.findChild<QLabel*>();
        QVERIFY(reason && reason->isVisible());
        QCOMPARE(reason->text(), app_module::unavailableText());
    }
};

QTEST_MAIN(PreviewPagesTest)
#include "preview_pages_test.moc"
