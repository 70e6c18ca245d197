// The tool grids and the header above an open tool, over a real library: every
// tool of the core is offered, tiles open their tool, the search narrows the grid,
// and pins follow the core's limit of 12 per grid.

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include "controls/ButtonStyles.h"
#include "planning/PlanningScreens.h"
#include "workspace/ToolGridView.h"
#include "planning/ToolHeaderBar.h"
#include "planning/ToolTileGrid.h"
#include "planning/ToolTileView.h"
#include "support/planning_fixture.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

namespace {

// The text must match the core's wording letter for letter: it is compared with the accessible
// name and tooltip of pin buttons at the limit, and also fed into a hand-made record below.
const char* const pinLimit = "Pin limit reached (12)";

}  // namespace

// The expected tiles are read from the library at run time rather than listed here, so a tool
// added to the core is covered without changing these tests. Three kinds of widget are checked
// against that content: the grid inside a page, single tiles built from a record, and header bars
// built on a page.
class ToolGridTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;

    // Gives null when the page's content is some other widget, so a test can stop at
    // QVERIFY(shown) instead of calling into the wrong type.
    static ToolGridView* grid(PlanningView& page) { return qobject_cast<ToolGridView*>(page.content()); }
    // Keeps the order in which the grid returns its tiles, so comparing two lists checks the order
    // as well as the set.
    static QStringList tileIds(ToolGridView* grid) {
        QStringList ids;
        for (auto* tile : grid->tiles()) ids << QString::fromStdString(tile->tile().id);
        return ids;
    }
    // The first `count` tools of the analysis grid, pinned in that order.
    std::vector<std::string> pinAnalysisTools(size_t count) {
        auto& library = fixture_->library();
        const auto content = library.toolGridView(fixture_->bookId(), quenbar::ToolGrid::analysis, "");
        std::vector<std::string> ids;
        // The ids are gathered in full before the first pin is set, so pinning cannot disturb the
        // walk. Once `count` is reached the remaining tiles are passed over; a grid with fewer
        // tools gives a shorter list and no failure.
        for (const auto& section : content.sections)
            for (const auto& tile : section.tiles)
                if (ids.size() < count) ids.push_back(tile.id);
        for (const auto& id : ids) library.toolGridPin(fixture_->bookId(), quenbar::ToolGrid::analysis, id);
        return ids;
    }

