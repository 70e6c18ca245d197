// The desk's reading pane over a real library: text offsets at block ends and after an
// emoji, marks outside the text left out, a passage comment saved and one refused
// after a new client version, a find hit in another chapter with the chapter list
// hidden, and the chapter findings stepped through both ways.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "editorial/EditorialChapterFindings.h"
#include "editorial/EditorialDecisionSheet.h"
#include "editorial/EditorialDesk.h"
#include "editorial/EditorialFind.h"
#include "editorial/EditorialReadingPane.h"
#include "editorial_service/EditorialRunner.h"
#include "editorial/EditorialText.h"
#include "editorial/ManualFindingForm.h"
#include "editorial/PassageCommentSheet.h"
#include "library/LibraryModel.h"
#include "support/model_fixture.h"
#include "support/recording_presenter.h"
#include "support/themed_test.h"

namespace {

// Makes one paragraph with a single unstyled run for each string. An empty string still makes a
// block, which the offset test relies on.
quenbar::Document document(const std::vector<std::string>& blocks) {
    quenbar::Document out;
    for (const auto& text : blocks) {
        quenbar::DocBlock block;
        block.kind = quenbar::BlockType{quenbar::BlockType::paragraph{}};
        block.runs.push_back({text, {}});
        out.blocks.push_back(block);
    }
    return out;
}

}  // namespace

// Each test opens a desk on the two-chapter manuscript from init() and works through the reading
// pane, its find field, its findings panel and the sheets they open. Selections are a start and a
// length in the text of the whole open chapter, where blocks are joined by one newline and
// positions count QString units. Layout switches and pins are stored in the library, so they are
// set before openDesk().
class EditorialReadingPaneTest : public QObject {
    Q_OBJECT

    ModelFixture fixture_;
    std::string book_;
    // Chapter ids in manuscript order: index 0 is "One", index 1 is "Two".
    std::vector<std::string> chapters_;

    LibraryModel::Library& library() { return *fixture_.model->library(); }

    // Returns a desk whose first rebuild has happened, so the pane can be used at once. The spy is
    // attached before the manuscript is opened so that it cannot miss the signal.
    std::unique_ptr<EditorialDesk> openDesk() {
        auto desk = std::make_unique<EditorialDesk>(*fixture_.model);
        desk->resize(1100, 900);
        desk->show();
        QSignalSpy rebuilt(desk.get(), &EditorialDesk::rebuilt);
        desk->openManuscript(book_);
        // QVERIFY contains a plain return, which does not compile in a function that returns a
        // value; the lambda gives it a void one. A timeout therefore fails the test, but the desk
        // is still returned.
        [&] { QVERIFY(rebuilt.wait()); }();
        return desk;
    }
    EditorialReadingPane* pane(EditorialDesk& desk) { return desk.findChild<EditorialReadingPane*>(); }
    // Starts from the stored settings and changes two switches, so the remaining ones keep their
    // values.
    void workbench(bool chapters, bool inspector) {
        auto settings = library().editorialCatalogSettings().settings;
        settings.chapters = chapters;
        settings.inspector = inspector;
        library().editorialCatalogSaveSettings(settings);
    }
    QString selectedText(EditorialDesk& desk) { return pane(desk)->text()->textCursor().selectedText(); }

private slots:
    // The second paragraph of "One" holds an emoji written as its four UTF-8 bytes. It takes two
    // units in a QString, which shifts each offset after it.
    void init() {
        fixture_.open();
        quenbar::ManuscriptIntake intake;
        intake.title = "Harbour";
        intake.consent = true;
        book_ = library().editorialIntakeCreate(
            intake, {{"One", "<p>The keeper counted ships.</p><p>Fog \xF0\x9F\x98\x80 lay low.</p>"},
                     {"Two", "<p>A grey door stood open.</p><p>The door creaked.</p>"}});
        // The same test object serves all test functions, so ids from the previous one would
        // otherwise remain in front.
        chapters_.clear();
        for (const auto& chapter : library().editorialReviewHeader(book_).chapters) chapters_.push_back(chapter.id);
    }
    void cleanup() {
        fixture_.close();
    }

