// The decision and style-rule sheets on their own records (the proposed edit kept,
// cleared or set; a failing save kept open), and the overview and style sheet
// sections over a real library: the summary's counts and where they lead, the
// recent checks, and a saved rule moving to the end of the sheet.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <quenbar/bindings.h>

#include "editorial/EditorialDecisionSheet.h"
#include "editorial/EditorialDesk.h"
#include "editorial/EditorialOverview.h"
#include "editorial/EditorialQueue.h"
#include "editorial/EditorialRuleSheet.h"
#include "editorial_service/EditorialRunner.h"
#include "editorial/EditorialShortcuts.h"
#include "editorial/EditorialStyleSheet.h"
#include "library/LibraryModel.h"
#include "support/model_fixture.h"
#include "support/recording_presenter.h"
#include "support/themed_test.h"

namespace {

using quenbar::ProposedEditChange;

// Reads the bytes as UTF-8, the encoding QString::fromStdString expects.
QString qs(const std::string& text) { return QString::fromStdString(text); }

// Finds a button by its exact caption, counts and arrows included. Looking up "Decisions made · 0"
// therefore also checks that the count is zero. The result is nullptr when there is no such
// button.
QPushButton* button(QWidget* root, const QString& text) {
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Lists label texts and then button texts, hidden widgets included, so it tells what was built and
// not what can be seen.
QStringList texts(QWidget* root) {
    QStringList out;
    for (auto* label : root->findChildren<QLabel*>()) out << label->text();
    for (auto* b : root->findChildren<QPushButton*>()) out << b->text();
    return out;
}

// Builds a finding whose review fields are filled with telling values, so one that the sheet drops
// or resets shows up in the comparison. The query and its draft differ on purpose: a sheet that
// showed the draft would fail the check on the text field. Callers vary only the proposed edit.
quenbar::FindingDetail finding(std::optional<quenbar::ProposedEdit> edit) {
    quenbar::FindingDetail detail;
    detail.id = "f1";
    detail.title = "Grey or gray";
    detail.description = "Two spellings.";
    detail.evidence = {{"c1", "One", "the grey door", std::nullopt}};
    detail.status = quenbar::ReviewStatus::query;
    detail.severity = quenbar::Severity::major;
    detail.query = "Which one?";
    detail.queryDraft = "A draft the sheet leaves alone";
    detail.note = "Check the bible.";
    detail.assignee = "Ann";
    detail.approved = true;
    detail.proposedEdit = std::move(edit);
    return detail;
}

}  // namespace

// Lets the type be a column in a Qt Test data table, which stores its values by meta type. It must
// stand at global scope and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(quenbar::ProposedEditChange)

class EditorialFormsTest : public QObject {
    Q_OBJECT

    ModelFixture fixture_;

    LibraryModel::Library& library() { return *fixture_.model->library(); }
    // Stores a manuscript with two chapters and returns its id. The overview test puts one finding
    // in each chapter, so both are needed there.
    std::string takeIn() {
        quenbar::ManuscriptIntake intake;
        intake.title = "Forms";
        intake.consent = true;
        return library().editorialIntakeCreate(intake, {{"One", "<p>Some words.</p>"}, {"Two", "<p>More.</p>"}});
    }

private slots:
    // Runs before each test function and, for tests with a data table, before each row. Every row
    // so starts with a fresh library.
    void init() {
        fixture_.open();
    }
    void cleanup() {
        fixture_.close();
    }