private slots:
    // Qt Test calls this before every test function and again before every data row, so pins set
    // in one test do not count towards the limit in the next.
    void init() { fixture_ = std::make_unique<PlanningFixture>(); }
    // Runs after the test function has returned, when its local pages and headers are already
    // destroyed, so the fixture outlives the widgets built on it.
    void cleanup() { fixture_.reset(); }

    // The enum travels as an int so that it needs no metatype of its own; the test casts it back.
    // Note that the characters grid opens with nothing after the colon, while the other three use
    // "home".
    void everyGridShowsEveryToolOfTheCoreAndEachOpensAScreen_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("grid");
        QTest::newRow("outline") << "outline:home" << int(quenbar::ToolGrid::outline);
        QTest::newRow("characters") << "characters:" << int(quenbar::ToolGrid::characters);
        QTest::newRow("analysis") << "analysis:home" << int(quenbar::ToolGrid::analysis);
        QTest::newRow("publishing") << "publishing:home" << int(quenbar::ToolGrid::publishing);
    }
    void everyGridShowsEveryToolOfTheCoreAndEachOpensAScreen() {
        QFETCH(QString, screen);
        QFETCH(int, grid);
        auto page = fixture_->page(screen.toStdString());
        // The class name is needed because QFETCH has just declared a local int called grid, which
        // hides the static function.
        auto* shown = ToolGridTest::grid(*page);
        QVERIFY(shown);
        QStringList expected, titles;
        for (const auto& section :
             fixture_->library().toolGridView(fixture_->bookId(), quenbar::ToolGrid(grid), "").sections) {
            titles << QString::fromStdString(section.title);
            for (const auto& tile : section.tiles) {
                expected << QString::fromStdString(tile.id);
                // A tile whose screen id has no planning screen would lead nowhere when clicked;
                // the failure message names that id.
                QVERIFY2(planningScreenFor(tile.screenId), tile.screenId.c_str());
            }
        }
        // List equality is strict about order and repeats, so a missing, doubled or moved tile
        // fails here, not just a wrong count.
        QCOMPARE(tileIds(shown), expected);
        QCOMPARE(shown->sectionTitles(), titles);
    }

    void theOutlineGridOpensItsTools() {
        auto page = fixture_->page("outline:home");
        auto* shown = grid(*page);
        QVERIFY(shown);
        QCOMPARE(shown->heading()->text(), QStringLiteral("Outline"));
        QCOMPARE(shown->searchField()->placeholderText(), QStringLiteral("Search tools…"));
        QVERIFY(!shown->emptyLabel()->isVisible());
        QVERIFY(!shown->tiles().empty());
        // The outline grid keeps no pins.
        for (auto* tile : shown->tiles()) QVERIFY(!tile->pinButton());
        // The page holds a header bar even while it shows a grid; it is only hidden there.
        QVERIFY(!page->findChild<ToolHeaderBar*>()->isVisible());

        auto* first = shown->tiles().front();
        // The first outline tool has to carry a description, because the optional is dereferenced
        // here. A tile without one would show its label instead, as the "label only" row below
        // checks.
        QCOMPARE(first->openButton()->toolTip(), QString::fromStdString(*first->tile().description));
        // Copied before the click, so the comparison does not depend on the tile surviving the
        // change of screen.
        const std::string target = first->tile().screenId;
        first->openButton()->click();
        QCOMPARE(fixture_->model->screenId(), target);
    }

    void theSearchNarrowsTheGridAndKeepsItsField() {
        auto page = fixture_->page("outline:home");
        auto* shown = grid(*page);
        const int all = int(shown->tiles().size());
        shown->searchField()->setFocus();
        // keyClicks holds one field pointer for all eight letters, so the grid has to keep this
        // very widget while its tiles change. Rebuilding the field along with the tiles would
        // break typing and lose the focus checked below.
        QTest::keyClicks(shown->searchField(), "timeline");
        QVERIFY(int(shown->tiles().size()) < all);
        QVERIFY(tileIds(shown).contains("timeline"));
        QVERIFY(shown->searchField()->hasFocus());

        // Replaces the whole text in one step. With no match the section titles have to go too, or
        // empty headings would remain above the message.
        shown->searchField()->setText("zzq");
        QVERIFY(shown->tiles().empty());
        QVERIFY(shown->sectionTitles().isEmpty());
        QVERIFY(shown->emptyLabel()->isVisible());
        QCOMPARE(shown->emptyLabel()->text(), QStringLiteral("No tools match \"zzq\"."));
        shown->searchField()->clear();
        QCOMPARE(int(shown->tiles().size()), all);
        QVERIFY(!shown->emptyLabel()->isVisible());
    }

    void tilesNarrowToFewerColumnsOfAtLeastTheMinimumWidth() {
        auto page = fixture_->page("outline:home", 960, 700);
        auto* tiles = page->findChild<ToolTileGrid*>();
        QVERIFY(tiles);
        // Every tile keeps the column minimum and is never squeezed below its label.
        const auto fits = [&] {
            // One pixel less than the minimum is let through for rounding when the width is shared
            // among columns. The height is held against the tile's own size hint, with no such
            // allowance.
            for (auto* tile : tiles->findChildren<ToolTileView*>())
                if (tile->width() < ToolTileGrid::minimumColumnWidth - 1 || tile->height() < tile->sizeHint().height())
                    return false;
            return true;
        };
        // Layout happens in the event loop, so the check is repeated until it holds instead of
        // being read once.
        QTRY_VERIFY(fits());
        const int wide = tiles->columns();
        // With a single column at 960 pixels, the later check for fewer columns could not succeed.
        QVERIFY(wide > 1);
        page->resize(420, 700);
        // Waiting for the column count first matters: the old wide layout already satisfies
        // fits(), so that check alone could pass before the resize had taken effect.
        QTRY_VERIFY(tiles->columns() < wide);
        QTRY_VERIFY(fits());
        // Rules out a grid that keeps its tiles wide enough by running past the page's edge.
        QVERIFY(tiles->width() <= 420);
    }

    void tilesFollowTheirRecord_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("unavailable");
        QTest::addColumn<QString>("pinTooltip");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("pin");  // -1 none, 0 disabled, 1 enabled
        // A null string, not an empty one, stands for a field the record lacks; the test turns it
        // into an empty optional.
        const QString none;
        QTest::newRow("label only") << none << none << none << "Pacing" << true << -1;
        QTest::newRow("description") << "How fast it reads" << none << "Pin" << "How fast it reads" << true << 1;
        // The reason for being unavailable replaces the description in the tooltip and disables
        // opening, yet the pin stays usable, so such a tool can still be unpinned.
        QTest::newRow("unavailable over description")
            << "How fast it reads" << "This tool currently supports English manuscripts only." << "Unpin"
            << "This tool currently supports English manuscripts only." << false << 1;
        // Only the pin is disabled at the limit; the tool itself still opens.
        QTest::newRow("at the limit") << none << none << pinLimit << "Pacing" << true << 0;
    }
    void tilesFollowTheirRecord() {
        QFETCH(QString, description);
        QFETCH(QString, unavailable);
        QFETCH(QString, pinTooltip);
        // Tests for null, not for emptiness: an empty but non-null text would become a present
        // optional holding "".
        const auto optional = [](const QString& text) {
            return text.isNull() ? std::optional<std::string>() : std::optional(text.toStdString());
        };
        // The pinned flag is derived from the tooltip, so a row cannot ask for "Unpin" on an
        // unpinned tool.
        quenbar::ToolTile record{.id = "pacing", .screenId = "analysis:pacing", .label = "Pacing",
                                 .description = optional(description), .badge = std::nullopt, .hint = std::nullopt,
                                 .pinned = pinTooltip == "Unpin", .pinTooltip = optional(pinTooltip),
                                 .unavailable = optional(unavailable)};
        ToolTileView tile(record);
        QTEST(tile.openButton()->toolTip(), "tooltip");
        QTEST(tile.openButton()->isEnabled(), "opens");
        QFETCH(int, pin);
        QCOMPARE(tile.pinButton() != nullptr, pin >= 0);
        // The "label only" row ends here, since without a pin tooltip there is no button to look
        // at.
        if (!tile.pinButton()) return;
        QCOMPARE(tile.pinButton()->accessibleName(), pinTooltip);
        QCOMPARE(tile.pinButton()->isEnabled(), pin == 1);
        // A pinned tool shows the filled pin, an unpinned one another picture.
        const QImage filled = icons::pixmap("pin.fill", currentPalette().accent, 16).toImage();
        // The icon is asked for its normal mode, so the disabled button of the limit row is not
        // compared in a greyed form.
        QCOMPARE(tile.pinButton()->icon().pixmap(16).toImage() == filled, record.pinned);
    }

    void twelvePinsDisableTheOtherPinButtonsUntilOneIsUnpinned() {
        const auto pinned = pinAnalysisTools(12);
        // Reads the library anew on each call, so the second use sees the unpin made through the
        // header. The caller owns the tiles, which live until its loop ends.
        const auto tilesNow = [&] {
            const auto content =
                fixture_->library().toolGridView(fixture_->bookId(), quenbar::ToolGrid::analysis, "");
            std::vector<std::unique_ptr<ToolTileView>> tiles;
            for (const auto& section : content.sections)
                for (const auto& tile : section.tiles) tiles.push_back(std::make_unique<ToolTileView>(tile));
            return tiles;
        };
        int unpinned = 0;
        for (const auto& tile : tilesNow()) {
            QVERIFY(tile->pinButton());
            if (tile->tile().pinned) {
                QVERIFY(tile->pinButton()->isEnabled());
                QCOMPARE(tile->pinButton()->accessibleName(), QStringLiteral("Unpin"));
            } else {
                ++unpinned;
                QVERIFY(!tile->pinButton()->isEnabled());
                QCOMPARE(tile->pinButton()->accessibleName(), QString(pinLimit));
            }
        }
        // Proves that the grid has more than twelve tools; otherwise the disabled case above would
        // never have been reached.
        QVERIFY(unpinned > 0);

        // The header of an unpinned tool is at the limit too; a pinned one unpins.
        auto other = fixture_->page("analysis:readability");
        ToolHeaderBar otherHeader(*other);
        // The twelve pins follow the grid's order, which may include this tool; its header would
        // then be a pinned one and the check does not apply.
        if (std::find(pinned.begin(), pinned.end(), "readability") == pinned.end()) {
            QCOMPARE(otherHeader.pinButton()->text(), QStringLiteral("Pin"));
            QCOMPARE(otherHeader.pinButton()->toolTip(), QString(pinLimit));
            QVERIFY(!otherHeader.pinButton()->isEnabled());
        }
        auto page = fixture_->page("analysis:" + pinned.front());
        ToolHeaderBar header(*page);
        QVERIFY(header.isVisibleTo(page.get()));
        QCOMPARE(header.pinButton()->text(), QStringLiteral("Pinned"));
        QCOMPARE(header.pinButton()->toolTip(), QStringLiteral("Unpin"));
        header.pinButton()->click();
        // One successful change moves the revision to 1, the counterpart of the 0 expected after a
        // refused pin below.
        QCOMPARE(page->revision(), 1);
        QCOMPARE(header.pinButton()->text(), QStringLiteral("Pin"));
        QCOMPARE(header.pinButton()->toolTip(), QStringLiteral("Pin"));
        QVERIFY(header.pinButton()->isEnabled());
        // Eleven pins remain, one below the limit, so the buttons of pinned and unpinned tiles
        // alike are enabled.
        for (const auto& tile : tilesNow()) QVERIFY(tile->pinButton()->isEnabled());
    }

    void theHeaderLeadsBackToItsGridAndAFailedPinChangesNothing() {
        // Outline tools have no pins; the way back opens the grid whichever way the tool was reached.
        auto beats = fixture_->page("outline:beats");
        ToolHeaderBar outline(*beats);
        QCOMPARE(outline.backButton()->text(), QStringLiteral("Outline"));
        // Asks whether the button would show if the bar did. isVisible() would be false in any bar
        // not on screen and prove nothing.
        QVERIFY(!outline.pinButton()->isVisibleTo(&outline));
        outline.backButton()->click();
        QCOMPARE(fixture_->model->screenId(), std::string("outline:home"));

        auto page = fixture_->page("analysis:pacing");
        ToolHeaderBar header(*page);
        QCOMPARE(header.backButton()->text(), QStringLiteral("Analysis"));
        header.backButton()->click();
        QCOMPARE(fixture_->model->screenId(), std::string("analysis:analysis"));

        // A pin the core refuses is the model's alert; the page keeps its revision.
        fixture_->library().libraryDeleteProject(fixture_->bookId());
        // The header was built while the book still existed, so the click is a real attempt that
        // fails in the library. The button must keep saying "Pin" afterwards, not assume success.
        header.pinButton()->click();
        QCOMPARE(page->revision(), 0);
        QVERIFY(fixture_->model->alert().has_value());
        QCOMPARE(header.pinButton()->text(), QStringLiteral("Pin"));
    }
};

QTEST_MAIN(ToolGridTest)
#include "tool_grid_test.moc"
