// One review from start to end in the real main window on a virtual display, driven
// by mouse and keyboard: a pasted client manuscript taken in, a passage commented on,
// the quick checks run, a finding decided in the queue and approved in its sheet, and
// the PDF report written, whose text (read by pdftotext) holds the approved finding.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "library/AccountWorkspace.h"
#include "editorial/EditorialDecisionSheet.h"
#include "editorial/EditorialDesk.h"
#include "editorial/EditorialHandoff.h"
#include "editorial/EditorialIntake.h"
#include "editorial/EditorialQueue.h"
#include "editorial/EditorialReadingPane.h"
#include "editorial_service/EditorialRunner.h"
#include "editorial/EditorialText.h"
#include "editorial/PassageCommentSheet.h"
#include "library/LibraryModel.h"
#include "theme/SystemColorScheme.h"
#include "shell/MainWindow.h"
#include "support/recording_presenter.h"
#include "support/sql_shell.h"
#include "theme/Theme.h"

namespace {

// Two headings, each followed by one paragraph, so the intake must store two chapters. "keeper"
// occurs once, so a plain search finds the word to double-click, and the doubled "the" gives the
// mechanical check something to report. Changing the text means checking those three uses.
const char* const manuscript =
    "Chapter 1\n"
    "The keeper climbed to the the lamp at dusk.  Gulls wheeled over the cold grey rocks below.\n"
    "Chapter 2\n"
    "By morning the fog had lifted and the boats came home.\n";

// The whole label has to match, so a button with a longer text is passed over. A null result is
// normal while a page is still being built; callers poll for it with QTRY_VERIFY.
QPushButton* button(QWidget* root, const QString& text) {
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

// Scrolls the desk's page so the widget is on screen, as the editor would before a click.
void bringIntoView(QWidget* widget) {
    // The climb goes on to the top window, so with one scroll area inside another both are
    // scrolled, the inner one first.
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) area->ensureWidgetVisible(widget);
}

// QVERIFY returns from the function it is written in, which is why the helpers that use it return
// void.
void click(QWidget* widget) {
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    bringIntoView(widget);
    // The point is in the widget's own coordinates: a widget of 100 by 30 is pressed at (49, 14).
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// A tick lands on the box itself, wherever the layout stretched the widget.
void tickBox(QCheckBox* box) {
    QVERIFY(box);
    QVERIFY(box->isVisible());
    bringIntoView(box);
    QStyleOptionButton option;
    // The style works out the indicator's place from the option, so the box's size, state and
    // layout direction have to be copied in first.
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

// Opens the picker's list and takes the row, as the editor would.
void choose(QWidget* root, const char* name, const QString& text) {
    // A rebuild the last step asked for lands first; under load it may still be
    // replacing the picker, so the one on screen is taken.
    QTest::qWait(100);
    // Runs again on each poll, so a picker replaced between two polls is still found.
    const auto shown = [&]() -> QComboBox* {
        for (auto* found : root->findChildren<QComboBox*>(QString::fromLatin1(name)))
            if (found->isVisible()) return found;
        return nullptr;
    };
    QTRY_VERIFY(shown());
    // Becomes null if the picker is deleted, which the last check of this helper relies on.
    const QPointer<QComboBox> box = shown();
    QVERIFY(box);
    const int row = box->findText(text);
    // findText gives -1 for a text that is not in the list; the wanted text is then printed with
    // the failure.
    QVERIFY2(row >= 0, qPrintable(text));
    click(box);
    QAbstractItemView* list = box->view();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    // The open list is walked with the arrow keys and the row taken with Return.
    const int from = box->currentIndex();
    // At most one of the two loops runs. From row 0 to row 2 it presses Down twice, from row 3 to
    // row 1 Up twice, and with the row already current neither runs and Return takes it as it is.
    for (int i = from; i < row; ++i) QTest::keyClick(list, Qt::Key_Down);
    for (int i = from; i > row; --i) QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    // Taking a row can rebuild the page and delete the picker itself, so a null pointer counts as
    // success too.
    QTRY_VERIFY(!box || box->currentText() == text);
}

}  // namespace

// The single test is a chain in which each step needs what the step before it stored: the project
// id leads to the findings, one finding's id to the queue and the sheet, and its title to the
// report. Steps are checked twice where possible, on the widgets and in the library file, which is
// queried directly while the window is open.
class EditorialReviewDisplayTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // The theme and the library are built from this object by reference, so it is made before
    // them, and cleanup leaves it alive while they are released.
    std::unique_ptr<QSettings> preferences_;
    std::unique_ptr<SystemColorScheme> system_;
    std::unique_ptr<Theme> theme_;
    std::unique_ptr<AccountWorkspace> account_;
    // Handed to the window in place of a presenter that would open dialogs; the test ends by
    // requiring that it collected no alert.
    RecordingPresenter presenter_;

    LibraryModel& model() { return account_->activeLibrary(); }
    // Queries the library file rather than the model, so a result shows what was really stored.
    // The statement is put together as text, which suits the plain ids used here.
    QString sql(const QString& statement) { return runSql(dir_->filePath("library.sqlite"), statement); }

private slots:
    void init() {
        // The test needs real exposed windows and popups. On another platform, such as offscreen,
        // init fails here and Qt Test does not run the test function.
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under a virtual display");
        dir_ = std::make_unique<QTemporaryDir>();
        preferences_ = std::make_unique<QSettings>(dir_->filePath("preferences.ini"), QSettings::IniFormat);
        system_ = std::make_unique<SystemColorScheme>();
        theme_ = std::make_unique<Theme>(*preferences_, *system_);
        account_ = std::make_unique<AccountWorkspace>(std::make_unique<LibraryModel>(
            dir_->filePath("library.sqlite").toStdString(), *preferences_, std::nullopt, nullptr, nullptr));
        model().setNeedsFirstRun(false);
    }

    // The window is local to the test function and so already destroyed here, which lets the
    // account and the theme it was built on go.
    void cleanup() {
        account_.reset();
        theme_.reset();
    }

    // Work that ends later is waited for by polling or by a signal spy, and widgets are looked up
    // again after a step that may rebuild the desk. pdftotext has to be installed for the last
    // part.
    void aReviewFromIntakeToThePdfReport() {
        MainWindow window(*account_, *theme_, presenter_);
        model().setWorkspace(LibraryModel::Workspace::editor);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(qobject_cast<EditorialDesk*>(window.content()->mainContent()));
        auto* desk = qobject_cast<EditorialDesk*>(window.content()->mainContent());

        // Take in: paste, review the chapters, title, consent, save.
        QTRY_VERIFY(button(desk, QStringLiteral("New manuscript")));
        click(button(desk, QStringLiteral("New manuscript")));
        QTRY_VERIFY(desk->findChild<EditorialIntake*>());
        auto* intake = desk->findChild<EditorialIntake*>();
        QVERIFY(QTest::qWaitForWindowExposed(intake));
        // Connected before the click that starts the reading. wait() answers to a signal that
        // arrives after it is called, not to one already counted.
        QSignalSpy read(intake, &EditorialIntake::readEnded);
        intake->pasteField()->setFocus();
        // The final newline would give a fifth, empty piece, which SkipEmptyParts drops. Four
        // lines are typed, each closed with Return.
        for (const QString& line : QString::fromLatin1(manuscript).split(u'\n', Qt::SkipEmptyParts)) {
            QTest::keyClicks(intake->pasteField(), line);
            QTest::keyClick(intake->pasteField(), Qt::Key_Return);
        }
        click(button(intake, QStringLiteral("Review pasted chapters")));
        QVERIFY(read.wait(20000));
        QTest::keyClicks(intake->titleField(), QStringLiteral("Harbour Lights"));
        tickBox(intake->consentBox());
        QVERIFY(intake->consentBox()->isChecked());
        QVERIFY(intake->primaryButton()->isEnabled());
        click(intake->primaryButton());
        // The desk has no project until the save has gone through. The id read next is used in the
        // queries on chapters and on the comment.
        QTRY_VERIFY_WITH_TIMEOUT(desk->project().has_value(), 20000);
        const QString project = QString::fromStdString(*desk->project());
        QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM chapter WHERE project_id='%1'").arg(project)), QStringLiteral("2"));

        // Comment: a double click picks the word "keeper" in the first chapter.
        QTRY_VERIFY(desk->findChild<EditorialReadingPane*>() &&
                    desk->findChild<EditorialReadingPane*>()->text()->toPlainText().contains(QStringLiteral("keeper")));
        // The desk reads the new manuscript once more as it lands on it.
        QTest::qWait(300);
        auto* pane = desk->findChild<EditorialReadingPane*>();
        EditorialText* text = pane->text();
        bringIntoView(text);
        QTextCursor at(text->document());
        // Two characters on is inside the word, between the two letters "e", so the double click
        // does not land on its edge, where a space could be hit.
        at.setPosition(int(text->toPlainText().indexOf(QStringLiteral("keeper"))) + 2);
        // cursorRect is given in viewport coordinates, so the viewport is the widget that gets the
        // click.
        QTest::mouseDClick(text->viewport(), Qt::LeftButton, {}, text->cursorRect(at).center());
        QTRY_COMPARE(text->textCursor().selectedText(), QStringLiteral("keeper"));
        QTRY_VERIFY(pane->commentButton()->isEnabled());
        click(pane->commentButton());
        QTRY_VERIFY(desk->findChild<PassageCommentSheet*>());
        auto* comment = desk->findChild<PassageCommentSheet*>();
        QVERIFY(QTest::qWaitForWindowExposed(comment));
        QTest::keyClicks(comment->findChild<QLineEdit*>(), QStringLiteral("Which keeper?"));
        click(comment->saveButton());
        // The typed comment becomes the title of a finding. The count must be exactly 1, so a
        // comment stored twice fails as well.
        QTRY_COMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM editorial_finding WHERE project_id='%1' AND title LIKE "
                                        "'%Which keeper?%'")
                             .arg(project)),
                     QStringLiteral("1"));

        // The quick checks, from the tools and workflows section.
        choose(desk, "quenbar-tour-editor-handoff", QStringLiteral("Tools and workflows"));
        QTRY_VERIFY(button(desk, QStringLiteral("Quick checks · free")));
        click(button(desk, QStringLiteral("Quick checks · free")));
        EditorialRunner& runner = model().editorialRunner();
        QTRY_VERIFY_WITH_TIMEOUT(!runner.running(), 30000);
        const QStringList lines = runner.checkMessage().split(u'\n');
        QCOMPARE(lines.first(), QStringLiteral("Mechanical cleanup · free · complete"));
        // A last line of "2 findings" passes and "0 findings" does not, since the queue steps
        // below need a finding to work on.
        QVERIFY2(lines.last().endsWith(QStringLiteral(" findings")) && lines.last() != QStringLiteral("0 findings"),
                 qPrintable(runner.checkMessage()));
        QTRY_VERIFY(desk->findChild<QLabel*>(QStringLiteral("checkMessage")) &&
                    desk->findChild<QLabel*>(QStringLiteral("checkMessage"))->text() == runner.checkMessage());

        // The queue: the doubled word ticked and confirmed in a batch, then approved in its sheet.
        QTRY_VERIFY(button(desk, QStringLiteral("Review findings")));
        click(button(desk, QStringLiteral("Review findings")));
        QTRY_VERIFY(desk->findChild<EditorialQueue*>() && desk->findChild<EditorialQueue*>()->isVisible());
        // Lets a pending rebuild finish before a pointer to the queue is kept.
        QTest::qWait(300);
        auto* queue = desk->findChild<EditorialQueue*>();
        QCheckBox* tick = nullptr;
        // Takes the first visible row that is not the comment made above, which is a finding in
        // the same queue.
        for (auto* row : queue->findChildren<QCheckBox*>())
            if (!tick && row->isVisible() && !row->accessibleName().contains(QStringLiteral("Which keeper?"))) tick = row;
        QVERIFY(tick);
        // The first five characters of the object name are a prefix and the rest is the finding's
        // id. "open:" below is also five long, in front of the same id.
        const std::string finding = tick->objectName().mid(5).toStdString();
        // Read from the library now because the PDF's text is searched for it at the end.
        const QString title = sql(QStringLiteral("SELECT title FROM editorial_finding WHERE id='%1'").arg(QString::fromStdString(finding)));
        QVERIFY(!title.isEmpty());
        tickBox(tick);
        // The batch applies to the ticked rows, so exactly this one id must be chosen before Apply
        // is pressed.
        QCOMPARE(queue->chosen(), std::vector<std::string>{finding});
        choose(queue, "queueDecision", QStringLiteral("Confirmed"));
        // Applying replaces the queue. This pointer turns null once the old one is deleted, which
        // is how the wait below tells the new queue from the old.
        QPointer<EditorialQueue> before = queue;
        click(queue->findChild<QPushButton*>(QStringLiteral("queueApply")));
        const QString where = QStringLiteral("FROM editorial_finding WHERE id='%1'").arg(QString::fromStdString(finding));
        // Compared without polling, so the decision has to be stored by the time the click
        // returns.
        QCOMPARE(sql(QStringLiteral("SELECT status ") + where), QStringLiteral("confirmed"));

        QTRY_VERIFY(!before && desk->findChild<EditorialQueue*>());
        queue = desk->findChild<EditorialQueue*>();
        QTRY_VERIFY(queue->findChild<QPushButton*>(QString::fromStdString("open:" + finding)) &&
                    queue->findChild<QPushButton*>(QString::fromStdString("open:" + finding))->isVisible());
        click(queue->findChild<QPushButton*>(QString::fromStdString("open:" + finding)));
        QTRY_VERIFY(desk->findChild<EditorialDecisionSheet*>());
        auto* sheet = desk->findChild<EditorialDecisionSheet*>();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QCheckBox* approve = nullptr;
        for (auto* box : sheet->findChildren<QCheckBox*>())
            if (box->text() == QStringLiteral("Approve for client handoff")) approve = box;
        tickBox(approve);
        QVERIFY(approve->isChecked());
        click(button(sheet, QStringLiteral("Save review")));
        QTRY_VERIFY(!desk->findChild<EditorialDecisionSheet*>());
        // Approval is kept apart from the status: the finding stays "confirmed" and its approved
        // column becomes 1.
        QCOMPARE(sql(QStringLiteral("SELECT status || '|' || approved ") + where), QStringLiteral("confirmed|1"));

        // The client report as PDF; the save panel answers with a file in the test's folder.
        choose(desk, "quenbar-tour-editor-handoff", QStringLiteral("Client handoff"));
        QTRY_VERIFY(desk->findChild<EditorialHandoff*>() &&
                    desk->findChild<EditorialHandoff*>()->exportButton(quenbar::ReportFormat::pdf)->isVisible());
        auto* handoff = desk->findChild<EditorialHandoff*>();
        const QString report = dir_->filePath(QStringLiteral("editorial-report.pdf"));
        // Takes the place of the save panel and accepts the proposed name. The report is looked
        // for under a fixed name, so the handoff has to propose exactly "editorial-report.pdf".
        handoff->chooseSaveLocation = [&](const QString& proposed) {
            return std::optional<QString>(dir_->filePath(proposed));
        };
        QSignalSpy written(handoff, &EditorialHandoff::workEnded);
        click(handoff->exportButton(quenbar::ReportFormat::pdf));
        QVERIFY(written.wait(30000));
        // An empty message means the export reported nothing to the editor.
        QCOMPARE(handoff->messageLabel()->text(), QString());
        QVERIFY(QFile::exists(report));

        QProcess pdftotext;
        // The final "-" sends the text to standard output, where it is read back without a second
        // file.
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), report, QStringLiteral("-")});
        // Also false when the program could not be started, so a missing pdftotext fails here.
        QVERIFY(pdftotext.waitForFinished(30000));
        QCOMPARE(pdftotext.exitCode(), 0);
        // Runs of spaces and line breaks become single spaces, so a title wrapped over two lines
        // of the page still matches. The title is folded the same way.
        const QString shown = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
        QVERIFY2(shown.contains(title.simplified()), qPrintable(shown));
        QVERIFY(presenter_.alerts.empty());
    }
};

QTEST_MAIN(EditorialReviewDisplayTest)
#include "editorial_review_display_test.moc"