    // The rows cover the four pairs of "had an edit" and "box is ticked". Off at both ends must
    // give keep and not clear, since the editor changed nothing.
    void theProposedEditIsKeptClearedOrSet_data() {
        QTest::addColumn<bool>("hasEdit");
        QTest::addColumn<bool>("propose");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<ProposedEditChange>("expected");
        QTest::newRow("no edit, left off") << false << false << QString() << ProposedEditChange{ProposedEditChange::keep{}};
        // A new edit starts with the number 0, as there is no earlier edit to take one from.
        QTest::newRow("no edit, turned on")
            << false << true << QStringLiteral("gray") << ProposedEditChange{ProposedEditChange::set{0, "gray"}};
        // Unticking the box is what asks for removal of the stored edit.
        QTest::newRow("edit, turned off") << true << false << QString() << ProposedEditChange{ProposedEditChange::clear{}};
        // The 2 comes from the edit the finding already had. Retyping the replacement must not
        // reset it to 0.
        QTest::newRow("edit, kept on and retyped")
            << true << true << QStringLiteral("grey, always") << ProposedEditChange{ProposedEditChange::set{2, "grey, always"}};
    }
    // Qt Test pairs this with the function of the same name ending in _data and runs it once for
    // each row there.
    void theProposedEditIsKeptClearedOrSet() {
        QFETCH(bool, hasEdit);
        QFETCH(bool, propose);
        QFETCH(QString, typed);
        QFETCH(ProposedEditChange, expected);
        std::optional<quenbar::FindingReview> saved;
        // The callback stands in for the library and keeps what the sheet hands over. An empty
        // value after saveReview() would mean the sheet never called it.
        EditorialDecisionSheet sheet(finding(hasEdit ? std::optional(quenbar::ProposedEdit{"grey", "gray", 2}) : std::nullopt),
                                     [&](const quenbar::FindingReview& review) { saved = review; });
        sheet.show();
        QCOMPARE(sheet.proposingBox()->isChecked(), hasEdit);
        // The sheet has been shown, so isVisible() tells the field's own state. The field follows
        // the tick box both at the start and after each change.
        QCOMPARE(sheet.replacementField()->isVisible(), hasEdit);
        QCOMPARE(sheet.replacementField()->text(), hasEdit ? QStringLiteral("gray") : QString());
        sheet.proposingBox()->setChecked(propose);
        QCOMPARE(sheet.replacementField()->isVisible(), propose);
        // Text is entered only when the field is on screen, as an editor would do it.
        if (propose) sheet.replacementField()->setText(typed);
        sheet.saveReview();
        QVERIFY(saved);
        QCOMPARE(saved->proposedEdit, expected);
        // Everything else comes from the finding as it opened.
        QCOMPARE(saved->status, quenbar::ReviewStatus::query);
        QCOMPARE(saved->severity, quenbar::Severity::major);
        QCOMPARE(saved->query, std::string("Which one?"));
        QCOMPARE(saved->note, std::string("Check the bible."));
        QCOMPARE(saved->assignee, std::string("Ann"));
        QVERIFY(saved->approved);
        // The callback returned without throwing, and that is what closes the sheet.
        QVERIFY(!sheet.isVisible());
    }

    // Covers the texts the sheet offers and the path of a failed save, where the sheet stays open
    // with the message and the same sheet can be saved again.
    void theDecisionSheetListsItsChoicesAndKeepsAFailure() {
        int calls = 0;
        EditorialDecisionSheet sheet(finding(std::nullopt), [&](const quenbar::FindingReview&) {
            // Throws on the first call and accepts the second. The exception's text is what the
            // sheet must show as its error.
            if (++calls == 1) throw std::runtime_error("Enter a shorter note.");
        });
        sheet.show();
        // With no object names to go by, the two boxes are told apart by their order among the
        // children: status first, severity second. Swapping them in the sheet would break the
        // checks below.
        auto boxes = sheet.findChildren<QComboBox*>();
        QCOMPARE(boxes.size(), 2);
        QStringList status, severity;
        for (int i = 0; i < boxes[0]->count(); ++i) status << boxes[0]->itemText(i);
        for (int i = 0; i < boxes[1]->count(); ++i) severity << boxes[1]->itemText(i);
        QCOMPARE(status, (QStringList{"Unreviewed", "Confirmed", "Query", "Intentional", "Dismissed", "Fixed", "Recheck"}));
        QCOMPARE(severity, (QStringList{"Note", "Minor", "Major"}));
        QCOMPARE(boxes[1]->currentText(), QStringLiteral("Major"));
        // The first text field holds the finding's query and not its draft.
        QCOMPARE(sheet.findChildren<QPlainTextEdit*>()[0]->toPlainText(), QStringLiteral("Which one?"));
        // Evidence is shown as the chapter title, a dot and the quotation in curly quotes.
        QVERIFY(texts(&sheet).contains(QStringLiteral("One · \u201Cthe grey door\u201D")));
        sheet.saveReview();
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.errorLabel()->text(), QStringLiteral("Enter a shorter note."));
        sheet.saveReview();
        // The second save must reach the callback again, which shows that the failure did not
        // leave the sheet stuck.
        QCOMPARE(calls, 2);
        QVERIFY(!sheet.isVisible());
    }

