// The planning dock beside the draft over a real library: the story-bible cards
// and their filter, the core's empty texts, the link that opens an entry on the
// story-bible screen (also while that screen shows), the chapter rows, the footer
// hidden on its own screen, and the filter cleared when the panel changes.

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "bible/PlanningDockView.h"
#include "bible/StoryBibleView.h"
#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "support/planning_fixture.h"

// Qt Test runs init and cleanup around each test function, so the tests share no entries or
// chapters. They write through library(), past the dock, then call refresh() and read the outcome
// from the dock's accessors. Visibility is asked with isVisibleTo(&dock), which looks at the
// widgets' own hidden state up to the dock and so does not depend on the window really being on
// screen. The dock is a local of its test and is gone before cleanup drops the fixture whose model
// it was built on.
class PlanningDockViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;

    LibraryModel& model() const { return *fixture_->model; }
    LibraryModel::Library& library() const { return fixture_->library(); }
    // The entry is created first and only then named and given its notes, because bibleCreateEntry
    // takes just the book and the type. The dock is not told about it; callers refresh it
    // afterwards.
    std::string addEntry(quenbar::EntryType type, const std::string& name, const std::string& notes) {
        const std::string id = library().bibleCreateEntry(fixture_->bookId(), type).id;
        library().bibleRenameEntry(id, name);
        library().bibleSetData(id, {{"notes", notes}});
        return id;
    }

private slots:
    void init() { fixture_ = std::make_unique<PlanningFixture>(); }
    void cleanup() { fixture_.reset(); }

    void bibleCardsFilterAndOpen() {
        PlanningDockView dock(model(), quenbar::RailPanel::bible);
        dock.show();
        QCOMPARE(dock.search()->placeholderText(), QStringLiteral("Search entries…"));
        QVERIFY(dock.emptyText()->isVisibleTo(&dock));
        QCOMPARE(dock.emptyText()->text(), QStringLiteral("Add entries in the Story bible to see them here."));

        // "brother" stands in the notes and not in a name, so the match further down proves that
        // the filter reads the notes as well.
        const std::string mara = addEntry(quenbar::EntryType::character, "Mara", "Came for her brother.");
        addEntry(quenbar::EntryType::location, "The lighthouse", "");
        dock.refresh();
        QCOMPARE(dock.rows().size(), 2);
        QVERIFY(!dock.emptyText()->isVisibleTo(&dock));
        dock.search()->setText("zzz");
        // No refresh() comes between typing and this check: the filter has to apply on the text
        // change itself.
        QCOMPARE(dock.rows().size(), 0);
        QCOMPARE(dock.emptyText()->text(), QStringLiteral("Nothing matches."));
        dock.search()->setText("brother");
        QCOMPARE(dock.rows().size(), 1);

        // The story-bible screen already shows when the link is pressed.
        model().showScreen("story-bible:");
        auto page = fixture_->page("story-bible:");
        auto* screen = qobject_cast<StoryBibleView*>(page->content());
        QVERIFY(screen);
        dock.refresh();
        QVERIFY(!dock.footer()->isVisibleTo(&dock));
        // The search box still holds "brother", so row 0 is Mara's card whatever order the cards
        // take.
        auto* group = qobject_cast<DisclosureGroup*>(dock.rows().at(0));
        QVERIFY(group);
        QCOMPARE(group->heading()->text(), QStringLiteral("Mara"));
        group->setExpanded(true);
        auto* link = group->findChild<StyledButton*>("openEntry");
        QVERIFY(link);
        QCOMPARE(link->text(), QStringLiteral("Open story bible"));
        link->click();
        // The shown screen must switch to the entry at once, and the request must be used up. One
        // left in the model would be taken by the next story-bible page to be built.
        QCOMPARE(screen->selected(), std::optional<std::string>(mara));
        QVERIFY(!model().planningEntry());
    }

    void outlineRowsFooterAndPanelSwitch() {
        const std::string chapter = *model().openChapterID();
        library().chapterSetSummary(chapter, "The ferry lands.");
        PlanningDockView dock(model(), quenbar::RailPanel::outline);
        dock.show();
        QCOMPARE(dock.search()->placeholderText(), QStringLiteral("Search chapters…"));
        QCOMPARE(dock.footer()->text(), QStringLiteral("Open outline"));
        QVERIFY(dock.footer()->isVisibleTo(&dock));
        QCOMPARE(dock.rows().size(), 1);
        // The name read out is the chapter's number counted from 1, a space and the title.
        QCOMPARE(dock.rows().at(0)->accessibleName(), QStringLiteral("1 ") + QString::fromStdString(
                                                           model().selectedChapter()->title));
        model().showScreen("outline:board");
        dock.refresh();
        QVERIFY(!dock.footer()->isVisibleTo(&dock));
        QTest::mouseClick(dock.rows().at(0), Qt::LeftButton);
        QCOMPARE(model().screenId(), std::string("write:"));
        QCOMPARE(model().selectedChapterID(), std::optional<std::string>(chapter));

        // The row is a button for the keyboard and for screen readers too.
        model().showScreen("outline:board");
        auto* row = qobject_cast<QAbstractButton*>(dock.rows().at(0));
        QVERIFY(row);
        QVERIFY(row->focusPolicy() & Qt::TabFocus);
        QCOMPARE(QAccessible::queryAccessibleInterface(row)->role(), QAccessible::Button);
        row->setFocus();
        QTest::keyClick(row, Qt::Key_Space);
        QCOMPARE(model().screenId(), std::string("write:"));
        model().showScreen("outline:board");
        // An accessible press may take effect only once the event loop has run, so its result is
        // polled, while the mouse and key results above are checked directly.
        QAccessible::queryAccessibleInterface(dock.rows().at(0))->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(model().screenId(), std::string("write:"));

        dock.search()->setText("nothing here");
        QCOMPARE(dock.emptyText()->text(), QStringLiteral("No chapters match."));
        // "nothing here" is still in the box. Kept across the switch, a text typed for chapters
        // would filter the entries.
        dock.setPanel(quenbar::RailPanel::bible);
        QVERIFY(dock.search()->text().isEmpty());
        QCOMPARE(dock.footer()->text(), QStringLiteral("Open story bible"));
    }
};

QTEST_MAIN(PlanningDockViewTest)
#include "planning_dock_view_test.moc"