    void offsetsAtBlockEndsAndAfterAnEmoji() {
        // The literal is split after \x80 because a hex escape takes in every hex digit that
        // follows, and "cd" would be read as part of it.
        const auto content = EditorialText::content(document({"Ab\xF0\x9F\x98\x80" "cd", "x\u2028y", ""}));
        QCOMPARE(content.text, QStringLiteral("Ab\U0001F600cd\nx\u2028y\n"));
        // The first block has 2 + 2 + 2 = 6 units, so the second starts at 7 after the newline.
        // That one has 3, the line separator included, so the empty third starts at 11. The last
        // entry is 12, one past the end of the third block, as though another newline followed.
        QCOMPARE(content.offsets, (std::vector<qsizetype>{0, 7, 11, 12}));
        // Offset 4 lies just behind the emoji and gives column 4, so columns count QString units
        // too. Offset 6 is the end of block 0, before its newline, and 7 is the start of block 1.
        // An offset beyond the text, such as 99, falls back to the end of the last block.
        const std::vector<std::pair<qsizetype, quenbar::TextRange>> cases{
            {0, {0, 0}}, {4, {0, 4}}, {6, {0, 6}}, {7, {1, 0}}, {10, {1, 3}}, {11, {2, 0}}, {99, {2, 0}},
        };
        for (const auto& [offset, position] : cases) QCOMPARE(EditorialText::position(content.text, offset), position);

        // Through the pane: after the emoji to the end of its block, and across into the next block.
        workbench(true, false);
        auto desk = openDesk();
        // 25 units for the first paragraph, 1 for the newline and 15 for the second, with the
        // emoji counted as 2.
        QCOMPARE(pane(*desk)->text()->toPlainText().size(), qsizetype(25 + 1 + 15));
        // The second block starts at 26 and "lay" at 33, so 8 units reach the end of the text at
        // 41. The other range starts at 19 and takes "ships." (6), the newline (1), "Fog " (4) and
        // the emoji (2), 13 in all; the quote shows the newline as a space.
        const std::vector<std::pair<EditorialText::Range, QString>> selections{
            {{33, 8}, QStringLiteral("lay low.")},
            {{19, 13}, QStringLiteral("ships. Fog \U0001F600")},
        };
        for (const auto& [range, quote] : selections) {
            desk->setSelection(range);
            QVERIFY(pane(*desk)->commentButton()->isEnabled());
            pane(*desk)->commentOnSelection();
            auto* alert = desk->findChild<PassageCommentSheet*>();
            QVERIFY(alert);
            QCOMPARE(alert->quoteLabel()->text(), quote);
            alert->reject();
            // The closed sheet has to be gone before the next round, or findChild() could return
            // it again.
            QTRY_VERIFY(!desk->findChild<PassageCommentSheet*>());
        }
        // A length of zero is a caret and not a selection, so there is no passage to comment on.
        desk->setSelection({5, 0});
        QVERIFY(!pane(*desk)->commentButton()->isEnabled());
        QVERIFY(!pane(*desk)->findingButton()->isEnabled());
    }

