// The "AI tools" group of the tool grids: its rows, filter, order, open state and the
// button that resumes the family's last report.

#include <QCollator>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <QToolButton>

#include "ai_reports/AIReportButton.h"
#include "ai_reports/AIReportCatalog.h"
#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "workspace/ToolGridView.h"
#include "support/planning_fixture.h"
#include "support/sql_shell.h"

// Each slot builds its own PlanningFixture and, apart from the grid test, constructs
// AIReportCatalog directly from the model, a family and a query. Effects of a click are read back
// from the model's screenId(). After changing the database or the selected book, a test calls
// setQuery() before it looks at the resume button again.
class AIReportCatalogTest : public QObject {
    Q_OBJECT
private slots:
    void listsTheFamilyInNameOrder();
    void searchFiltersAndOpens();
    void resumesTheLastReportOfTheFamily();
    void toolGridShowsTheGroupUnderItsSearch();
    void inArabicTheGroupCountsInArabicDigits();
};

void AIReportCatalogTest::listsTheFamilyInNameOrder() {
    PlanningFixture f;
    AIReportCatalog catalog(*f.model, "publishing", "");
    // The binding's unfiltered list is the yardstick for rows, buttons and heading count. Checking
    // that it isn't empty keeps those comparisons from passing on zero.
    const auto all = quenbar::bindings::aiReportCatalog("publishing");
    QVERIFY(!all.empty());
    QCOMPARE(catalog.rows().size(), all.size());
    QCOMPARE(catalog.group()->heading()->text(), QString("AI tools (%1)").arg(all.size()));
    QCOMPARE(catalog.buttons().size(), all.size());
    QVERIFY(!catalog.group()->expanded());
    QVERIFY(!catalog.resumeButton());
    QCollator collator;
    // Numeric mode compares runs of digits by value, so "Part 2" sorts before "Part 10". Comparing
    // neighbours is enough to prove the whole order, and <= lets equal labels pass.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (size_t i = 1; i < catalog.buttons().size(); ++i)
        QVERIFY(collator.compare(catalog.buttons()[i - 1]->text(), catalog.buttons()[i]->text()) <= 0);

    // The continuity report is offered through its own review screen.
    AIReportCatalog analysis(*f.model, "analysis", "");
    QVERIFY(std::any_of(analysis.rows().begin(), analysis.rows().end(),
                        [](const quenbar::Screen& row) { return row.id == "analysis:ai-continuity"; }));
    // A family with no reports gives no rows, and the whole widget hides instead of showing a
    // group with a zero count.
    AIReportCatalog nothing(*f.model, "story-bible", "");
    QVERIFY(nothing.rows().empty());
    QVERIFY(nothing.isHidden());

    // A button opens its report.
    const auto first = std::find_if(catalog.rows().begin(), catalog.rows().end(), [&](const quenbar::Screen& row) {
        // The row is found by the button's text, not by index, so the check doesn't depend on
        // rows() and buttons() sharing an order.
        return QString::fromStdString(row.label) == catalog.buttons()[0]->text();
    });
    catalog.buttons()[0]->click();
    QCOMPARE(f.model->screenId(), first->id);
}

void AIReportCatalogTest::searchFiltersAndOpens() {
    PlanningFixture f;
    // The odd casing proves that the filter ignores case.
    AIReportCatalog catalog(*f.model, "publishing", "qUeRy");
    QVERIFY(!catalog.rows().empty());
    for (const auto& row : catalog.rows()) QVERIFY(QString::fromStdString(row.label).contains("query", Qt::CaseInsensitive));
    QCOMPARE(catalog.group()->heading()->text(), QString("AI tools (%1)").arg(catalog.rows().size()));
    QVERIFY(catalog.group()->expanded());
    // group()->expanded() is what shows now; expanded() is the remembered choice. A search opens
    // the group without touching that choice, so clearing the query folds it again.
    QVERIFY(!catalog.expanded());
    catalog.setQuery("");
    QVERIFY(!catalog.group()->expanded());
    // Opened by hand it stays open; folded by hand under a search, it is closed once the
    // search is gone.
    catalog.group()->setExpanded(true);
    QVERIFY(catalog.expanded());
    // Setting the same empty query again must not lose the choice made by hand.
    catalog.setQuery("");
    QVERIFY(catalog.group()->expanded());
    catalog.setQuery("query");
    // Folding during a search overwrites the remembered true with false, which is why the group
    // stays closed once the query is cleared.
    catalog.group()->setExpanded(false);
    QVERIFY(!catalog.expanded());
    catalog.setQuery("");
    QVERIFY(!catalog.group()->expanded());

    catalog.setQuery("no report is called this");
    QVERIFY(catalog.rows().empty());
    QVERIFY(catalog.isHidden());
    QVERIFY(!AIReportCatalog::matches("publishing", "no report is called this"));
    QVERIFY(AIReportCatalog::matches("publishing", "Query"));
    // An empty query matches nothing here, although a catalog built with an empty query lists the
    // whole family.
    QVERIFY(!AIReportCatalog::matches("publishing", ""));
}

