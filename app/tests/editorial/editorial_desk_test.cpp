// The editor's workspace over a real library: the desk's list, the intake in both
// modes (a slow read overtaken by a fast one applying only the newest), and a pandoc
// Word file taken in, then its second client version compared line by line.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

#include "controls/TourSpotlight.h"
#include "editorial/EditorialComparisonSheet.h"
#include "editorial/EditorialDesk.h"
#include "editorial/EditorialIntake.h"
#include "editorial/EditorialRevisions.h"
#include "library/LibraryModel.h"
#include "support/model_fixture.h"
#include "support/recording_presenter.h"
#include "support/themed_test.h"

namespace {

// Gathers the captions under root, labels first and then buttons, so the order follows widget type
// and not the place on screen. Hidden widgets are included, because findChildren ignores
// visibility. A missing caption therefore means the widget was not built or has other text.
QStringList texts(QWidget* root) {
    QStringList out;
    for (auto* label : root->findChildren<QLabel*>()) out << label->text();
    for (auto* button : root->findChildren<QPushButton*>()) out << button->text();
    return out;
}

// Compares the whole caption, so a count or a symbol in it must match too. Returns nullptr when
// nothing matches. Tests that click the result at once rely on the button being there already, and
// the others poll for it first.
QPushButton* button(QWidget* root, const QString& text) {
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

}  // namespace

// The tests put manuscripts straight into the library or through an intake form, then drive the
// widgets and wait for their signals. The desk and the forms share one fixture library, so a
// manuscript saved by a form can be opened in the desk by its id.
class EditorialDeskTest : public QObject {
    Q_OBJECT

    ModelFixture fixture_;

    // Needs the model that init() opened, so it is called from inside a test and the reference is
    // not kept past cleanup().
    LibraryModel::Library& library() { return *fixture_.model->library(); }
    // Stores a one-chapter manuscript without going through the form and returns its id. An empty
    // client or deadline is what brings up the follow-up buttons in the list, so tests that don't
    // want those pass both.
    std::string takeIn(const std::string& title, const std::string& client = "", const std::string& deadline = "") {
        quenbar::ManuscriptIntake intake;
        intake.title = title;
        intake.clientReference = client;
        intake.deadline = deadline;
        intake.consent = true;
        return library().editorialIntakeCreate(intake, {{"One", "<p>Some words.</p>"}});
    }
    // Polls until the desk's window is exposed. QVERIFY returns from this helper alone, so after a
    // failure here the calling test still runs its next line.
    void waitRebuilt(EditorialDesk& desk) { QVERIFY(QTest::qWaitFor([&] { return QTest::qWaitForWindowExposed(&desk); })); }

private slots:
    // Qt Test runs this before each test function, so no test sees the manuscripts of another. The
    // empty-list check and the exact counts below depend on that.
    void init() {
        fixture_.open();
    }
    void cleanup() {
        fixture_.close();
    }

    // Walks the list through four states: empty, three manuscripts, six manuscripts with a search
    // field, and a search that finds one row whose follow-up is clicked.
    void listShowsRowsFollowUpsAndSearch() {
        EditorialDesk desk(*fixture_.model);
        desk.show();
        QVERIFY(texts(&desk).contains(QStringLiteral("Import a client manuscript to begin a review.")));
        QCOMPARE(desk.section(), QStringLiteral("Read"));
        // The three rows differ in what they lack: both values, the deadline alone, and nothing.
        // One "Add client" and one "Set due date" are expected, so the row lacking both offers
        // just the client step. If it offered the date as well, that count would be 2.
        takeIn("No Client");
        takeIn("Client Only", "Maren");
        takeIn("Both", "Tom", "2030-01-01");
        // QSignalSpy::wait() counts signals that arrive after it is called, so this pattern needs
        // showList() to emit rebuilt later from the event loop. An emission inside showList()
        // itself would leave the wait to time out.
        QSignalSpy rebuilt(&desk, &EditorialDesk::rebuilt);
        desk.showList();
        QVERIFY(rebuilt.wait());
        const QStringList shown = texts(&desk);
        QVERIFY(shown.contains(QStringLiteral("In progress (3)")));
        QCOMPARE(shown.count(QStringLiteral("Add client")), 1);
        QCOMPARE(shown.count(QStringLiteral("Set due date")), 1);
        // Three manuscripts are too few for a search field, and the six reached below are enough.
        // The test does not fix where between them the limit lies.
        QVERIFY(!desk.findChild<QLineEdit*>(QStringLiteral("deskSearch")));
        // These rows have a client and a deadline, so "No Client" stays the one row with an "Add
        // client" button. The search further down relies on that.
        for (int i = 0; i < 3; ++i) takeIn("More " + std::to_string(i), "c", "2030-01-01");
        desk.showList();
        QVERIFY(rebuilt.wait());
        auto* search = desk.findChild<QLineEdit*>(QStringLiteral("deskSearch"));
        QVERIFY(search);
        // A search matching nothing keeps the field and says so.
        QTest::keyClicks(search, "zzz");
        // Polled, because the filtered list need not be ready when the last key has been sent.
        QVERIFY(QTest::qWaitFor([&] { return texts(&desk).contains(QStringLiteral("No manuscripts in this view.")); }));
        QVERIFY(desk.findChild<QLineEdit*>(QStringLiteral("deskSearch")));
        // The follow-up opens the manuscript on its settings.
        desk.showList();
        // The field is looked up again after this rebuild, since the earlier pointer may belong to
        // a widget the rebuild replaced. Clearing it then makes sure the filter is "No Client"
        // alone and not "zzz" with more text behind it.
        QVERIFY(rebuilt.wait());
        search = desk.findChild<QLineEdit*>(QStringLiteral("deskSearch"));
        search->clear();
        QTest::keyClicks(search, "No Client");
        // Of the six manuscripts one lacks a client, so the button that turns up here can belong
        // to no other row.
        QVERIFY(QTest::qWaitFor([&] { return button(&desk, QStringLiteral("Add client")) != nullptr; }));
        button(&desk, QStringLiteral("Add client"))->click();
        // The click is followed by a wait for project() to hold a value, and the section is
        // compared after that.
        QVERIFY(QTest::qWaitFor([&] { return desk.project().has_value(); }));
        QCOMPARE(desk.section(), QStringLiteral("Manuscript settings"));
    }

