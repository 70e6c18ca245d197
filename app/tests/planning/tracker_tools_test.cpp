// The story and chapter tracker tools over a real library: the scene plan's count,
// the mood tool's disabled fields and its clearing question, the tension picker, the
// beat templates, theme switches and the clue pickers and status button.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QSpinBox>
#include <QtTest>

#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "controls/LabelledBar.h"
#include "planning/BeatSheetTool.h"
#include "planning/ForeshadowingTool.h"
#include "planning/MoodTool.h"
#include "planning/PlanField.h"
#include "planning/ScenePlanTool.h"
#include "planning/TensionTool.h"
#include "planning/ThemesTool.h"
#include "support/planning_fixture.h"

namespace {

QStringList options(const QComboBox* picker) {
    QStringList out;
    for (int i = 0; i < picker->count(); ++i) out << picker->itemText(i);
    return out;
}

// The content of the folded group headed by the label.
QWidget* group(QWidget* tool, const QString& label) {
    // Searches at any depth and skips hidden groups, so null means missing or hidden; the tests
    // use that to prove a group has gone. isVisibleTo() asks about visibility relative to the
    // tool, so the page need not be on screen.
    for (auto* found : tool->findChildren<DisclosureGroup*>())
        if (found->heading()->text() == label && found->isVisibleTo(tool)) return found->content();
    return nullptr;
}

// Exact text and visibility both have to match. Callers click the result at once, so a wrong label
// ends in a null pointer and not in a failed check.
StyledButton* button(QWidget* parent, const QString& text) {
    for (auto* found : parent->findChildren<StyledButton*>())
        if (found->text() == text && found->isVisibleTo(parent)) return found;
    return nullptr;
}

}  // namespace

class TrackerToolsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;
    std::vector<std::string> chapters_;

    // Gives null if the page holds a different tool, which is why callers verify it first. The
    // page must stay alive for as long as the pointer is used.
    template <class Tool>
    Tool* tool(const std::unique_ptr<PlanningView>& page) {
        return qobject_cast<Tool*>(page->content());
    }