    // The rule's id and its last value have no field in the sheet, yet they must come back
    // unchanged with the edited text. Losing the id would turn an edit into a different rule.
    void theRuleSheetEditsItsCopyAndPassesTheRestThrough() {
        const quenbar::StyleRule rule{"r1", "Style", "grey", "gray", "", false, std::string("f9")};
        std::optional<quenbar::StyleRule> saved;
        bool fail = true;
        // Captures fail by reference, so flipping it later lets the same open sheet succeed on its
        // second save.
        EditorialRuleSheet sheet(rule, [&](const quenbar::StyleRule& edited) {
            if (fail) throw std::runtime_error("Text must be no longer than 250 characters.");
            saved = edited;
        });
        sheet.show();
        // The fields are addressed by position. The first is left as it is, and its "Style" is
        // expected back unchanged.
        auto fields = sheet.findChildren<QLineEdit*>();
        QCOMPARE(fields.size(), 4);
        fields[1]->setText(QStringLiteral("colour"));
        fields[2]->setText(QStringLiteral("color"));
        fields[3]->setText(QStringLiteral("American spelling"));
        sheet.findChild<QCheckBox*>()->setChecked(true);
        sheet.saveRule();
        QCOMPARE(sheet.errorLabel()->text(), QStringLiteral("Text must be no longer than 250 characters."));
        QVERIFY(sheet.isVisible());
        fail = false;
        sheet.saveRule();
        QVERIFY(!sheet.isVisible());
        QCOMPARE(*saved, (quenbar::StyleRule{"r1", "Style", "colour", "color", "American spelling", true, std::string("f9")}));
    }

    // Tests the saving function on its own first, then the same result through the desk and the
    // rule sheet.
    void aSavedRuleGoesToTheEndOfTheSheet() {
        const std::string book = takeIn();
        library().editorialHouseStyleSave(book, {{"a", "Style", "grey", "gray", "", true, std::nullopt},
                                                 {"b", "Style", "towards", "toward", "", true, std::nullopt}});
        // Takes a copy of the first rule with its id. The id is what lets the save replace the old
        // entry and not add a second one.
        auto edited = library().editorialHouseStyleSheet(book)[0];
        edited.preferred = "grey";
        EditorialStyleSheet::saveStyleRule(library(), book, edited);
        // Starts from the rule the bindings supply and fills in just the two texts, the way a new
        // rule begins.
        auto fresh = quenbar::bindings::editorialStyleRules();
        fresh.term = "OK";
        fresh.preferred = "okay";
        EditorialStyleSheet::saveStyleRule(library(), book, fresh);
        std::vector<std::pair<std::string, std::string>> stored;
        for (const auto& rule : library().editorialHouseStyleSheet(book)) stored.emplace_back(rule.term, rule.preferred);
        // Traced through: the sheet starts as grey, towards. Saving the edited grey moves it
        // behind towards, and the new OK rule then goes last. Three entries, not four, show that
        // the edit replaced its original.
        QCOMPARE(stored, (std::vector<std::pair<std::string, std::string>>{
                             {"towards", "toward"}, {"grey", "grey"}, {"OK", "okay"}}));

        EditorialDesk desk(*fixture_.model);
        desk.show();
        desk.openManuscript(book);
        desk.setSection(QStringLiteral("Style sheet"));
        QTRY_VERIFY(desk.findChild<EditorialStyleSheet*>());
        auto* section = desk.findChild<EditorialStyleSheet*>();
        QVERIFY(button(section, QStringLiteral("OK \u2192 okay")));
        button(section, QStringLiteral("Add style rule"))->click();
        auto* sheet = desk.findChild<EditorialRuleSheet*>();
        QVERIFY(sheet);
        QCOMPARE(sheet->rule().category, std::string("Style"));
        // A new rule has an id before it is saved. Its 36 characters are the length of a UUID
        // written with hyphens.
        QCOMPARE(sheet->rule().id.size(), size_t(36));
        sheet->findChildren<QLineEdit*>()[1]->setText(QStringLiteral("whilst"));
        sheet->findChildren<QLineEdit*>()[2]->setText(QStringLiteral("while"));
        // A QPointer turns null when its widget is destroyed. The wait below can so tell a rebuilt
        // section from the old one, which a plain search for the type could not.
        const QPointer<EditorialStyleSheet> before = section;
        sheet->saveRule();
        QTRY_VERIFY(!before && desk.findChild<EditorialStyleSheet*>());
        QVERIFY(button(desk.findChild<EditorialStyleSheet*>(), QStringLiteral("whilst \u2192 while")));
    }