    // Checks that the counts in the tabs follow the locale's digits and are not plain ASCII
    // numbers put into translated text.
    void tabCountsTakeTheInterfaceDigits() {
        quenbar::bindings::setInterfaceLanguage("ar");
        // The default locale applies to QLocale objects made afterwards, so it is set before the
        // desk is built. Egyptian Arabic writes numbers with Arabic-Indic digits.
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        takeIn("One");
        takeIn("Two");
        takeIn("Three");
        EditorialDesk desk(*fixture_.model);
        desk.show();
        // The captions are copied while Arabic is in force, and the checks work on this copy.
        const QStringList shown = texts(&desk);
        // Language and locale are shared by the whole process. They go back to English before the
        // first check, because a failing check returns at once and would leave the later tests
        // looking for English captions in Arabic.
        quenbar::bindings::setInterfaceLanguage("en");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QStringList tabs;
        for (const QString& text : shown)
            if (text.endsWith(u')')) tabs << text;
        // A closing bracket at the end marks a caption that carries a count, and the desk is
        // expected to have three of these.
        QCOMPARE(tabs.size(), 3);
        // U+0663 is the Arabic-Indic digit three, for the three manuscripts taken in above.
        QVERIFY2(tabs.join(u' ').contains(QStringLiteral("(\u0663)")), qPrintable(tabs.join(u'|')));
        // Looks at the tabs with other counts too, so one that still wrote an ASCII digit would
        // fail even though the first tab is right.
        for (const QString& tab : tabs) QVERIFY2(!tab.contains(QRegularExpression(QStringLiteral("[0-9]"))), qPrintable(tab));
    }

    // Follows the conditions for a new manuscript in turn: a draft that has been read, then
    // consent, which together enable the button, and last a title, which is checked on submit.
    void intakeNewManuscriptNeedsDraftConsentAndTitle() {
        // Without a review header the form is in its new-manuscript mode and has a title field and
        // a consent box. With a header it takes in a further version and has neither, as the Word
        // file test shows.
        EditorialIntake intake(fixture_.model->library(), std::nullopt);
        QVERIFY(!intake.primaryButton()->isEnabled());
        intake.pasteField()->setPlainText(QStringLiteral("Chapter 1\nOne morning.\nChapter 2\nTwo nights.\n"));
        // The spy is in place before the click that starts the read. Its wait() then runs the
        // event loop until the result has been applied.
        QSignalSpy ended(&intake, &EditorialIntake::readEnded);
        button(&intake, QStringLiteral("Review pasted chapters"))->click();
        QVERIFY(ended.wait());
        // The form is never shown here, so isVisible() would be false for each child.
        // isVisibleTo() asks whether the label would show if the form did.
        QVERIFY(intake.countLabel()->isVisibleTo(&intake));
        QVERIFY(!intake.primaryButton()->isEnabled());
        intake.consentBox()->setChecked(true);
        // Blanks leave the button enabled but count as no title on submit. An editor who forgets
        // the title so gets a message and not a dead button.
        intake.titleField()->setText(QStringLiteral("   "));
        QVERIFY(intake.primaryButton()->isEnabled());
        QSignalSpy saved(&intake, &EditorialIntake::saved);
        intake.submit();
        QCOMPARE(intake.messageLabel()->text(), QStringLiteral("A manuscript title is required."));
        intake.titleField()->setText(QStringLiteral("Harbour"));
        intake.submit();
        // The count is 1 after two submits, which also proves that the refused one emitted
        // nothing.
        QCOMPARE(saved.count(), 1);
        // The signal's first argument is the new manuscript's id, and the library must know it.
        QVERIFY(library().editorialProjectCheck(saved.first().first().toString().toStdString()));
    }

