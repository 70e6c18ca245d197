// The count-table tools and the character appearances over a real library: the
// table as the core made it, "Copy table", the CSV file the core writes, and the
// heat map's bars labelled from the chapter or the cell's tooltip.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "controls/DisclosureGroup.h"
#include "controls/LabelledBar.h"
#include "controls/ProgressBar.h"
#include "planning/CharacterAppearancesTool.h"
#include "planning/CountTableTool.h"
#include "planning/CountTableView.h"
#include "support/planning_fixture.h"

// Each test works on two chapters whose texts fix every count: Anna is named twice in Arrival and
// once in Storm, bea once in Arrival and not at all in Storm. The pages are opened by screen id
// through the fixture, and their widgets are compared with those counts or with the table the core
// made.
class CountTablesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;
    // In book order: Arrival, then Storm.
    std::vector<std::string> chapters_;

    LibraryModel::Library& library() const { return fixture_->library(); }

private slots:
    void init() {
        fixture_ = std::make_unique<PlanningFixture>();
        const std::string book = fixture_->bookId();
        chapters_ = {*fixture_->model->openChapterID()};
        library().libraryRenameChapter(chapters_[0], "Arrival");
        // The last argument is the chapter to insert after, so Storm follows Arrival.
        chapters_.push_back(library().libraryAddChapter(book, "Storm", chapters_.back()).id);
        library().librarySaveText(chapters_[0], "Anna met bea. Anna left.");
        library().librarySaveText(chapters_[1], "=cmd, said Anna.");
        // An entry is created without a name, so it is renamed at once; the name is what the texts
        // are searched for.
        library().bibleRenameEntry(library().bibleCreateEntry(book, quenbar::EntryType::character).id, "Anna");
        library().bibleRenameEntry(library().bibleCreateEntry(book, quenbar::EntryType::character).id, "bea");
    }
    void cleanup() { fixture_.reset(); }

    void screenTimeCopiedAndExported() {
        // The page is held for the whole test, since the tool and view below are plain pointers
        // into it.
        auto page = fixture_->page("characters:screentime");
        auto* tool = qobject_cast<CountTableTool*>(page->content());
        QVERIFY(tool);
        CountTableView* view = tool->table();
        QCOMPARE(view->title()->text(), QStringLiteral("Character Screen Time"));
        QCOMPARE(view->cell(0, 2)->text(), QStringLiteral("Mentions"));
        QCOMPARE(view->cell(0, 2)->font().bold(), true);
        QCOMPARE(view->cell(1, 0)->text(), QStringLiteral("Anna"));
        // Row 0 is the header, so Anna is row 1 and bea row 2. Anna appears in both chapters,
        // hence 2 of 2.
        QCOMPARE(view->cell(1, 3)->text(), QStringLiteral("2 of 2"));
        QCOMPARE(view->cell(2, 4)->text(), QStringLiteral("1. Arrival"));
        QVERIFY(view->cell(1, 0)->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(!view->emptyText()->isVisibleTo(view));

        // A known text goes in first, so a copy that did nothing could not pass on what the
        // clipboard held before.
        QApplication::clipboard()->setText("before");
        view->copyTable();
        QCOMPARE(QApplication::clipboard()->text(), QString::fromStdString(view->table()->text));

        const QString path = fixture_->theme.dir.filePath("Character Screen Time.csv");
        QVERIFY(view->exportCsvTo(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file must match the core's CSV byte for byte; the view adds nothing of its own.
        QCOMPARE(file.readAll().toStdString(), view->table()->csv);
        // The library's own file is refused as a target: the call returns false and the model
        // raises an alert.
        QVERIFY(!view->exportCsvTo(fixture_->libraryPath()));
        QVERIFY(fixture_->model->alert().has_value());
    }

    void lengthsWithTheEmptyTextAndHeader() {
        // Leaves a single chapter, one short of what the tool needs. The notice appears, yet the
        // table keeps its header and one row.
        library().libraryDeleteChapter(chapters_[1]);
        auto page = fixture_->page("outline:length-balance");
        auto* tool = qobject_cast<CountTableTool*>(page->content());
        QVERIFY(tool);
        CountTableView* view = tool->table();
        QVERIFY(view->emptyText()->isVisibleTo(view));
        QCOMPARE(view->emptyText()->text(), QStringLiteral("Need at least 2 chapters to balance lengths."));
        QCOMPARE(view->cell(0, 1)->text(), QStringLiteral("Words"));
        QCOMPARE(view->cell(1, 2)->text(), QStringLiteral("1\u00d7"));
    }

    void appearancesBars() {
        auto page = fixture_->page("characters:arcs");
        auto* tool = qobject_cast<CharacterAppearancesTool*>(page->content());
        QVERIFY(tool);
        QCOMPARE(tool->summary()->text(), QStringLiteral("2 characters across 2 chapters"));
        QVERIFY(!tool->emptyTitle()->isVisibleTo(tool));
        QCOMPARE(tool->groups().size(), size_t(2));
        DisclosureGroup* anna = tool->groups()[0];
        QCOMPARE(anna->heading()->text(), QStringLiteral("Anna"));
        // One bar for each chapter, in book order, including chapters without a mention.
        const auto bars = anna->content()->findChildren<LabelledBar*>();
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars[0]->label()->text(), QStringLiteral("Anna mentioned 2\u00d7 in Arrival"));
        // Two is the highest count in this book, yet it fills only a quarter of the bar, so bars
        // are not scaled to the busiest cell.
        QCOMPARE(bars[0]->bar()->fraction(), 0.25);
        const auto bea = tool->groups()[1]->content()->findChildren<LabelledBar*>();
        // With no mentions the label is made from the chapter's title and the count instead of a
        // sentence.
        QCOMPARE(bea[1]->label()->text(), QStringLiteral("Storm \u00b7 0"));
        QCOMPARE(bea[1]->bar()->fraction(), 0.0);
        // Built by hand, as the short texts above never reach this level; even 40 mentions must
        // not pass a full bar.
        quenbar::MentionCell loud{.count = 40, .level = 7, .tooltip = std::nullopt};
        QCOMPARE(CharacterAppearancesTool::cellFraction(loud), 1.0);
    }
};

QTEST_MAIN(CountTablesTest)
#include "count_tables_test.moc"