    // Fills one surface to its limit, is refused the thirteenth pin, uses the other surface, then
    // frees a place and tries again. The counter tells accepted changes from refused ones.
    void pinsToggleUpToTwelvePerSurface() {
        std::vector<std::string> pins;
        for (const auto& tool : quenbar::bindings::editorialToolFilters("all", "", std::nullopt).tools)
            pins.push_back(tool.pinId);
        // The thirteenth id, pins[12], is used below, so the catalog must offer more than twelve
        // tools.
        QVERIFY(pins.size() > 12);
        int changed = 0;
        std::vector<std::unique_ptr<EditorialShortcuts>> menus;
        // All the menus share one counter, which goes up when a menu reports a change.
        for (size_t i = 0; i < 13; ++i) menus.push_back(std::make_unique<EditorialShortcuts>(*fixture_.model, pins[i], [&] { ++changed; }));
        QCOMPARE(menus[0]->labels(), (QStringList{"Pin to chapter", "Pin to overview"}));
        for (size_t i = 0; i < 12; ++i) menus[i]->togglePin(quenbar::PinSurface::overview);
        QCOMPARE(changed, 12);
        QCOMPARE(menus[0]->labels(), (QStringList{"Pin to chapter", "Unpin from overview"}));
        // The refused pin leaves the counter at 12 and puts its reason in the model's alert. The
        // stored list keeps its twelve entries.
        menus[12]->togglePin(quenbar::PinSurface::overview);
        QCOMPARE(changed, 12);
        QCOMPARE(fixture_.model->alert(), std::optional<std::string>("Pin up to 12 tools or workflows per surface."));
        QCOMPARE(library().editorialCatalogSettings().settings.overviewPins.size(), size_t(12));
        // The chapter surface keeps its own list.
        menus[12]->togglePin(quenbar::PinSurface::chapter);
        QCOMPARE(menus[12]->labels(), (QStringList{"Unpin from chapter", "Pin to overview"}));
        // Taking out one pin leaves 11, and the next brings it back to 12. The new pin is stored
        // at the end and does not take the place of the removed one.
        menus[3]->togglePin(quenbar::PinSurface::overview);
        menus[12]->togglePin(quenbar::PinSurface::overview);
        const auto overview = library().editorialCatalogSettings().settings.overviewPins;
        QCOMPARE(overview.size(), size_t(12));
        QCOMPARE(overview.back(), pins[12]);
        QVERIFY(std::find(overview.begin(), overview.end(), pins[3]) == overview.end());
        // An id that matches no tool is refused with a message of its own, although the chapter
        // surface has room.
        EditorialShortcuts unknown(*fixture_.model, "tool:none", [&] { ++changed; });
        unknown.togglePin(quenbar::PinSurface::chapter);
        QCOMPARE(fixture_.model->alert(), std::optional<std::string>("Choose valid, unique tools or workflows to pin."));
    }

    // Ordinary, equal and reversed counts: 5 less 2 is 3, 4 less 4 is 0, and 1 less 3 must also be
    // 0. With unsigned numbers that last subtraction would wrap round to 4294967294.
    void theUnreviewedCountNeverGoesBelowZero_data() {
        QTest::addColumn<uint>("findings");
        QTest::addColumn<uint>("decided");
        QTest::addColumn<uint>("expected");
        QTest::newRow("some decided") << 5u << 2u << 3u;
        QTest::newRow("all decided") << 4u << 4u << 0u;
        QTest::newRow("more decided than found") << 1u << 3u << 0u;
    }
    // Only the two counts are filled in, and the function is called on the class, so no desk or
    // library takes part.
    void theUnreviewedCountNeverGoesBelowZero() {
        QFETCH(uint, findings);
        QFETCH(uint, decided);
        QFETCH(uint, expected);
        quenbar::ReviewHeader header;
        header.findings = findings;
        header.decided = decided;
        QCOMPARE(EditorialOverview::unreviewed(header), expected);
    }