    // Two reads overlap, and the one started first is held back until the second has been applied.
    // The older result must then be dropped when it arrives.
    void intakeAppliesOnlyTheNewestRead() {
        EditorialIntake intake(fixture_.model->library(), std::nullopt);
        // Atomic, because the loader reads it on another thread while the test sets it on this
        // one.
        std::atomic<bool> release{false};
        // A copy of the original loader, taken before the member is replaced. The wrapper calls
        // this copy; going through intake.loader again would make it call itself.
        const auto real = intake.loader;
        intake.loader = [&, real](const quenbar::ImportSource& source) {
            // Holds back only the text containing "Slow". This works because reads run off the
            // interface thread. On that thread the loop would block the first readSource() and the
            // second would never start.
            if (std::get<quenbar::ImportSource::text>(source.value).text.find("Slow") != std::string::npos)
                while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return real(source);
        };
        QSignalSpy ended(&intake, &EditorialIntake::readEnded);
        auto chapterList = [&] { return intake.findChild<QScrollArea*>(QStringLiteral("chapterList"))->widget()->property("text").toString(); };
        // The order matters: the slow read goes first so that the fast one is the newest. "Slow
        // one, five words." has four words and "Fast two." has two, so the word count tells which
        // result is on screen.
        intake.readSource(quenbar::ImportSource{quenbar::ImportSource::text{"Slow one, five words.\n"}});
        intake.readSource(quenbar::ImportSource{quenbar::ImportSource::text{"Fast two.\n"}});
        QVERIFY(intake.reading());
        QVERIFY(ended.wait());
        // The form counts as idle once the newest read is in, although the older one is still held
        // in its loader.
        QVERIFY(!intake.reading());
        QVERIFY(chapterList().endsWith(QStringLiteral("2 words")));
        release = true;
        // Runs the event loop for a while so that the released read can finish and deliver its
        // result. Without this pause the checks below would pass before the stale result had a
        // chance to do harm.
        QTest::qWait(300);
        // The older read finished last and changed nothing.
        QCOMPARE(ended.count(), 1);
        QVERIFY(chapterList().endsWith(QStringLiteral("2 words")));
    }

    // The same "Quick tour" button gives different steps on the manuscript list and inside an open
    // manuscript.
    void quickTourShowsTheStepsOfTheFaceOnScreen() {
        const std::string id = takeIn("Tour Draft", "Client", "2030-01-01");
        EditorialDesk desk(*fixture_.model);
        desk.resize(900, 700);
        desk.show();
        waitRebuilt(desk);
        // Reads the steps from the spotlight that is open at the moment of the call. It
        // dereferences spotlight(), so each use comes after a check that one exists.
        const auto anchors = [&] {
            QStringList out;
            for (const auto& step : desk.spotlight()->steps()) out << QString::fromStdString(step.anchor);
            return out;
        };
        QVERIFY(QTest::qWaitFor([&] { return button(&desk, QStringLiteral("Quick tour")) != nullptr; }));
        button(&desk, QStringLiteral("Quick tour"))->click();
        QVERIFY(desk.spotlight());
        // Compared repeatedly until it matches, since the steps may settle after the click.
        QTRY_COMPARE(anchors(), (QStringList{"editor-new-review", "editor-manuscripts"}));
        // Escape ends the first tour. Waiting for the null pointer keeps the next check from being
        // met by the old spotlight.
        QTest::keyClick(desk.spotlight(), Qt::Key_Escape);
        QTRY_VERIFY(!desk.spotlight());

        desk.openManuscript(id);
        // "Customize workspace" is the sign that the manuscript has replaced the list. Clicking
        // "Quick tour" earlier could hit the list's own button and show its steps again.
        QVERIFY(QTest::qWaitFor([&] { return button(&desk, QStringLiteral("Customize workspace")) != nullptr; }));
        button(&desk, QStringLiteral("Quick tour"))->click();
        QVERIFY(desk.spotlight());
        // The reading face shows its own elements; the tools' steps wait for their section.
        QTRY_COMPARE(anchors(), (QStringList{"editor-read", "editor-layout", "editor-handoff"}));
    }

