// Spelling while typing: the checker's words, dictionaries by manuscript language,
// and the marks as the editor draws them, in both themes, as the setting turns them
// on and off and as the writer types.
#include <QImage>
#include <QTest>
#include <QTextCursor>

#include "ProseEditor.h"
#include "SpellChecker.h"

using namespace quenbar;
using namespace quenbar::editor;

using Words = std::vector<SpellChecker::Word>;
Q_DECLARE_METATYPE(Words)

namespace {

Document chapter(const std::string& text) {
    return Document{{DocBlock{BlockType{BlockType::paragraph{}}, {}, {TextRun{text, {}}}}}};
}

ProseTheme darkTheme() {
    ProseTheme theme = defaultProseTheme();
    theme.name = QStringLiteral("dark");
    theme.ink = QColor(232, 228, 223);
    theme.muted = QColor(154, 148, 141);
    theme.background = QColor(24, 22, 20);
    return theme;
}

struct Host {
    ProseEditor editor;
    ProseEditorInputs inputs;
    Host(const std::string& text, const QString& language, ProseTheme theme = defaultProseTheme()) {
        inputs.id = QStringLiteral("chapter");
        inputs.document = chapter(text);
        inputs.manuscriptLanguage = language;
        inputs.theme = std::move(theme);
        inputs.onEdit = [](const ProseEdit&) {};
        editor.resize(720, 400);
        editor.apply(inputs);
        editor.show();
    }
    ProseTextView* view() const { return editor.textView(); }

    // Whether the mark's colour shows under the text between the two offsets.
    bool marked(int from, int to) const {
        const QImage image = view()->viewport()->grab().toImage();
        QTextCursor cursor(view()->document());
        cursor.setPosition(from);
        const QRect start = view()->cursorRect(cursor);
        cursor.setPosition(to);
        const QRect end = view()->cursorRect(cursor);
        const QRect area = QRect(start.topLeft(), QPoint(end.right(), end.bottom() + 4)).intersected(image.rect());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.red() > 180 && pixel.green() < 130 && pixel.blue() < 130) return true;
            }
        }
        return false;
    }
    bool marked(const QString& word) const {
        const int at = view()->toPlainText().indexOf(word);
        return at >= 0 && marked(at, at + static_cast<int>(word.size()));
    }
};

}  // namespace