    // Follows three ways out of the overview: a count opens the queue filtered to match it, the
    // findings button opens it unfiltered, and a pinned tool starts a run.
    void theOverviewSummaryLeadsIntoTheQueue() {
        const std::string book = takeIn();
        // Read for the chapter ids, which the findings need. The texts "Some" and "More" are words
        // from those two chapters.
        const auto header = library().editorialReviewHeader(book);
        library().editorialFindingCreate(book, {"Timeline slip", "About it", header.chapters[0].id, "Some"});
        library().editorialFindingCreate(book, {"Name change", "About it", header.chapters[1].id, "More"});
        EditorialDesk desk(*fixture_.model);
        desk.show();
        desk.openManuscript(book);
        desk.setSection(QStringLiteral("Overview"));
        QTRY_VERIFY(desk.findChild<EditorialOverview*>());
        auto* overview = desk.findChild<EditorialOverview*>();
        const QStringList shown = texts(overview);
        // Neither finding has been decided or approved, so 2 is unreviewed and the other counts
        // are 0.
        for (const char* label : {"Unreviewed · 2", "Decisions made · 0", "Approved for client · 0", "Open manuscript",
                                  "Recent checks", "Review findings"})
            QVERIFY2(shown.contains(QString::fromUtf8(label)), label);
        // The chapter buttons read number, two blanks, title, then the state.
        QVERIFY(std::any_of(shown.begin(), shown.end(), [](const QString& t) { return t.contains(QStringLiteral("  Two · ")); }));

        button(overview, QStringLiteral("Decisions made · 0"))->click();
        QTRY_VERIFY(desk.findChild<EditorialQueue*>());
        QCOMPARE(desk.section(), QStringLiteral("Findings"));
        // The filter must match the count that was clicked, even though it leaves the queue with
        // nothing to list.
        QCOMPARE(desk.findChild<EditorialQueue*>()->filter().status, (quenbar::QueueStatus{quenbar::QueueStatus::decided{}}));

        desk.setSection(QStringLiteral("Overview"));
        QTRY_VERIFY(desk.findChild<EditorialOverview*>());
        button(desk.findChild<EditorialOverview*>(), QStringLiteral("Review findings"))->click();
        QTRY_VERIFY(desk.findChild<EditorialQueue*>());
        QCOMPARE(desk.findChild<EditorialQueue*>()->filter().status, (quenbar::QueueStatus{quenbar::QueueStatus::all{}}));
        // With the filter back on all, the queue shows both findings. A filter left over from the
        // previous visit would have given none.
        QCOMPARE(desk.findChild<QLabel*>(QStringLiteral("queueCount"))->text(), QStringLiteral("2 of 2 findings"));

        // A pinned tool shows the tools and runs over the manuscript.
        const auto tool = quenbar::bindings::editorialResolveTool(quenbar::Preset::mechanical, std::nullopt);
        // The pin is written straight to the library and the desk is not told. Going to the
        // overview again makes it read the pins.
        library().editorialCatalogSetPins(tool.pinId, quenbar::PinSurface::overview);
        desk.setSection(QStringLiteral("Overview"));
        // Waits for the section and its new button together, because an overview built before the
        // pin was read would lack the button.
        QTRY_VERIFY(desk.findChild<EditorialOverview*>() && button(desk.findChild<EditorialOverview*>(), qs(tool.label)));
        button(desk.findChild<EditorialOverview*>(), qs(tool.label))->click();
        QCOMPARE(desk.section(), QStringLiteral("Tools and workflows"));
        // running() is also false before a run has begun, so the wait asks for a check message as
        // well. The two together mean that a run took place and ended.
        QTRY_VERIFY(!fixture_.model->editorialRunner().running() && !fixture_.model->editorialRunner().checkMessage().isEmpty());
        QCOMPARE(fixture_.model->editorialRunner().runProject(), std::optional(book));
    }
};

QTEST_MAIN(EditorialFormsTest)
#include "editorial_forms_test.moc"