    void marksOutsideTheTextAreLeftOut() {
        EditorialText text;
        const auto content = EditorialText::content(document({"One two", "Three"}));
        using H = quenbar::ReaderHighlight;
        // Each range is block, start and end, with the end not included: {0, 0, 3} covers "One".
        const std::vector<H> highlights{
            H{"a", quenbar::FindingGroup::style, {{0, 0, 3}, {2, 0, 1}, {1, 4, 2}}},  // no block 2; end before start
            H{"b", quenbar::FindingGroup::continuity, {{1, 3, 9}, {1, 0, 5}, {0, 4, 4}}},  // past the text; empty
        };
        text.display(content, highlights, false);
        const auto marks = text.extraSelections();
        QCOMPARE(marks.size(), 3);
        QCOMPARE(marks[0].cursor.selectedText(), QStringLiteral("One"));
        QCOMPARE(marks[1].cursor.selectedText(), QStringLiteral("Three"));
        QVERIFY(marks[0].format.fontUnderline());
        QCOMPARE(marks[0].format.background().color().alphaF(), 0.32f);
        // The tint depends on the finding group, and style has more blue in it than continuity.
        QVERIFY(marks[0].format.background().color().blue() > marks[1].format.background().color().blue());
        // Only a change of text, marks or size renders again.
        text.display(content, highlights, false);
        QCOMPARE(text.renderCount(), 1);
        // The last argument selects the larger type. Changing it alone is enough for another
        // render, and the font becomes 21 pixels.
        text.display(content, highlights, true);
        QCOMPARE(text.renderCount(), 2);
        QCOMPARE(text.document()->defaultFont().pixelSize(), 21);
        text.select({4, 3});
        QCOMPARE(text.textCursor().selectedText(), QStringLiteral("two"));
        // The text is 13 units long, so this range runs far past it. The selection still reads
        // "two" and does not spread into the next block.
        text.select({4, 99});
        QCOMPARE(text.textCursor().selectedText(), QStringLiteral("two"));
        QVERIFY(text.isReadOnly());
    }

    void commentSavedAndRefusedAfterANewVersion() {
        auto desk = openDesk();
        // Covers "keeper" in the first paragraph.
        desk->setSelection({4, 6});
        pane(*desk)->commentOnSelection();
        auto* alert = desk->findChild<PassageCommentSheet*>();
        QVERIFY(alert);
        QCOMPARE(alert->windowTitle(), QStringLiteral("Passage comment"));
        alert->field()->setText(QStringLiteral("Which keeper?"));
        // The spy has to exist before accept(), which saves the comment and leads to the rebuild
        // waited for here.
        QSignalSpy rebuilt(desk.get(), &EditorialDesk::rebuilt);
        alert->accept();
        QVERIFY(rebuilt.wait());
        const QString stored = QString::fromStdString(library().editorialFindingPerChapter(book_, chapters_[0],
                                                                                          quenbar::IssueFilter::all, {})
                                                          .items.at(0)
                                                          .title);
        // The comment is stored as a finding of its chapter, with the typed text in its title.
        QVERIFY(stored.contains(QStringLiteral("Which keeper?")));
        QVERIFY(!fixture_.model->alert());

        // A second client version arrives while the comment is being written.
        desk->setSelection({4, 6});
        pane(*desk)->commentOnSelection();
        alert = desk->findChild<PassageCommentSheet*>();
        QVERIFY(alert);
        // The import names revision 1 as its base, so saving the first comment must not have moved
        // the revision on. "keeper" stands at the same place in the new text, so the refusal comes
        // from the version and not from a missing passage.
        library().editorialVersionImport(book_, quenbar::RevisionImport{"Next", {{"One", "<p>The keeper counted.</p>"}}}, 1);
        alert->field()->setText(QStringLiteral("Too late"));
        alert->accept();
        // value_or() turns an absent alert into an empty string, so the comparison fails with a
        // readable message.
        QCOMPARE(fixture_.model->alert().value_or(""), std::string("A new manuscript revision arrived. Refresh before reviewing."));
    }

