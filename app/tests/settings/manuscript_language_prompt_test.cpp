// The manuscript-language prompt in the chapter editor: asked for only once the text is
// saved and the delay has passed, dropped by more typing, applied with its message, and
// cleared when another book is chosen.
#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTextCursor>
#include <QtTest>

#include "ProseEditor.h"
#include "ProseTextView.h"
#include "draft/ChapterEditor.h"
#include "library/LibraryModel.h"
#include "settings/ManuscriptLanguagePrompt.h"
#include "support/sql_shell.h"
#include "support/themed_test.h"

using SaveState = LibraryModel::SaveState;

class ManuscriptLanguagePromptTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;

    static void typeAtEnd(ChapterEditor& screen, const QString& text) {
        auto* view = screen.proseEditor()->textView();
        QTextCursor cursor = view->textCursor();
        cursor.movePosition(QTextCursor::End);
        view->setTextCursor(cursor);
        view->insertText(text);
    }

private slots:
    void init() { fixture_ = std::make_unique<ThemeFixture>(); }
    void cleanup() { fixture_.reset(); }

    void askedOnlyAfterASaveAndNeverWhileTyping() {
        const QString path = fixture_->dir.filePath("library.sqlite");
        LibraryModel model(path.toStdString(), fixture_->prefs, std::nullopt, nullptr, nullptr);
        model.createBook("Book", "en");
        ChapterEditor screen(model, fixture_->theme);
        screen.resize(960, 640);
        screen.show();
        QPointer<ManuscriptLanguagePrompt> prompt = screen.findChild<ManuscriptLanguagePrompt*>();
        QVERIFY(prompt);
        QCOMPARE(ManuscriptLanguagePrompt::delayMs, 350);
        QTRY_VERIFY(!prompt->waiting());
        QVERIFY(!prompt->suggestion());

        // Each keystroke leaves the text unsaved: no request waits while typing.
        for (const QString& part : {QStringLiteral("Туман лежал "), QStringLiteral("над рекой, "),
                                    QStringLiteral("густой и белый.")}) {
            typeAtEnd(screen, part);
            QCOMPARE(model.saveState(), SaveState::unsaved);
            QVERIFY(!prompt->waiting());
            QVERIFY(!prompt->suggestion());
        }
        QVERIFY(QTest::qWaitFor([&] { return model.saveState() == SaveState::saved; }, 5000));
        // Saved: the request waits out its delay first.
        QVERIFY(prompt->waiting());
        QVERIFY(!prompt->suggestion());
        QTRY_VERIFY(prompt->suggestion());
        QCOMPARE(prompt->suggestion()->language, std::string("ru"));
        auto* panel = prompt->findChild<QWidget*>("manuscript-language-prompt");
        QVERIFY(panel && panel->isVisible());
        QStringList texts;
        for (auto* label : panel->findChildren<QLabel*>()) texts << label->text();
        for (auto* button : panel->findChildren<QAbstractButton*>()) texts << button->text();
        QCOMPARE(texts, (QStringList{"Your recent writing appears to be Russian",
                                     "Use this language for manuscript tools.", "Use Russian", "Not now"}));

        // Typing again before the next delay ends drops that request.
        typeAtEnd(screen, QStringLiteral(" Ещё."));
        QVERIFY(!prompt->waiting());
        QVERIFY(QTest::qWaitFor([&] { return model.saveState() == SaveState::saved; }, 5000));
        QVERIFY(prompt->waiting());
        QTRY_VERIFY(!prompt->waiting());

        prompt->findChild<QAbstractButton*>("language-apply")->click();
        QVERIFY(!prompt->suggestion());
        QCOMPARE(prompt->message(), QString("Manuscript language set to Russian."));
        QCOMPARE(runSql(path, "SELECT manuscript_language FROM project"), QString("ru"));

        // Another book clears the prompt at once.
        model.createBook("Second", "en");
        QVERIFY(prompt);
        QVERIFY(prompt->message().isEmpty());
        QVERIFY(!prompt->suggestion());
    }
};

QTEST_MAIN(ManuscriptLanguagePromptTest)
#include "manuscript_language_prompt_test.moc"
