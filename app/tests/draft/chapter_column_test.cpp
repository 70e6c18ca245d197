// Where the title and the text sit in the editor column: text scrolled up is cut off
// inside the editor's own inset, never against the title; the title's text starts
// where the body's does; an empty chapter's placeholder stands where typing begins.

#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

#include <quenbar/bindings.h>

#include "ProseEditor.h"
#include "draft/ChapterEditor.h"
#include "draft/ChapterTitle.h"
#include "library/LibraryModel.h"
#include "support/themed_test.h"

namespace {

// Columns and rows of the pixels that differ from the background colour.
QRect inkBounds(const QImage& picture, const QRect& area, QRgb background) {
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (picture.pixel(x, y) != background) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The ink of the first row of text: from the first inked pixel row down to the next blank one.
QRect firstRowInk(const QImage& picture, QRgb background) {
    int top = -1, bottom = picture.height() - 1;
    for (int y = 0; y < picture.height(); ++y) {
        const bool inked = !inkBounds(picture, QRect(0, y, picture.width(), 1), background).isNull();
        if (top < 0 && inked) top = y;
        if (top >= 0 && !inked) {
            bottom = y - 1;
            break;
        }
    }
    return top < 0 ? QRect() : inkBounds(picture, QRect(0, top, picture.width(), bottom - top + 1), background);
}

// The x where a text's pen starts: its first inked column less the first glyph's bearing.
double textStart(const QImage& picture, const QRect& area, QRgb background, const QFont& font, QChar first) {
    const QRect ink = inkBounds(picture, area, background);
    return ink.isNull() ? -1000 : ink.left() - QFontMetricsF(font).leftBearing(first);
}

}  // namespace

class ChapterColumnTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<LibraryModel> model_;
    std::unique_ptr<ChapterEditor> screen_;

    ChapterEditor& showChapter(const std::string& html) {
        model_ = std::make_unique<LibraryModel>(fixture_->dir.filePath("library.sqlite").toStdString(), fixture_->prefs,
                                                std::nullopt, nullptr, nullptr);
        model_->createBook("Book", "en");
        model_->renameChapter(*model_->selectedChapter(), "Lamps");
        if (!html.empty()) {
            const std::string id = *model_->openChapterID();
            model_->library()->librarySaveDocument(id, quenbar::bindings::documentFromHtml(html));
            model_->chapterList().reload();
            model_->selectChapter(std::nullopt);
            model_->selectChapter(id);
        }
        screen_ = std::make_unique<ChapterEditor>(*model_, fixture_->theme);
        screen_->resize(960, 640);
        screen_->show();
        if (!QTest::qWaitForWindowExposed(screen_.get())) qFatal("the chapter editor was never shown");
        textView()->clearFocus();  // no caret in the pictures
        QCoreApplication::processEvents();
        return *screen_;
    }

    quenbar::editor::ProseTextView* textView() const { return screen_->proseEditor()->textView(); }
    ChapterTitle* title() const { return screen_->findChild<ChapterTitle*>(); }
    QRect inScreen(QWidget* widget) const { return QRect(widget->mapTo(screen_.get(), QPoint(0, 0)), widget->size()); }
    QRgb editorBackground() const { return textView()->theme().background.rgb(); }

private slots:
    void init() {
        screen_.reset();
        model_.reset();
        fixture_ = std::make_unique<ThemeFixture>();
    }

    void cleanup() {
        screen_.reset();
        model_.reset();
    }

    void scrolledTextStopsAtTheEditorsInset_data() {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("intoALine");
        QTest::newRow("a quarter, on a line's top") << 0.25 << 0;
        QTest::newRow("a third, halfway through a line") << 0.33 << 17;
        QTest::newRow("two thirds, just into a line") << 0.66 << 3;
        QTest::newRow("the end") << 1.0 << 0;
    }

