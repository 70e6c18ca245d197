// The client hand-off over a real library: exports stay off until something is
// approved, the report and the annotated Word copy are written on a worker, the
// copy only after a dry run the editor ticks, and the sent mark moves the review on.

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "editorial/EditorialHandoff.h"
#include "library/LibraryModel.h"
#include "support/themed_test.h"

// These tests need no desk or model: each opens a library file in the theme fixture's temporary
// folder, stores one manuscript and puts a panel on it. File dialogs are replaced by functions
// that return paths in the same folder.
class EditorialHandoffTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> theme_;
    // A shared pointer, because the panel takes the library in that form and the test goes on
    // using it alongside.
    std::shared_ptr<quenbar::bindings::BookLibrary> library_;
    std::string book_;

    // Reads from the library on each call, so it reflects changes made since a panel was built
    // with an earlier header.
    quenbar::ReviewHeader header() { return library_->editorialReviewHeader(book_); }
    QString path(const QString& name) const { return theme_->dir.filePath(name); }
    // Brings the review to the least that turns the exports on: one finding, confirmed and
    // approved. A panel must be built after this call to be given the new header.
    void approveOneFinding() {
        const auto h = header();
        // "counted ships" is a phrase from the stored chapter, and the annotated copy later finds
        // its place in the Word file.
        const auto finding = library_->editorialFindingCreate(
            book_, quenbar::ManualFinding{"Ships", "Count them again.", h.chapters.at(0).id, "counted ships"});
        // The review keeps the proposed edit as it is, and this finding has none. The write also
        // takes the revision and the finding's update time as they were read.
        library_->editorialFindingWriteReview(
            book_, finding.id,
            quenbar::FindingReview{quenbar::ReviewStatus::confirmed, quenbar::Severity::minor, "", "", "", true,
                                   quenbar::ProposedEditChange{quenbar::ProposedEditChange::keep{}}},
            h.revision, finding.updatedAtMs);
    }