private slots:
    void init() {
        fixture_ = std::make_unique<PlanningFixture>();
        auto& library = fixture_->library();
        // Relies on a new book already having a chapter, since front() needs at least one row.
        // That chapter becomes "Arrival".
        chapters_ = {library.libraryChapterRows(fixture_->bookId()).front().id};
        library.libraryRenameChapter(chapters_[0], "Arrival");
        // The id of the last chapter so far is passed along, and "Storm" comes second: index 0 is
        // "Arrival" and index 1 is "Storm" in every test here.
        chapters_.push_back(library.libraryAddChapter(fixture_->bookId(), "Storm", chapters_.back()).id);
    }
    void cleanup() { fixture_.reset(); }

    void scenePlanCountsPlannedChaptersFromTheShare_data() {
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("text");
        // 0.5 * 7 = 3.5, which is shown as 4.
        QTest::newRow("half of seven rounds up") << 0.5 << 7 << "Chapters planned \u00b7 4 of 7";
        QTest::newRow("no chapters") << 0.0 << 0 << "Chapters planned \u00b7 0 of 0";
        // The share is not capped at one: 1.5 * 2 = 3, even though there are only 2 rows.
        QTest::newRow("above one") << 1.5 << 2 << "Chapters planned \u00b7 3 of 2";
    }
    void scenePlanCountsPlannedChaptersFromTheShare() {
        QFETCH(double, progress);
        QFETCH(int, rows);
        QTEST(ScenePlanTool::progressText(progress, size_t(rows)), "text");
    }

    void scenePlanStoresPickedTypesAndKeepsAnUnknownOne() {
        auto& library = fixture_->library();
        // Stored before the page opens, so the picker meets a type outside its own list while it
        // is being built.
        library.chapterBoardEditScene(fixture_->bookId(), chapters_[1],
                                      quenbar::ScenePlanEdit{quenbar::ScenePlanEdit::sceneType{"Dream"}});
        auto page = fixture_->page("outline:planner");
        auto* planner = tool<ScenePlanTool>(page);
        QVERIFY(planner);
        QCOMPARE(planner->progress()->label()->text(), QString("Chapters planned \u00b7 0 of 2"));
        auto* first = group(planner, "1 \u00b7 Arrival");
        auto* scene = first->findChild<QComboBox*>("sceneType");
        QCOMPARE(scene->itemText(0), QString("Choose\u2026"));
        // Index 0 is the "Choose…" entry, so index 2 is the second real type, "Rising Action". The
        // signal is emitted by hand because setCurrentIndex does not send activated.
        scene->setCurrentIndex(2);
        emit scene->activated(2);
        QCOMPARE(library.chapterBoardScenes(fixture_->bookId()).rows[0].sceneType, std::string("Rising Action"));
        auto* second = group(planner, "2 \u00b7 Storm");
        // The unknown type takes the first place, where the other row has "Choose…", and is
        // selected, so opening the page does not lose it.
        QCOMPARE(second->findChild<QComboBox*>("sceneType")->itemText(0), QString("Dream"));
        QCOMPARE(second->findChild<QComboBox*>("sceneType")->currentText(), QString("Dream"));
    }

    void moodFieldsWaitForAMoodAndCancelKeepsMoods() {
        auto page = fixture_->page("outline:mood");
        auto* mood = tool<MoodTool>(page);
        QVERIFY(mood);
        // With no mood stored there is nothing to clear, so the button is hidden; it appears after
        // the first pick and goes again after the clearing.
        QVERIFY(!mood->clearButton()->isVisibleTo(mood));
        auto* row = group(mood, "Arrival \u00b7 0w");
        QVERIFY(row);
        auto* note = row->findChild<PlanField*>("note");
        auto* stepper = row->findChild<QSpinBox*>("intensity");
        QVERIFY(!note->isEnabled());
        QVERIFY(!stepper->isEnabled());

        auto* picker = row->findChild<QComboBox*>("mood");
        QCOMPARE(picker->currentText(), QString("Choose\u2026"));
        emit picker->activated(0);  // "Choose…" sends nothing
        QCOMPARE(fixture_->library().chapterBoardMoods(fixture_->bookId()).hasMoods, false);
        // Index 1 is the first real mood. The note and stepper pointers fetched earlier are read
        // again below, so the row has to be updated in place and not rebuilt.
        picker->setCurrentIndex(1);
        emit picker->activated(1);
        QVERIFY(note->isEnabled());
        QVERIFY(stepper->isEnabled());
        QCOMPARE(stepper->minimum(), 1);
        QCOMPARE(stepper->maximum(), 10);
        // Unlike activated on a picker, a spin box's valueChanged also fires for setValue, so this
        // alone stores the intensity.
        stepper->setValue(8);
        QCOMPARE(fixture_->library().chapterBoardMoods(fixture_->bookId()).rows[0].intensity, uint8_t(8));

        QVERIFY(mood->clearButton()->isVisibleTo(mood));
        // The answer has to be set before the click, because the question is asked and answered
        // within it. Answer 1 leaves the moods as they are.
        fixture_->presenter->next = {1, {}};
        mood->clearButton()->click();
        QCOMPARE(fixture_->presenter->alerts.back().title, QString("Clear all chapter moods?"));
        QVERIFY(fixture_->library().chapterBoardMoods(fixture_->bookId()).hasMoods);
        // Answer 0 confirms, and the same click now clears the moods.
        fixture_->presenter->next = {0, {}};
        mood->clearButton()->click();
        QVERIFY(!fixture_->library().chapterBoardMoods(fixture_->bookId()).hasMoods);
        QVERIFY(!mood->clearButton()->isVisibleTo(mood));
    }

    void tensionOffersUnratedOnlyUntilRated() {
        auto page = fixture_->page("outline:tension");
        auto* tension = tool<TensionTool>(page);
        QVERIFY(tension);
        auto* picker = group(tension, "1 \u00b7 Arrival")->findChild<QComboBox*>("tension");
        // "Unrated" plus the ratings 1 to 10 make 11 entries, and while "Unrated" is there an
        // entry's index equals its rating.
        QCOMPARE(picker->count(), 11);
        QCOMPARE(picker->itemText(0), QString("Unrated"));
        picker->setCurrentIndex(7);
        emit picker->activated(7);
        // Looked up again in case the rating rebuilt the row. "Unrated" is gone, so 10 entries
        // remain and "7" has moved from index 7 to 6; hence the check by text.
        picker = group(tension, "1 \u00b7 Arrival")->findChild<QComboBox*>("tension");
        QCOMPARE(options(picker).size(), 10);
        QCOMPARE(picker->currentText(), QString("7"));
        // Both chapters have a bar, although only "Arrival" has been rated.
        QCOMPARE(tension->bars().size(), size_t(2));
        QCOMPARE(tension->bars()[0]->label()->text(), QString("Arrival: 7/10"));
    }

    void beatTemplatesAndTheirNotes() {
        auto page = fixture_->page("outline:beats");
        auto* beats = tool<BeatSheetTool>(page);
        QVERIFY(beats);
        QCOMPARE(beats->templatePicker()->currentIndex(), 0);
        QVERIFY(group(beats, "15 \u00b7 Final Image"));
        // Chapters have groups of their own beside the beats, and each field in one is a
        // PlanField.
        QCOMPARE(group(beats, "Arrival \u00b7 0w")->findChildren<PlanField*>().size(), qsizetype(4));
        // Only the signal is sent and the picker's index is not set first, so the tool has to act
        // on the index the signal carries. The groups then change from a 15-beat template to one
        // whose "Closing Image" is number 8.
        emit beats->templatePicker()->activated(1);
        QVERIFY(group(beats, "8 \u00b7 Closing Image"));
        QVERIFY(!group(beats, "15 \u00b7 Final Image"));
        // The note goes in through the library and not through the page. "Hook" is the first beat
        // of the chosen template, so it is read back below as beats[0].
        fixture_->library().storyTrackSetBeatNote(fixture_->bookId(), "Hook", "cold open");
        // Answer 1 declines, so the question is raised but the note must survive it.
        fixture_->presenter->next = {1, {}};
        beats->clearButton()->click();
        QCOMPARE(fixture_->presenter->alerts.back().title, QString("Clear notes for this template?"));
        QCOMPARE(fixture_->library().storyTrackBeatSheet(fixture_->bookId()).beats[0].note, std::string("cold open"));
    }

    void themeSwitchesListEveryChapter() {
        auto page = fixture_->page("outline:themes");
        auto* themes = tool<ThemesTool>(page);
        QVERIFY(themes);
        themes->addButton()->click();
        auto* row = group(themes, "");
        QVERIFY(row);
        auto toggles = row->findChildren<QCheckBox*>();
        // One switch for each chapter in book order, so toggles[1] belongs to "Storm".
        QCOMPARE(toggles.size(), qsizetype(2));
        toggles[1]->click();
        // A theme lists its chapters by name, not by id.
        QCOMPARE(fixture_->library().storyTrackThemes(fixture_->bookId()).themes[0].chapters,
                 std::vector<std::string>{"Storm"});
        // The switches are fetched anew because the click may have redrawn the row and left the
        // old pointers dangling.
        toggles = group(themes, "")->findChildren<QCheckBox*>();
        QVERIFY(toggles[1]->isChecked());
        // A second click takes the chapter out again, leaving the list empty.
        toggles[1]->click();
        QVERIFY(fixture_->library().storyTrackThemes(fixture_->bookId()).themes[0].chapters.empty());
    }

    void cluesKeepAGoneChapterAndCycleTheirStatus() {
        auto& library = fixture_->library();
        const std::string clue = library.storyTrackAddClue(fixture_->bookId());
        library.storyTrackEditClue(fixture_->bookId(), clue, quenbar::ClueEdit{quenbar::ClueEdit::clue{"The key"}});
        // No chapter of this book is called "Prologue"; the clue keeps the name as text, just as
        // it would after its chapter was renamed or deleted.
        library.storyTrackEditClue(fixture_->bookId(), clue, quenbar::ClueEdit{quenbar::ClueEdit::chapter{"Prologue"}});
        auto page = fixture_->page("outline:foreshadowing");
        auto* clues = tool<ForeshadowingTool>(page);
        QVERIFY(clues);
        auto* row = group(clues, "The key");
        QVERIFY(row);
        auto* planted = row->findChild<QComboBox*>("plantedIn");
        // The name that matches no chapter is put in front of the usual entries and selected. The
        // payoff picker has no such name to keep and shows the usual entries alone.
        QCOMPARE(options(planted), (QStringList{"Prologue", "", "Arrival", "Storm"}));
        QCOMPARE(planted->currentIndex(), 0);
        QCOMPARE(options(row->findChild<QComboBox*>("payoffChapter")), (QStringList{"", "Arrival", "Storm"}));

        QStringList labels;
        // Each round finds the button by the label the previous click stored, so a button that did
        // not follow the store would not be found. Three clicks go through "Partial" and "Paid
        // off" and back to "Pending".
        for (int i = 0; i < 3; ++i) {
            button(group(clues, "The key"), i == 0 ? "Pending" : labels.back())->click();
            labels << QString::fromStdString(library.storyTrackForeshadowing(fixture_->bookId(), std::nullopt).clues[0].statusLabel);
        }
        QCOMPARE(labels, (QStringList{"Partial", "Paid off", "Pending"}));
        QVERIFY(button(group(clues, "The key"), "Pending"));

        // Filter entry 2 is "Partial", and the clue is back at "Pending", so it must disappear
        // from the page.
        emit clues->filterPicker()->activated(2);
        QVERIFY(!group(clues, "The key"));
        // Adding under a filter leaves the filter as it is: the new clue is not partial either, so
        // the count stays at 0.
        clues->addButton()->click();
        QCOMPARE(clues->filterPicker()->currentText(), QString("Partial (0)"));
        emit clues->filterPicker()->activated(0);
        QVERIFY(group(clues, "The key"));
        fixture_->presenter->next = {1, {}};
        button(group(clues, "The key"), "Delete clue")->click();
        QCOMPARE(fixture_->presenter->alerts.back().title, QString("Delete this clue?"));
        // Two clues are left: "The key", kept by answer 1, and the one added under the filter.
        QCOMPARE(library.storyTrackForeshadowing(fixture_->bookId(), std::nullopt).clues.size(), size_t(2));
    }
};

QTEST_MAIN(TrackerToolsTest)
#include "tracker_tools_test.moc"
