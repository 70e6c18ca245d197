// The replace sheet over a real library: the preview follows the find text and the
// case setting, "Replace all in manuscript" asks first and changes nothing on
// "Cancel", and a confirmed replace writes the writer's last typing first, changes
// every chapter in the library file and shows the new text in the open editor.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include "controls/ButtonStyles.h"
#include "search/ChapterMatchRow.h"
#include "search/ManuscriptReplace.h"
#include "search_workspace.h"
#include "support/recording_presenter.h"

namespace {

// Whatever the case, "fog" stands three times in two chapters: once in Arrival and twice in The
// Keeper. Storm has none, so it must get no row in the preview. One of the three has a capital F,
// which gives the case setting something to tell apart. The counts in the tests follow from these
// texts.
const std::vector<std::pair<const char*, const char*>> harbour{
    {"Arrival", "<p>The fog lay thick over the river.</p>"},
    {"The Keeper", "<p>Fog horns called.</p><p>More fog came.</p>"},
    {"Storm", "<p>Clear skies at last.</p>"},
};

}  // namespace

// Each test starts from a new library holding harbour, and questions go to a recording presenter
// that answers without a user. Results are checked in the sheet, in the open editor and, with SQL,
// in the library file itself.
class ManuscriptReplaceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SearchWorkspace> space_;
    // Points to the presenter that AlertPresenter holds from init() on. cleanup() swaps that
    // presenter out and drops it, so the pointer is good just while a test runs.
    RecordingPresenter* alerts_ = nullptr;
    std::unique_ptr<AlertPresenter> previous_;

    // Gives null when the command opens no sheet, which the failing-save test relies on.
    ManuscriptReplace* openSheet() {
        space_->model->performEditorCommand(quenbar::FormatCommand::findReplace);
        return space_->view->replaceSheet();
    }
    // The spy stands before the text is set, so a quick preview is not missed. A failed QVERIFY
    // here marks the test as failed but returns from this helper alone; the calling test goes on.
    static void find(ManuscriptReplace& sheet, const QString& text) {
        QSignalSpy previewed(&sheet, &ManuscriptReplace::previewed);
        sheet.findField()->setText(text);
        QVERIFY(previewed.wait(10000));
    }
    // Counts chapters, not matches: harbour gives "2" for "fog" though the word stands there three
    // times. The stored text is lowered first, so the word is passed in lower case.
    QString countOf(const QString& word) const {
        return runSql(space_->libraryPath(), "SELECT count(*) FROM chapter WHERE lower(content_html) LIKE '%" + word + "%'");
    }