class SpellingTest : public QObject {
    Q_OBJECT

private slots:
    void theCheckerFindsMisspeltWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Words>("words");
        QTest::newRow("one word") << QStringLiteral("The wrod is here.") << Words{{4, 4}};
        QTest::newRow("each time it occurs") << QStringLiteral("Teh cat, teh dog.") << Words{{0, 3}, {9, 3}};
        QTest::newRow("curly apostrophe") << QStringLiteral("Don’t they’re") << Words{};
        QTest::newRow("digits") << QStringLiteral("On the 2nd of May, 1881, at 3pm.") << Words{};
        QTest::newRow("after a line break") << QStringLiteral("first\u2028secnd") << Words{{6, 5}};
        QTest::newRow("beside a rule's object") << QStringLiteral("\ufffcwrod") << Words{{1, 4}};
        QTest::newRow("empty") << QString() << Words{};
    }

    void theCheckerFindsMisspeltWords() {
        QFETCH(QString, text);
        QFETCH(Words, words);
        auto checker = SpellChecker::forLanguage(QStringLiteral("en"));
        QVERIFY(checker);
        QCOMPARE(checker->misspellings(text), words);
        // Asked again, the remembered answers agree.
        QCOMPARE(checker->misspellings(text), words);
    }

    void aDictionaryServesAManuscriptLanguageOnlyWhenInstalled_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("served");
        QTest::newRow("English") << QStringLiteral("en") << true;
        QTest::newRow("Brazilian Portuguese") << QStringLiteral("pt-BR") << true;
        QTest::newRow("German") << QStringLiteral("de") << true;
        // Debian packages no Hunspell dictionary for these.
        QTest::newRow("Japanese") << QStringLiteral("ja") << false;
        QTest::newRow("Tamil") << QStringLiteral("ta") << false;
        QTest::newRow("undecided") << QStringLiteral("und") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("not a tag") << QStringLiteral("en/../../x") << false;
    }

    void aDictionaryServesAManuscriptLanguageOnlyWhenInstalled() {
        QFETCH(QString, language);
        QFETCH(bool, served);
        QCOMPARE(SpellChecker::forLanguage(language) != nullptr, served);
    }

    void aMisspeltWordIsMarkedInTheManuscriptLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("marked");
        QTest::newRow("English, light") << QStringLiteral("en") << false << true;
        QTest::newRow("English, dark") << QStringLiteral("en") << true << true;
        QTest::newRow("no dictionary") << QStringLiteral("ja") << false << false;
        QTest::newRow("undecided") << QStringLiteral("und") << false << false;
    }

    void aMisspeltWordIsMarkedInTheManuscriptLanguage() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(bool, marked);
        Host host("The wrod is here.", language, dark ? darkTheme() : defaultProseTheme());
        QCOMPARE(host.marked(QStringLiteral("wrod")), marked);
        QVERIFY(!host.marked(QStringLiteral("here")));
    }

    void marksFollowALanguageChangeOfTheBook() {
        Host host("The wrod is here.", QStringLiteral("ja"));
        QVERIFY(!host.marked(QStringLiteral("wrod")));
        host.inputs.manuscriptLanguage = QStringLiteral("en");
        host.editor.apply(host.inputs);
        QVERIFY(host.marked(QStringLiteral("wrod")));
    }

    void theSpellingSettingTurnsTheMarksOffAndOn() {
        Host host("The wrod is here.", QStringLiteral("en"));
        QVERIFY(host.view()->continuousSpellChecking());
        QVERIFY(host.marked(QStringLiteral("wrod")));

        host.inputs.editorSettings = EditorSettings{false, true};
        host.editor.apply(host.inputs);
        QVERIFY(!host.view()->continuousSpellChecking());
        QVERIFY(!host.marked(QStringLiteral("wrod")));

        // Settings not known leave the checking as it is.
        host.inputs.editorSettings.reset();
        host.editor.apply(host.inputs);
        QVERIFY(!host.marked(QStringLiteral("wrod")));

        host.inputs.editorSettings = EditorSettings{true, false};
        host.editor.apply(host.inputs);
        QVERIFY(host.marked(QStringLiteral("wrod")));
    }

    void aWordIsMarkedAsItIsTypedAndClearedWhenMended() {
        Host host("The cat sat.", QStringLiteral("en"));
        QVERIFY(!host.marked(0, 12));
        QTextCursor cursor = host.view()->textCursor();
        cursor.setPosition(11);
        host.view()->setTextCursor(cursor);
        host.view()->insertText(QStringLiteral(" quitely"));
        QVERIFY(host.marked(QStringLiteral("quitely")));

        cursor.setPosition(15);
        host.view()->setTextCursor(cursor);
        host.view()->insertText(QStringLiteral("e"));
        cursor.setPosition(17);
        cursor.setPosition(18, QTextCursor::KeepAnchor);
        host.view()->setTextCursor(cursor);
        host.view()->deleteBackward();
        QCOMPARE(host.view()->toPlainText(), QStringLiteral("The cat sat quietly."));
        QVERIFY(!host.marked(0, 20));
    }

    void marksLeaveTheTextItsFormatsAndItsHistoryAlone() {
        Host host("The wrod is here.", QStringLiteral("en"));
        QTextCursor cursor = host.view()->textCursor();
        cursor.setPosition(0);
        host.view()->setTextCursor(cursor);
        host.view()->insertText(QStringLiteral("So "));
        QTextDocument* document = host.view()->document();
        const Document before = AttributedDocument::document(*document);
        const int steps = document->availableUndoSteps();
        const bool modified = document->isModified();
        QVERIFY(host.marked(QStringLiteral("wrod")));
        QCOMPARE(AttributedDocument::document(*document), before);
        QCOMPARE(document->availableUndoSteps(), steps);
        QCOMPARE(document->isModified(), modified);
        QCOMPARE(host.view()->undoActionName(), QStringLiteral("Typing"));
    }
};

QTEST_MAIN(SpellingTest)
#include "spelling_test.moc"