void AIReportCatalogTest::resumesTheLastReportOfTheFamily() {
    PlanningFixture f;
    // A past run needs two parts: the saved result, and the ai.last entry that names it for this
    // family and book.
    f.library().aiReportSave(f.bookId(), "publishing:query-letter#synopsis", R"({"synopsis":"It ends well."})");
    const QString key = QString("ai.last.publishing:%1").arg(f.bookId().c_str());
    QCOMPARE(runSql(f.libraryPath(), QString("INSERT OR REPLACE INTO app_setting(key, value) VALUES('%1', "
                                             "'publishing:query-letter#synopsis');")
                                         .arg(key)),
             QString());
    AIReportCatalog catalog(*f.model, "publishing", "");
    QVERIFY(catalog.resumeButton());
    // The label is looked up without "#synopsis", so the button names the report, not the document
    // within it.
    const auto letter = quenbar::bindings::aiReportLabel("publishing:query-letter");
    QCOMPARE(catalog.resumeButton()->text(), "Resume " + QString::fromStdString(letter->label));
    QCOMPARE(catalog.resumeButton()->toolTip(), "Open your saved result without running it again.");
    catalog.resumeButton()->click();
    // The stored id publishing:query-letter#synopsis opens the screen publishing:query-letter; the
    // part from # on is not in the screen id.
    QCOMPARE(f.model->screenId(), "publishing:query-letter");

    // Not while searching, not for another family, not without a book.
    catalog.setQuery("Query");
    QVERIFY(!catalog.resumeButton());
    AIReportCatalog outline(*f.model, "outline", "");
    QVERIFY(!outline.resumeButton());
    // A last run that names no report of the family offers nothing.
    QCOMPARE(runSql(f.libraryPath(), QString("UPDATE app_setting SET value = 'publishing:nothing' WHERE key = '%1';").arg(key)),
             QString());
    catalog.setQuery("");
    QVERIFY(!catalog.resumeButton());
    // Without a book there is no last run to look up, but the group stays visible.
    f.model->selectBook(std::nullopt);
    catalog.setQuery("");
    QVERIFY(!catalog.resumeButton());
    QVERIFY(!catalog.isHidden());
}

void AIReportCatalogTest::toolGridShowsTheGroupUnderItsSearch() {
    PlanningFixture f;
    auto page = f.page("publishing:home");
    auto* grid = qobject_cast<ToolGridView*>(page->content());
    QVERIFY(grid);
    QVERIFY(grid->reportCatalog());
    QVERIFY(grid->reportCatalog()->isVisible());
    grid->searchField()->setText("Query Letter");
    QVERIFY(grid->reportCatalog()->isVisible());
    QVERIFY(grid->reportCatalog()->group()->expanded());
    // A matching report stands in for the grid's empty text.
    QVERIFY(grid->emptyLabel()->isHidden());
    grid->searchField()->setText("no tool or report is called this");
    QVERIFY(grid->reportCatalog()->isHidden());
}

void AIReportCatalogTest::inArabicTheGroupCountsInArabicDigits() {
    PlanningFixture f;
    quenbar::bindings::setInterfaceLanguage("ar");
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    AIReportCatalog catalog(*f.model, "publishing", "");
    const QString heading = catalog.group()->heading()->text();
    const QString count = QLocale().toString(qulonglong(catalog.rows().size()));
    // The language and default locale are global to the process. They are put back before the
    // checks because a failed check leaves the slot at once and would pass Arabic on to whatever
    // runs next. The heading and count are therefore captured first.
    quenbar::bindings::setInterfaceLanguage("en");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY2(heading.contains(u'(' + count + u')'), qPrintable(heading));
    QVERIFY2(!heading.contains(QRegularExpression(QStringLiteral("[0-9]"))), qPrintable(heading));
}

QTEST_MAIN(AIReportCatalogTest)
#include "ai_report_catalog_test.moc"