private slots:
    void init() {
        space_ = std::make_unique<SearchWorkspace>();
        space_->writeBook(harbour);
        auto presenter = std::make_unique<RecordingPresenter>();
        // Taken before the move, which leaves the unique pointer empty.
        alerts_ = presenter.get();
        previous_ = AlertPresenter::replace(std::move(presenter));
    }
    void cleanup() {
        // The workspace goes while the recording presenter is still in place, so an alert raised
        // during teardown would not reach the previous one.
        space_.reset();
        AlertPresenter::replace(std::move(previous_));
    }

    void replacingAllAsksFirstAndKeepsWhatWasTypedJustBefore() {
        ManuscriptReplace* sheet = openSheet();
        QVERIFY(sheet && sheet->isVisible());
        // Focus can arrive some event loop turns after the sheet shows, hence the retry.
        QTRY_COMPARE(sheet->focusWidget(), sheet->findField());
        find(*sheet, QStringLiteral("fog"));
        QCOMPARE(sheet->summaryLine()->text(), QStringLiteral("3 matches across 2 chapters"));
        QCOMPARE(sheet->chapterRows().size(), size_t(2));
        QCOMPARE(sheet->chapterRows()[1]->heading()->text(), QStringLiteral("The Keeper · 2 matches"));
        QVERIFY(sheet->replaceButton()->isEnabled());
        sheet->replacementField()->setText(QStringLiteral("mist"));
        // The writer adds a line the library has not seen yet.
        space_->type(QStringLiteral(" The fog thinned."));
        QCOMPARE(space_->model->saveState(), LibraryModel::SaveState::unsaved);

        // The answer is a button index: 0 is "Cancel", 1 is "Replace all", in the order checked
        // below.
        alerts_->next = {0, {}};
        QTest::mouseClick(sheet->replaceButton(), Qt::LeftButton);
        QCOMPARE(alerts_->alerts.size(), size_t(1));
        QCOMPARE(alerts_->alerts[0].title, QStringLiteral("Replace every match in this manuscript?"));
        QCOMPARE(alerts_->alerts[0].message, QString());
        QCOMPARE(alerts_->alerts[0].buttons[0].text, QStringLiteral("Cancel"));
        QCOMPARE(alerts_->alerts[0].buttons[0].role, AlertButton::Role::cancel);
        QCOMPARE(alerts_->alerts[0].buttons[1].text, QStringLiteral("Replace all"));
        // Cancel changes nothing: the library, the editor and the line stay as they were.
        QCOMPARE(countOf("fog"), QStringLiteral("2"));
        QCOMPARE(countOf("mist"), QStringLiteral("0"));
        QCOMPARE(space_->editorText(), QStringLiteral("The fog lay thick over the river. The fog thinned."));
        QCOMPARE(sheet->message(), QString());

        alerts_->next = {1, {}};
        // Kept to tell later whether the chapter was opened again, since its ID stays the same
        // either way.
        const std::string token = *space_->model->openToken();
        QTest::mouseClick(sheet->replaceButton(), Qt::LeftButton);
        // Three matches from harbour and the one just typed. The preview still said 3, so a 4 here
        // proves that the typing was written before the replace ran.
        QCOMPARE(sheet->message(), QStringLiteral("Replaced 4 matches."));
        QCOMPARE(sheet->messageLine()->text(), QStringLiteral("Replaced 4 matches."));
        QCOMPARE(countOf("fog"), QStringLiteral("0"));
        // Still two chapters, because countOf() does not count the two matches in Arrival
        // separately.
        QCOMPARE(countOf("mist"), QStringLiteral("2"));
        QVERIFY(space_->stored(space_->chapters[0]).contains(QStringLiteral("The mist lay thick over the river. The mist thinned.")));
        // The capital of "Fog" is not carried over: the replacement goes in exactly as it was
        // typed.
        QVERIFY(space_->stored(space_->chapters[1]).contains(QStringLiteral("mist horns called.")));
        // The open chapter was opened afresh with its new text.
        QVERIFY(space_->model->openToken() != token);
        QCOMPARE(space_->editorText(), QStringLiteral("The mist lay thick over the river. The mist thinned."));
        QCOMPARE(space_->model->saveState(), LibraryModel::SaveState::saved);
        // The preview runs again for the same text and finds nothing left.
        QTRY_COMPARE(sheet->summaryLine()->text(), QStringLiteral("No matches found"));
        QVERIFY(sheet->chapterRows().empty());
        QVERIFY(!sheet->replaceButton()->isEnabled());
        // The new preview must not wipe the result of the replace.
        QCOMPARE(sheet->message(), QStringLiteral("Replaced 4 matches."));
    }

    void inArabicTheReplacedCountTakesArabicDigits() {
        // Two settings are switched: the core's interface language and Qt's default locale.
        quenbar::bindings::setInterfaceLanguage("ar");
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        ManuscriptReplace* sheet = openSheet();
        find(*sheet, QStringLiteral("fog"));
        sheet->replacementField()->setText(QStringLiteral("mist"));
        alerts_->next = {1, {}};
        QTest::mouseClick(sheet->replaceButton(), Qt::LeftButton);
        // The text is copied and both settings are put back before any check, because a failed
        // QVERIFY leaves the test at once and would hand Arabic on to the tests after it.
        const QString message = sheet->messageLine()->text();
        quenbar::bindings::setInterfaceLanguage("en");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // U+0663 is the Arabic-Indic digit three, for harbour's three matches; nothing was typed
        // in this test.
        QVERIFY2(message.contains(QStringLiteral("\u0663")), qPrintable(message));
        QVERIFY2(!message.contains(QRegularExpression(QStringLiteral("[0-9]"))), qPrintable(message));
    }

    void thePreviewFollowsTheFindTextAndCaseOnly() {
        ManuscriptReplace* sheet = openSheet();
        QVERIFY(!sheet->previewCurrent());
        QVERIFY(!sheet->replaceButton()->isEnabled());
        QVERIFY(!sheet->summaryLine()->isVisible());

        // A capital in the find text does not by itself make the search case-sensitive: "Fog"
        // still finds "fog".
        find(*sheet, QStringLiteral("Fog"));
        QCOMPARE(sheet->summaryLine()->text(), QStringLiteral("3 matches across 2 chapters"));
        // A new setting drops the old preview at once; the button waits for the new one.
        QSignalSpy previewed(sheet, &ManuscriptReplace::previewed);
        sheet->matchCaseBox()->setChecked(true);
        QVERIFY(!sheet->previewCurrent());
        QVERIFY(!sheet->replaceButton()->isEnabled());
        QVERIFY(previewed.wait(10000));
        // With case on, "Fog horns called." is the one match left, and both nouns of the line turn
        // singular.
        QCOMPARE(sheet->summaryLine()->text(), QStringLiteral("1 match across 1 chapter"));
        QCOMPARE(sheet->chapterRows().size(), size_t(1));
        // The replacement is not part of the preview: it stays as it is.
        sheet->replacementField()->setText(QStringLiteral("Mist"));
        QVERIFY(sheet->previewCurrent());
        QVERIFY(sheet->replaceButton()->isEnabled());

        find(*sheet, QStringLiteral("zebra"));
        QCOMPARE(sheet->summaryLine()->text(), QStringLiteral("No matches found"));
        // The preview is current here, yet the button stays off because there is nothing to
        // replace.
        QVERIFY(!sheet->replaceButton()->isEnabled());
        sheet->findField()->clear();
        // No wait here: an emptied field must drop the preview at once.
        QVERIFY(!sheet->previewCurrent());
        QVERIFY(!sheet->replaceButton()->isEnabled());
    }

    void aChapterRowOpensItsFirstMatch() {
        ManuscriptReplace* sheet = openSheet();
        find(*sheet, QStringLiteral("fog"));
        // Rows follow the matching chapters, so row 1 is The Keeper, while the editor still has
        // Arrival open.
        QTest::mouseClick(sheet->chapterRows()[1], Qt::LeftButton);
        QVERIFY(!space_->model->showBookReplace());
        QCOMPARE(space_->model->openChapterID(), std::optional(space_->chapters[1]));
        QTRY_COMPARE(space_->textView()->textCursor().selectedText(), QStringLiteral("Fog"));
        // Position 0 is the "Fog" that opens the chapter, not the "fog" of its second paragraph.
        QCOMPARE(space_->textView()->textCursor().selectionStart(), 0);
    }

    void aReplaceThatCannotBeDoneChangesNothing() {
        // The typing cannot be written: the sheet does not open, and a replace from an open one does nothing.
        *space_->failing = true;
        space_->type(QStringLiteral(" The fog thinned."));
        QVERIFY(!openSheet());
        QVERIFY(!space_->model->showBookReplace());
        // Set directly, because the command refuses to open the sheet while the typing cannot be
        // written.
        space_->model->setShowBookReplace(true);
        ManuscriptReplace* sheet = space_->view->replaceSheet();
        QVERIFY(sheet);
        find(*sheet, QStringLiteral("fog"));
        alerts_->next = {1, {}};
        QTest::mouseClick(sheet->replaceButton(), Qt::LeftButton);
        // The replace was confirmed, so it is the failed save that stops it, not the answer.
        QCOMPARE(countOf("fog"), QStringLiteral("2"));
        QCOMPARE(sheet->message(), QString());
        QVERIFY(space_->editorText().endsWith(QStringLiteral("The fog thinned.")));

        // The core refuses halfway: its message shows, and no chapter or version is changed.
        *space_->failing = false;
        // The typing has to be stored first, or the next replace could stop at the save and never
        // reach the trigger. It adds a match to Arrival, which was counted already, so the chapter
        // count stays at 2.
        QVERIFY(space_->model->flushPendingSave());
        const QString versions = runSql(space_->libraryPath(), "SELECT count(*) FROM chapter_version");
        // Updates to the text of The Keeper now abort, while Arrival can still be written.
        QCOMPARE(runSql(space_->libraryPath(), "CREATE TRIGGER refuse_keeper BEFORE UPDATE OF content_html ON chapter "
                                               "WHEN NEW.title = 'The Keeper' BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                 QString());
        QTest::mouseClick(sheet->replaceButton(), Qt::LeftButton);
        QVERIFY(!sheet->message().isEmpty());
        QVERIFY(!sheet->message().startsWith(QStringLiteral("Replaced")));
        // Had Arrival kept its replacement when The Keeper was refused, this would be "1".
        QCOMPARE(countOf("fog"), QStringLiteral("2"));
        QCOMPARE(runSql(space_->libraryPath(), "SELECT count(*) FROM chapter_version"), versions);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ManuscriptReplaceTest)
#include "manuscript_replace_test.moc"
