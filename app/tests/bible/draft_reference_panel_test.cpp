// The story-bible look-up beside the draft over a real library: the fact card of
// the selected words, the search with the core's empty text, and an entry chosen
// closing the panel and asking the story-bible screen to open it.

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

#include "bible/DraftReferencePanel.h"
#include "controls/ButtonStyles.h"
#include "support/planning_fixture.h"

class DraftReferencePanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;
    std::string vance_;

    LibraryModel& model() const { return *fixture_->model; }

private slots:
    void init() {
        fixture_ = std::make_unique<PlanningFixture>();
        auto& library = fixture_->library();
        vance_ = library.bibleCreateEntry(fixture_->bookId(), quenbar::EntryType::character).id;
        library.bibleRenameEntry(vance_, "Sonie Vance");
        // The two values are stored under field keys, while the card shows the notes under the
        // label "Notes".
        library.bibleSetData(vance_, {{"notes", "Reactor engineer."}, {"age", "34"}});
        library.bibleRenameEntry(library.bibleCreateEntry(fixture_->bookId(), quenbar::EntryType::location).id,
                                 "Kingsbridge Station");
    }
    void cleanup() { fixture_.reset(); }

    void factCardOfTheSelection() {
        // One word of the two-word name is enough to find the entry.
        DraftReferencePanel panel(model(), "Vance");
        QVERIFY(panel.factTitle());
        QCOMPARE(panel.factTitle()->text(), QStringLiteral("Sonie Vance \u00b7 Character"));
        // The row is found by its object name, which is the field's label, and its text repeats
        // that label before the value.
        auto* notes = panel.findChild<QLabel*>("Notes");
        QVERIFY(notes);
        QCOMPARE(notes->text(), QStringLiteral("Notes \u00b7 Reactor engineer."));
        // The selection picks the fact card but does not narrow the list, so both entries remain.
        QCOMPARE(panel.entryButtons().size(), 2);

        DraftReferencePanel none(model(), "");
        QVERIFY(!none.factTitle());
        // "Van" begins "Vance" but is not a whole word of the name, so no card appears.
        DraftReferencePanel unknown(model(), "Van");
        QVERIFY(!unknown.factTitle());
    }

    void searchAndOpen() {
        // Made with new because opening an entry ends in the panel's deletion, which an object on
        // the stack could not take.
        auto* panel = new DraftReferencePanel(model(), "");
        panel->show();
        panel->search()->setText("zzz");
        QCOMPARE(panel->entryButtons().size(), 0);
        QCOMPARE(panel->emptyText()->text(), QStringLiteral("Nothing matches."));
        // The search ignores case and matches inside the name: "station" finds "Kingsbridge
        // Station".
        panel->search()->setText("station");
        QCOMPARE(panel->entryButtons().size(), 1);
        QPointer<DraftReferencePanel> alive(panel);
        panel->openEntry(vance_);
        // The guarded pointer turns null once the panel is gone. The deletion may need the event
        // loop, hence the retrying check.
        QTRY_VERIFY(!alive);
        // The chosen entry is handed over through the model, so it outlives the panel.
        QCOMPARE(model().planningEntry(), std::optional<std::string>(vance_));
        QCOMPARE(model().screenId(), std::string("story-bible:"));
    }
};

QTEST_MAIN(DraftReferencePanelTest)
#include "draft_reference_panel_test.moc"
