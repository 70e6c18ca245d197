// Spelling on the write screen over a real library: misspelt words are marked in the
// book's manuscript language, and the writer's spelling setting turns the marks off.

#include <QImage>
#include <QTextCursor>
#include <QtTest>

#include <quenbar/bindings.h>

#include "ProseEditor.h"
#include "draft/ChapterEditor.h"
#include "library/LibraryModel.h"
#include "support/themed_test.h"

namespace {

// Whether red shows under the first occurrence of the word, as the spelling mark draws it.
bool marked(quenbar::editor::ProseTextView& view, const QString& word) {
    // A word that is not in the text returns false, just like an unmarked one, so a negative check
    // means something only for a word known to be there.
    const int at = view.toPlainText().indexOf(word);
    if (at < 0) return false;
    // The viewport is grabbed, not the whole view, because cursorRect answers in viewport
    // coordinates and the two have to line up.
    const QImage image = view.viewport()->grab().toImage();
    QTextCursor cursor(view.document());
    cursor.setPosition(at);
    const QRect start = view.cursorRect(cursor);
    cursor.setPosition(at + static_cast<int>(word.size()));
    const QRect end = view.cursorRect(cursor);
    // The area runs from the caret before the first letter to the caret after the last, plus 4
    // pixels below for a mark drawn under the line. Clipping to the image keeps pixelColor from
    // reading outside it.
    const QRect area = QRect(start.topLeft(), QPoint(end.right(), end.bottom() + 4)).intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Pure red (255, 0, 0) passes. Black text fails on red, and a white page (255, 255,
            // 255) fails on green and blue.
            if (pixel.red() > 180 && pixel.green() < 130 && pixel.blue() < 130) return true;
        }
    }
    return false;
}

}  // namespace

class ChapterSpellingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;

    // The database lies in the fixture's folder, so a model must be gone before the fixture is
    // replaced. The tests hold it in a local variable for that reason.
    std::unique_ptr<LibraryModel> makeModel() {
        return std::make_unique<LibraryModel>(fixture_->dir.filePath("library.sqlite").toStdString(), fixture_->prefs,
                                              std::nullopt, nullptr, nullptr);
    }

    // Opens a new book in the language and types the text into its first chapter.
    static std::unique_ptr<ChapterEditor> writeInNewBook(LibraryModel& model, Theme& theme, const std::string& language,
                                                         const QString& text) {
        model.createBook("Book", language);
        auto screen = std::make_unique<ChapterEditor>(model, theme);
        screen->resize(960, 640);
        screen->show();
        auto* view = screen->proseEditor()->textView();
        view->insertText(text);
        return screen;
    }

private slots:
    void init() {
        // Reset first, so the old fixture is destroyed before the new one is built; plain
        // assignment would let both exist for a moment.
        fixture_.reset();
        fixture_ = std::make_unique<ThemeFixture>();
    }

    void aMisspeltWordIsMarkedOnlyWhereTheBooksLanguageHasADictionary_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("marked");
        QTest::newRow("English") << QStringLiteral("en") << true;
        QTest::newRow("Japanese, no dictionary") << QStringLiteral("ja") << false;
    }

    void aMisspeltWordIsMarkedOnlyWhereTheBooksLanguageHasADictionary() {
        QFETCH(QString, language);
        QFETCH(bool, marked);
        auto model = makeModel();
        auto screen = writeInNewBook(*model, fixture_->theme, language.toStdString(), QStringLiteral("The wrod is here."));
        auto* view = screen->proseEditor()->textView();
        QCOMPARE(view->manuscriptLanguage, language);
        // The leading :: reaches the helper function, because QFETCH has declared a local bool of
        // the same name that hides it.
        QCOMPARE(::marked(*view, QStringLiteral("wrod")), marked);
        // A correctly spelt word in the same sentence shows that the red belongs to the
        // misspelling and not to the text at large.
        QVERIFY(!::marked(*view, QStringLiteral("here")));
    }

    void theWritersSpellingSettingTurnsTheMarksOff() {
        auto model = makeModel();
        auto screen = writeInNewBook(*model, fixture_->theme, "en", QStringLiteral("The wrod is here."));
        auto* view = screen->proseEditor()->textView();
        // The mark has to be there first, or its absence further down would prove nothing.
        QVERIFY(::marked(*view, QStringLiteral("wrod")));

        // This writes straight to the library, so the model must be told to read the settings
        // again before the view can follow.
        model->library()->grammarSettingsSave(quenbar::EditorSettings{false, false});
        model->reloadWritingSettings();
        QVERIFY(!view->continuousSpellChecking());
        QVERIFY(!::marked(*view, QStringLiteral("wrod")));

        // Only the first value differs from the save above. The mark returns without the text
        // being typed again.
        model->library()->grammarSettingsSave(quenbar::EditorSettings{true, false});
        model->reloadWritingSettings();
        QVERIFY(::marked(*view, QStringLiteral("wrod")));
    }
};

QTEST_MAIN(ChapterSpellingTest)
#include "chapter_spelling_test.moc"