private slots:
    // The fixture comes first because path() points into its folder, where the library file is
    // made.
    void init() {
        theme_ = std::make_unique<ThemeFixture>();
        library_ = std::make_shared<quenbar::bindings::BookLibrary>(path(QStringLiteral("library.sqlite")).toStdString());
        quenbar::ManuscriptIntake intake;
        intake.title = "Harbour";
        intake.consent = true;
        book_ = library_->editorialIntakeCreate(intake, {{"Harbour", "<p>The keeper counted ships.</p>"}});
    }
    // Runs in the reverse order of init(): the test lets go of the library before the folder
    // holding its file goes away.
    void cleanup() {
        library_.reset();
        theme_.reset();
    }

    void nothingApprovedKeepsExportsOff() {
        EditorialHandoff panel(library_, header());
        for (auto format : {quenbar::ReportFormat::pdf, quenbar::ReportFormat::docx, quenbar::ReportFormat::csv,
                            quenbar::ReportFormat::html})
            QVERIFY(!panel.exportButton(format)->isEnabled());
        QStringList lines;
        for (auto* label : panel.findChildren<QLabel*>()) lines << label->text();
        QVERIFY(lines.contains(QStringLiteral("Approve findings or style rules to create a client report.")));
        QVERIFY(!panel.wordButton()->isEnabled());
        // The panel is not shown in this test, so isVisible() would be false whatever the
        // section's state. isHidden() asks about the section itself.
        QVERIFY(panel.previewSection()->isHidden());
    }

    // One panel goes through a saved introduction, a finished export, a cancelled one and a
    // failing one, which shows that it can be used again after each.
    void introductionAndReportOnAWorker() {
        approveOneFinding();
        EditorialHandoff panel(library_, header());
        QSignalSpy ended(&panel, &EditorialHandoff::workEnded);
        panel.introField()->setPlainText(QStringLiteral("Dear client,"));
        panel.saveIntroduction();
        QCOMPARE(panel.introField()->toPlainText(), QStringLiteral("Dear client,"));
        QCOMPARE(library_->editorialToClientHandoff(book_).introduction, std::string("Dear client,"));

        QString proposed;
        // Records the name the panel proposes and answers with a path in the temporary folder, in
        // place of the save dialog.
        panel.chooseSaveLocation = [&](const QString& name) {
            proposed = name;
            return std::optional<QString>(path(name));
        };
        QVERIFY(panel.exportButton(quenbar::ReportFormat::pdf)->isEnabled());
        panel.exportButton(quenbar::ReportFormat::pdf)->click();
        QCOMPARE(proposed, QStringLiteral("editorial-report.pdf"));
        // The click returns while the report is still being written. During that time the other
        // formats are off too, so two exports cannot overlap.
        QVERIFY(panel.busy());
        QVERIFY(!panel.exportButton(quenbar::ReportFormat::html)->isEnabled());
        QVERIFY(ended.wait(20000));
        QVERIFY(!panel.busy());
        QCOMPARE(panel.messageLabel()->text(), QString());
        QFile pdf(path(QStringLiteral("editorial-report.pdf")));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF file begins with these five bytes, so the check tells a real report from an empty
        // file.
        QVERIFY(pdf.read(5) == "%PDF-");

        // A cancelled panel changes nothing; a failing write reports its message.
        panel.chooseSaveLocation = [](const QString&) { return std::optional<QString>(); };
        panel.exportButton(quenbar::ReportFormat::csv)->click();
        // Checked without a wait, because a cancelled choice must start no work at all.
        QVERIFY(!panel.busy());
        // The folder "missing" does not exist, so the file cannot be created.
        panel.chooseSaveLocation = [&](const QString&) { return std::optional<QString>(path("missing/x.csv")); };
        panel.exportButton(quenbar::ReportFormat::csv)->click();
        QVERIFY(ended.wait(20000));
        QVERIFY(!panel.messageLabel()->text().isEmpty());
    }

    // Goes through the dry run, the tick that allows saving, a failed second dry run, the saved
    // copy and a new start.
    void annotatedCopyAfterATickedDryRun() {
        QProcess pandoc;
        pandoc.setWorkingDirectory(theme_->dir.path());
        // The text matches the stored chapter, so the finding can be placed. The file name has a
        // blank and a capital extension to test how the name of the copy is formed.
        pandoc.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf 'The keeper counted ships.\\n' "
                                                                                 "> a.md && pandoc a.md -o 'Chapter One.DOCX'")});
        QVERIFY(pandoc.waitForFinished());
        approveOneFinding();
        EditorialHandoff panel(library_, header());
        panel.show();
        QSignalSpy ended(&panel, &EditorialHandoff::workEnded);
        QVERIFY(panel.wordButton()->isEnabled());
        QString original = path(QStringLiteral("Chapter One.DOCX"));
        // Captures original by reference, so giving the variable another path changes what the
        // next click picks.
        panel.chooseOriginal = [&] { return std::optional<QString>(original); };
        panel.wordButton()->click();
        QVERIFY(ended.wait(20000));
        QVERIFY(panel.previewSection()->isVisible());
        QCOMPARE(panel.originalCheck()->text(),
                 QStringLiteral("I checked that this is the original file for Version 1."));
        QVERIFY(!panel.originalCheck()->isChecked());
        QVERIFY(!panel.saveCopyButton()->isEnabled());
        QStringList lines;
        for (auto* label : panel.previewSection()->findChildren<QLabel*>()) lines << label->text();
        // One approved finding without a proposed edit gives one comment and no tracked edits.
        QVERIFY(lines.contains(QStringLiteral("Comments placed: 1 · Tracked edits: 0")));
        panel.originalCheck()->setChecked(true);
        QVERIFY(panel.saveCopyButton()->isEnabled());

        // A failed dry run keeps the earlier one, its file and its tick.
        original = path(QStringLiteral("gone.docx"));
        // The path now names a file that does not exist, so this dry run fails.
        panel.wordButton()->click();
        QVERIFY(ended.wait(20000));
        QVERIFY(!panel.messageLabel()->text().isEmpty());
        QVERIFY(panel.previewSection()->isVisible());
        QVERIFY(panel.originalCheck()->isChecked());

        QString proposed;
        panel.chooseSaveLocation = [&](const QString& name) {
            proposed = name;
            return std::optional<QString>(path(name));
        };
        panel.saveCopyButton()->click();
        // The extension is dropped whatever its case: "Chapter One.DOCX" becomes "Chapter One",
        // and "-reviewed.docx" is added. The name comes from the first file and not from the
        // failed "gone.docx".
        QCOMPARE(proposed, QStringLiteral("Chapter One-reviewed.docx"));
        QVERIFY(ended.wait(20000));
        QCOMPARE(panel.messageLabel()->text(), QString());
        QVERIFY(QFile::exists(path(proposed)));
        QVERIFY(panel.previewSection()->isHidden());

        // Picking the original again brings the section back, unticked.
        original = path(QStringLiteral("Chapter One.DOCX"));
        panel.wordButton()->click();
        QVERIFY(ended.wait(20000));
        QVERIFY(panel.previewSection()->isVisible());
        // The earlier tick does not carry over to a new dry run, so the editor has to confirm the
        // file again.
        QVERIFY(!panel.originalCheck()->isChecked());
    }

    void markingSentMovesTheReviewOn() {
        EditorialHandoff panel(library_, header());
        QSignalSpy changed(&panel, &EditorialHandoff::changed);
        // The panel offers no accessor for this button here, so it is found by its caption. The
        // count of 1 below also fails if no button matched.
        for (auto* b : panel.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Mark handoff as sent")) b->click();
        QCOMPARE(changed.count(), 1);
        // The status is read back from the library, which shows that it was stored and not just
        // changed in the panel.
        QCOMPARE(header().status, quenbar::ManuscriptStatus::awaitingClient);
    }
};

// Supplies main() and runs the slots. The moc output has to follow the class, since it defines the
// meta-object code for it.
QTEST_MAIN(EditorialHandoffTest)
#include "editorial_handoff_test.moc"