    // Takes one manuscript from file to comparison: read version 1, save it, open it in the desk,
    // add version 2, then open the sheet from the Revisions section. It needs sh, sed and pandoc
    // on the machine.
    void wordFileThenSecondVersionIsCompared() {
        const QString dir = fixture_.theme->dir.path();
        QProcess pandoc;
        pandoc.setWorkingDirectory(dir);
        // The comment-start and comment-end spans become a real Word comment in pandoc's output.
        // The second file is the first with "low" replaced by "thick", so exactly one paragraph
        // differs between the versions.
        pandoc.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                            QStringLiteral("printf '# Harbour\\n\\nThe keeper [Check the count.]{.comment-start id=\\\"0\\\" "
                                                           "author=\\\"Ed\\\"}counted[]{.comment-end id=\\\"0\\\"} ships.\\n\\nFog lay "
                                                           "low.\\n' > v1.md && pandoc v1.md -o v1.docx && sed 's/low/thick/' v1.md > v2.md && "
                                                           "pandoc v2.md -o v2.docx")});
        QVERIFY(pandoc.waitForFinished());
        EditorialDesk desk(*fixture_.model);
        desk.resize(900, 700);
        desk.show();
        EditorialIntake intake(fixture_.model->library(), std::nullopt);
        // Stands in for the file dialog, which a test could not answer. The folder is captured by
        // value.
        intake.chooseFile = [dir] { return std::optional<QString>(dir + QStringLiteral("/v1.docx")); };
        QSignalSpy ended(&intake, &EditorialIntake::readEnded);
        button(&intake, QStringLiteral("Choose manuscript file"))->click();
        QVERIFY(ended.wait(10000));
        // The client's comment stays in the Word file only, and the form says so.
        QVERIFY(intake.wordNoteLabel()->isVisibleTo(&intake));
        // The count of 1 is the comment written by the shell command, and pandoc added no tracked
        // changes.
        QCOMPARE(intake.wordNoteLabel()->text(),
                 QStringLiteral("Original Word document: 1 comments and 0 tracked changes. Keep this file for the "
                                "Word handoff; Quenbar's reading view uses the accepted text."));
        intake.consentBox()->setChecked(true);
        intake.titleField()->setText(QStringLiteral("Harbour"));
        QSignalSpy saved(&intake, &EditorialIntake::saved);
        intake.submit();
        QCOMPARE(saved.count(), 1);
        const std::string id = saved.first().first().toString().toStdString();

        // One spy serves each desk step below. Each step waits for its own rebuild before the next
        // begins, so a signal from an earlier step is not taken for a later one.
        QSignalSpy rebuilt(&desk, &EditorialDesk::rebuilt);
        desk.openManuscript(id);
        QVERIFY(rebuilt.wait());
        desk.setSection(QStringLiteral("Revisions"));
        QVERIFY(rebuilt.wait());
        // The stored header puts this form in version mode. One version exists, so the proposed
        // name is "Version 2".
        EditorialIntake version(fixture_.model->library(), library().editorialReviewHeader(id));
        QCOMPARE(version.versionField()->text(), QStringLiteral("Version 2"));
        QVERIFY(!version.titleField() && !version.consentBox());
        version.chooseFile = [dir] { return std::optional<QString>(dir + QStringLiteral("/v2.docx")); };
        QSignalSpy versionEnded(&version, &EditorialIntake::readEnded);
        button(&version, QStringLiteral("Choose manuscript file"))->click();
        QVERIFY(versionEnded.wait());
        QSignalSpy versionSaved(&version, &EditorialIntake::saved);
        version.submit();
        QCOMPARE(versionSaved.count(), 1);
        // The second version was saved by a separate form, not through the desk. Setting the
        // section again, though it is the current one, makes the desk rebuild and read the new
        // version.
        desk.setSection(QStringLiteral("Revisions"));
        QVERIFY(rebuilt.wait());
        auto* revisions = desk.findChild<EditorialRevisions*>();
        QVERIFY(revisions);
        QVERIFY(texts(revisions).contains(QStringLiteral("· Version 2")));
        // The button's text carries more than the word "changed", so it is found by a part of its
        // caption and not with button(), which needs the whole.
        QPushButton* change = nullptr;
        for (auto* b : revisions->findChildren<QPushButton*>())
            if (b->text().contains(QStringLiteral("changed"))) change = b;
        QVERIFY(change);
        change->click();
        auto* sheet = desk.findChild<EditorialComparisonSheet*>();
        QVERIFY(sheet);
        // A removed line starts with U+2212, the real minus sign, and an added one with a plain
        // plus. One of each is expected: "Fog lay low" goes out and "Fog lay thick" comes in.
        const QStringList lines = sheet->lines();
        QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^\u2212 .*Fog lay low"))).size() == 1);
        QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^\\+ .*Fog lay thick"))).size() == 1);
        sheet->close();
    }
};

// Supplies main() with an application object and runs the private slots. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(EditorialDeskTest)
#include "editorial_desk_test.moc"
