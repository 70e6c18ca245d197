// The story timeline and the subplots over a real library: groups in the core's
// order, a story date typed into a card's field regrouping it after the pause,
// and the scenes that carry each tag.

#include <QPlainTextEdit>
#include <QtTest>

#include "planning/PlanField.h"
#include "planning/StoryTimelineView.h"
#include "planning/SubplotsView.h"
#include "support/planning_fixture.h"

using quenbar::CardEdit;

// Builds outline cards through the library, opens the timeline or the subplots page and compares
// the lines the view reports. Comparing whole lists checks the headings, the counts, the order of
// the groups and the order of the scenes at once. Scenes are indented by two spaces under the
// group they belong to on the timeline.
class StoryTimelineTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;

    // An edit changes one property, so the title and each further edit are separate calls in the
    // order given. Cards join the outline in the order of the calls to this helper.
    std::string card(const std::string& title, const std::vector<CardEdit>& edits) {
        auto& library = fixture_->library();
        const auto id = library.outlineAddCard(fixture_->bookId()).id;
        library.outlineEditCard(id, CardEdit{CardEdit::title{title}});
        for (const auto& edit : edits) library.outlineEditCard(id, edit);
        return id;
    }

private slots:
    void init() { fixture_ = std::make_unique<PlanningFixture>(); }
    void cleanup() { fixture_.reset(); }

    void groupsFollowTheStoryDatesAndAnEditRegroupsAfterThePause() {
        // The cards are added out of story order on purpose: Late, Second, Undated, First.
        card("Late", {CardEdit{CardEdit::storyDate{"Day 10"}}});
        card("Second", {CardEdit{CardEdit::storyDate{"Day 2"}}, CardEdit{CardEdit::pov{"Watson"}},
                        CardEdit{CardEdit::tags{{"war"}}}});
        const auto undated = card("Undated", {});
        card("First", {CardEdit{CardEdit::storyDate{"Day 02"}}});
        auto page = fixture_->page("outline:timeline");
        auto* timeline = qobject_cast<StoryTimelineView*>(page->content());
        QVERIFY(timeline);
        // Groups follow the number in the date, so "Day 10" comes after "Day 2", where a plain
        // text order would put it first. "Day 02" and "Day 2" stay two groups because their texts
        // differ, and cards without a date come last.
        QCOMPARE(timeline->shownLines(),
                 QStringList({"Story Timeline", "4 scenes", "Day 02 · 1 scene", "  First", "Day 2 · 1 scene",
                              "  Second", "Day 10 · 1 scene", "  Late", "Unscheduled · 1 scene", "  Undated"}));

        auto* date = timeline->dateField(undated);
        auto* editor = qobject_cast<QPlainTextEdit*>(date->editor());
        editor->setFocus();
        QTest::keyClicks(editor, "Day 2");
        // Read right after the typing: the card must not move while the pause is still running.
        QCOMPARE(timeline->shownLines().last(), QStringLiteral("  Undated"));
        // Tries again until the lines match or three seconds are over, so the test need not know
        // the length of the pause. "Unscheduled" is gone from the list, as its only card has left
        // it.
        QTRY_COMPARE_WITH_TIMEOUT(timeline->shownLines(),
                                  QStringList({"Story Timeline", "4 scenes", "Day 02 · 1 scene", "  First",
                                               "Day 2 · 2 scenes", "  Second", "  Undated", "Day 10 · 1 scene",
                                               "  Late"}),
                                  3000);
        // The same field moved with its card and kept its text and focus.
        QCOMPARE(timeline->dateField(undated), date);
        QCOMPARE(editor->toPlainText(), QStringLiteral("Day 2"));
        QVERIFY(editor->hasFocus());
    }

    void aBookWithoutCardsShowsTheEmptyState() {
        auto page = fixture_->page("outline:timeline");
        // Nothing is added first, so both pages show their text for an empty outline in place of
        // groups.
        QCOMPARE(qobject_cast<StoryTimelineView*>(page->content())->shownLines(),
                 QStringList({"Story Timeline", "0 scenes", "No outline cards yet",
                              "Create scenes in the Outline view and assign story dates to arrange them on your "
                              "timeline."}));
        auto subplots = fixture_->page("outline:subplots");
        QCOMPARE(qobject_cast<SubplotsView*>(subplots->content())->shownLines(),
                 QStringList({"Subplots", "0 threads across 0 scenes", "No outline cards yet",
                              "Add scenes to your outline to track subplots."}));
    }

    void subplotsListTheScenesThatCarryEachTag() {
        card("Arrival", {CardEdit{CardEdit::tags{{"war", "love"}}}});
        card("Quiet", {});
        card("Return", {CardEdit{CardEdit::tags{{"love"}}}});
        auto page = fixture_->page("outline:subplots");
        // Tags are listed by name, so "love" comes before "war" although the card names them the
        // other way round. The number before a title is the scene's place in the whole outline:
        // "Quiet" has no tag and appears nowhere, but it takes number 2, so "Return" is 3.
        QCOMPARE(qobject_cast<SubplotsView*>(page->content())->shownLines(),
                 QStringList({"Subplots", "2 threads across 3 scenes", "love", "1 Arrival, 3 Return", "war",
                              "1 Arrival"}));
    }
};

QTEST_MAIN(StoryTimelineTest)
#include "story_timeline_test.moc"