    void hitInAnotherChapterWithTheChapterListHidden() {
        workbench(false, false);
        auto desk = openDesk();
        QVERIFY(desk->findChildren<QComboBox*>().size() == 1);  // the section picker alone
        EditorialFind* find = pane(*desk)->find();
        find->field()->setText(QStringLiteral("door"));
        // Both hits are in chapter "Two" while "One" is open, so the search covers the whole
        // manuscript. They are read right after setText(), with no wait in between.
        QCOMPARE(find->hits().size(), std::size_t(2));
        QCOMPARE(find->findChild<QLabel*>(QStringLiteral("findCount"))->text(), QStringLiteral("2 matches"));
        // Each hit is a button reached by the keyboard, named with its chapter and context.
        const auto buttons = find->findChildren<QAbstractButton*>(QStringLiteral("findHit"));
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons[1]->focusPolicy(), Qt::StrongFocus);
        const auto& second = find->hits()[1];
        QCOMPARE(buttons[1]->accessibleName(),
                 QString::fromStdString(second.chapterTitle + " · " + second.before + second.quote + second.after));
        buttons[1]->setFocus();
        // Space presses a focused button, so this follows the keyboard path and not a mouse click.
        QTest::keyClick(buttons[1], Qt::Key_Space);
        QCOMPARE(desk->chapter(), chapters_[1]);
        QCOMPARE(selectedText(*desk), QStringLiteral("door"));
        // The first paragraph of "Two" has 23 units and the newline 1, so the second starts at 24.
        // "The " adds 4, which puts "door" at 28.
        QCOMPARE(desk->selection(), (EditorialText::Range{28, 4}));
        // Going to a hit also stores the chapter as the reading position, not just the desk's own
        // state.
        QCOMPARE(library().editorialTextReadingState(book_)->chapterId, chapters_[1]);
        // In the open chapter the hit is selected at once.
        find->choose(0);
        QCOMPARE(selectedText(*desk), QStringLiteral("door"));
        // "A grey " is 7 units long.
        QCOMPARE(desk->selection(), (EditorialText::Range{7, 4}));
        // Every change of the text asks again at once; an empty text asks nothing.
        find->field()->setText(QStringLiteral("keeper"));
        find->field()->setText(QStringLiteral("creaked"));
        QCOMPARE(find->hits().size(), std::size_t(1));
        QCOMPARE(find->hits()[0].quote, std::string("creaked"));
        find->field()->clear();
        QVERIFY(find->hits().empty());
        QVERIFY(!find->findChild<QLabel*>(QStringLiteral("findCount")));
    }

    void previousAndNextWrap() {
        // Three findings in chapter "Two", each with a quote of its own, so the selected text
        // tells which finding is current.
        for (const char* quote : {"grey", "stood open", "creaked"})
            library().editorialFindingCreate(book_, quenbar::ManualFinding{quote, "Check.", chapters_[1], quote});
        workbench(true, true);
        auto desk = openDesk();
        desk->setChapter(chapters_[1]);
        EditorialChapterFindings* findings = pane(*desk)->findings();
        QVERIFY(findings);
        QCOMPARE(findings->current(), 0);
        // Going back from index 0 wraps to the last of three, index 2.
        findings->previous();
        QCOMPARE(findings->current(), 2);
        const QString last = selectedText(*desk);
        QStringList seen;
        for (int step = 0; step < 3; ++step) {
            findings->next();
            // The walk starts at index 2, so the first step wraps to 0 and the index then equals
            // the step. The third step returns to the finding that previous() had selected.
            QCOMPARE(findings->current(), step);
            seen << selectedText(*desk);
        }
        QCOMPARE(seen.last(), last);
        // Sorted so that the check covers which findings were visited, without fixing the order in
        // which the panel lists them.
        seen.sort();
        QCOMPARE(seen, (QStringList{QStringLiteral("creaked"), QStringLiteral("grey"), QStringLiteral("stood open")}));
        // The loop ended on index 2, so this wraps to 0, which the label shows as 1 because it
        // counts from one.
        findings->next();
        QTest::qWait(1);  // the old row goes at the next turn of the loop
        QCOMPARE(findings->findChild<QLabel*>(QStringLiteral("findingPosition"))->text(), QStringLiteral("1 / 3"));
        // Another chapter clears the selection.
        desk->setChapter(chapters_[0]);
        QCOMPARE(desk->selection(), (EditorialText::Range{0, 0}));
        QVERIFY(!pane(*desk)->commentButton()->isEnabled());
    }

    void reviewFindingOpensTheDecision() {
        library().editorialFindingCreate(book_, quenbar::ManualFinding{"creaked", "Check.", chapters_[1], "creaked"});
        workbench(true, true);
        auto desk = openDesk();
        desk->setChapter(chapters_[1]);
        QPushButton* review = nullptr;
        // The button is picked out by its caption, so a change of that text has to be made here as
        // well.
        for (auto* button : pane(*desk)->findings()->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Review finding")) review = button;
        QVERIFY(review);
        review->click();
        QTRY_VERIFY(desk->findChild<EditorialDecisionSheet*>());
        // Opening the sheet decides nothing: the review it holds still has the finding's first
        // status.
        QCOMPARE(desk->findChild<EditorialDecisionSheet*>()->review().status, quenbar::ReviewStatus::unreviewed);
    }

    void runShortcutsTakeTheCurrentChapter() {
        const auto tool = quenbar::bindings::editorialResolveTool(quenbar::Preset::mechanical, std::nullopt);
        // The pin is set before the desk opens so that the pane has a shortcut for the tool when
        // it is built.
        library().editorialCatalogSetPins(tool.pinId, quenbar::PinSurface::chapter);
        auto desk = openDesk();
        desk->setChapter(chapters_[1]);
        auto* runTools = desk->findChild<QPushButton*>(QStringLiteral("readingRunTools"));
        QVERIFY(runTools);
        runTools->click();
        QCOMPARE(desk->section(), QStringLiteral("Tools and workflows"));
        QTRY_VERIFY(desk->findChild<QComboBox*>(QStringLiteral("reviewScope")));
        // The chapter open in the pane carries over as the scope when the tools section is reached
        // through this button.
        QCOMPARE(desk->findChild<QComboBox*>(QStringLiteral("reviewScope"))->currentData().toString(),
                 QStringLiteral("Current chapter"));

        desk->setSection(QStringLiteral("Read"));
        QTRY_VERIFY(pane(*desk));
        QPushButton* shortcut = nullptr;
        for (auto* button : pane(*desk)->findChildren<QPushButton*>())
            if (button->text() == QString::fromStdString(tool.label)) shortcut = button;
        QVERIFY(shortcut);
        shortcut->click();
        QCOMPARE(desk->section(), QStringLiteral("Tools and workflows"));
        // A runner that is not running may simply not have started yet, so the wait also asks for
        // a message, which shows that the request was dealt with.
        QTRY_VERIFY(!fixture_.model->editorialRunner().running() &&
                    !fixture_.model->editorialRunner().checkMessage().isEmpty());
        QCOMPARE(fixture_.model->editorialRunner().runProject(), std::optional(book_));
    }

    void manualFindingForm() {
        int calls = 0;
        bool fail = true;
        // The form hands title and note to this callback and learns of a refusal by the exception.
        // QCOMPARE returns from the lambda alone, so a mismatch is recorded as a failure but looks
        // like a successful save to the form.
        ManualFindingForm form(QStringLiteral("Fog lay low."), [&](const QString& title, const QString& note) {
            ++calls;
            QCOMPARE(title, QStringLiteral(" "));
            QCOMPARE(note, QStringLiteral("Grey?"));
            if (fail) throw quenbar::CoreError(quenbar::CoreError::Kind::Refused, "Add a title.");
        });
        form.show();
        QVERIFY(!form.saveButton()->isEnabled());
        form.titleField()->setText(QStringLiteral(" "));
        // A title without a note does not enable saving. Once the note is filled in, a title of
        // one space is passed on as typed, and it is left to the callback to refuse it.
        QVERIFY(!form.saveButton()->isEnabled());
        form.noteField()->setPlainText(QStringLiteral("Grey?"));
        QVERIFY(form.saveButton()->isEnabled());
        form.saveButton()->click();
        QCOMPARE(form.errorLabel()->text(), QStringLiteral("Add a title."));
        // After a refusal the form stays open with its input, so the second click sends the same
        // title and note again and closes it.
        QVERIFY(form.isVisible());
        fail = false;
        form.saveButton()->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(calls, 2);
    }
};

// The macro defines main(), so this test and the queue test have to be built as separate programs.
QTEST_MAIN(EditorialReadingPaneTest)
#include "editorial_reading_pane_test.moc"