    void scrolledTextStopsAtTheEditorsInset() {
        QFETCH(double, fraction);
        QFETCH(int, intoALine);
        std::string html;
        for (int i = 0; i < 40; ++i) html += "<p>The fog came up from the river before dusk, thick enough to hide the far bank.</p>";
        showChapter(html);
        QScrollBar* bar = textView()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(int(bar->maximum() * fraction) + intoALine);
        QCoreApplication::processEvents();

        const QRect titleRect = inScreen(title());
        const QRect editorRect = inScreen(textView());
        const QRect viewportRect = inScreen(textView()->viewport());
        QVERIFY(editorRect.top() >= titleRect.bottom() + 1);
        // The text is clipped 4 px inside the editor at the top and at the bottom.
        QCOMPARE(viewportRect.top() - editorRect.top(), 4);
        QCOMPARE(editorRect.bottom() - viewportRect.bottom(), 4);

        // What shows of the first line in view starts below the inset, clear of the title.
        const QPointF offset = viewportRect.topLeft() - QPoint(0, bar->value());
        std::optional<QRectF> firstLine;
        for (QTextBlock block = textView()->cursorForPosition(QPoint(0, 0)).block(); block.isValid() && !firstLine;
             block = block.next()) {
            for (int i = 0; i < block.layout()->lineCount() && !firstLine; ++i) {
                const QRectF line = block.layout()->lineAt(i).rect().translated(block.layout()->position() + offset);
                if (line.bottom() > viewportRect.top()) firstLine = line;
            }
        }
        QVERIFY(firstLine);
        QVERIFY(std::max(firstLine->top(), double(viewportRect.top())) >= titleRect.bottom() + 1 + 4);

        // Between the title and the clipped text there is background only, and the inset
        // strip is the editor's own surface.
        const QImage picture = screen_->grab().toImage();
        const QRgb canvas = picture.pixel(editorRect.left() - 1, titleRect.bottom() + 1);
        for (int y = titleRect.bottom() + 1; y < viewportRect.top(); ++y) {
            for (int x = editorRect.left(); x <= editorRect.right() - 20; ++x) {
                const QRgb expected = y < editorRect.top() ? canvas : editorBackground();
                if (picture.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("ink at %1,%2 above the text's clip edge").arg(x).arg(y)));
            }
        }
    }

    void theTitleStartsWhereTheBodyDoes() {
        showChapter("<p>Lamps along the far bank.</p>");
        const QImage picture = screen_->grab().toImage();
        const QRect titleRect = inScreen(title());
        const QRect viewportRect = inScreen(textView()->viewport());
        const QTextBlock first = textView()->document()->firstBlock();
        const QRectF line = first.layout()->lineAt(0).rect().translated(first.layout()->position() + viewportRect.topLeft());
        QTextCursor body(textView()->document());
        body.setPosition(1);

        const double titleX = textStart(picture, titleRect, picture.pixel(titleRect.topLeft()), title()->font(), 'L');
        const double bodyX = textStart(picture, line.toAlignedRect().intersected(viewportRect), editorBackground(),
                                       body.charFormat().font(), 'L');
        QVERIFY2(std::abs(titleX - bodyX) <= 1, qPrintable(QStringLiteral("title at %1, body at %2").arg(titleX).arg(bodyX)));
    }

    // The placeholder's first line is drawn where the same words stand once typed, at the body's size.
    void thePlaceholderStandsWhereTypingBegins() {
        showChapter("");
        QWidget* viewport = textView()->viewport();
        const QString placeholder = textView()->placeholder;
        QVERIFY(!placeholder.isEmpty());
        const QRect shown = firstRowInk(viewport->grab().toImage(), editorBackground());
        QVERIFY(!shown.isNull());

        textView()->setContinuousSpellChecking(false);
        textView()->insertText(placeholder);
        QCOMPARE(textView()->toPlainText(), placeholder);
        QCoreApplication::processEvents();
        const QRect typed = firstRowInk(viewport->grab().toImage(), editorBackground());
        QVERIFY2(std::abs(shown.left() - typed.left()) <= 1 && std::abs(shown.top() - typed.top()) <= 1 &&
                     std::abs(shown.width() - typed.width()) <= 1 && std::abs(shown.height() - typed.height()) <= 1,
                 qPrintable(QStringLiteral("placeholder at %1,%2 %3x%4, typed text at %5,%6 %7x%8")
                                .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                                .arg(typed.x()).arg(typed.y()).arg(typed.width()).arg(typed.height())));
    }
};

QTEST_MAIN(ChapterColumnTest)
#include "chapter_column_test.moc"
