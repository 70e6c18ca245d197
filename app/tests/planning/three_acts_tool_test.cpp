// The three-act tool over a real library: the act bars and cards as the core
// words them, the act pickers with and without "Unassigned", a chosen act stored
// and a refused one drawn back.

#include <QComboBox>
#include <QLabel>
#include <QtTest>

#include <memory>

#include "controls/LabelledBar.h"
#include "controls/ProgressBar.h"
#include "library/LibraryModel.h"
#include "planning/PlanningView.h"
#include "planning/ThreeActsTool.h"
#include "support/planning_fixture.h"
#include "support/sql_shell.h"

namespace {

// Item texts are read in index order, so a comparison with a list checks the order of the entries
// as well as their presence.
QStringList options(const QComboBox* picker) {
    QStringList out;
    for (int i = 0; i < picker->count(); ++i) out << picker->itemText(i);
    return out;
}

// Builds one paragraph of exactly count words by putting the space before each word but the first:
// 3 gives "Tide tide tide".
std::string words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += i ? " tide" : "Tide";
    return "<p>" + text + "</p>";
}

}  // namespace

class ThreeActsToolTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;
    // Built from the fixture's model and theme, so it has to go before fixture_; being declared
    // after it gives that order on destruction too.
    std::unique_ptr<PlanningView> host_;
    std::vector<std::string> chapters_;

    QString libraryPath() const { return fixture_->libraryPath(); }
    LibraryModel& model() const { return *fixture_->model; }
    QString sql(const QString& statement) const { return runSql(libraryPath(), statement); }
    // Null when the page holds some other widget; init() checks this once, so the tests use the
    // pointer unchecked.
    ThreeActsTool* tool() const { return qobject_cast<ThreeActsTool*>(host_->content()); }

private slots:
    void init() {
        fixture_ = std::make_unique<PlanningFixture>();
        auto& library = fixture_->library();
        chapters_ = fixture_->nameChapters({"Arrival", "The Keeper", "Storm"});
        // The counts add up to 100, so each chapter's word count is also its percentage of the
        // book.
        const int counts[] = {39, 36, 25};
        for (size_t i = 0; i < chapters_.size(); ++i) {
            library.librarySaveDocument(chapters_[i], quenbar::bindings::documentFromHtml(words(counts[i])));
            library.chapterSetAct(chapters_[i], uint32_t(i + 1));
        }
        // Written straight to the table to get a chapter without an act. Its 25 words still count
        // in the total: act 1 shows 39% (39 of 100), not 61% (39 of 64).
        sql("UPDATE chapter SET act=0 WHERE id='" + QString::fromStdString(chapters_[2]) + "'");
        // The statement above went past the model, so the list is read again before the view is
        // built from it.
        model().chapterList().reload();
        host_ = std::make_unique<PlanningView>(model(), fixture_->theme.theme, *model().selectedBook(),
                                               quenbar::Screen{"outline:three-act", "outline", "three-act",
                                                               "Three Acts", false});
        host_->resize(900, 700);
        host_->show();
        QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
        QVERIFY(tool());
    }
    void cleanup() {
        host_.reset();
        fixture_.reset();
    }

    void barsCardsAndPickers() {
        ThreeActsTool* view = tool();
        QStringList cards;
        for (QLabel* card : view->cards()) cards << card->text();
        // The difference is share minus ideal: 39 - 25 = +14 and 36 - 50 = -14. An act with no
        // words gets no difference at all.
        QCOMPARE(cards, (QStringList{"ACT1 \u00b7 39% \u00b7 Ideal: ~25% \u00b7 +14% vs ideal",
                                     "ACT2 \u00b7 36% \u00b7 Ideal: ~50% \u00b7 -14% vs ideal",
                                     "ACT3 \u00b7 0% \u00b7 Ideal: ~25%"}));
        QCOMPARE(view->bars().size(), size_t(3));
        QCOMPARE(view->bars()[0]->label()->text(), QStringLiteral("(39w \u00b7 1 ch)"));
        QCOMPARE(view->bars()[0]->bar()->fraction(), 0.39);
        QCOMPARE(view->unassigned()->text(), QStringLiteral("1 unassigned"));
        QVERIFY(view->unassigned()->isVisibleTo(view));

        QCOMPARE(view->pickerLabel(chapters_[1])->text(), QStringLiteral("The Keeper \u00b7 36w"));
        QCOMPARE(options(view->picker(chapters_[1])), (QStringList{"Act 1", "Act 2", "Act 3"}));
        QCOMPARE(view->picker(chapters_[1])->currentText(), QStringLiteral("Act 2"));
        QComboBox* loose = view->picker(chapters_[2]);
        QCOMPARE(options(loose), (QStringList{"Unassigned", "Act 1", "Act 2", "Act 3"}));
        QCOMPARE(loose->currentText(), QStringLiteral("Unassigned"));

        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test does
        // both. "Unassigned" holds index 0 here, which puts "Act 3" at 3.
        loose->setCurrentIndex(3);
        emit loose->activated(3);
        QCOMPARE(sql("SELECT act FROM chapter WHERE id='" + QString::fromStdString(chapters_[2]) + "'"),
                 QStringLiteral("3"));
        QCOMPARE(view->picker(chapters_[2]), loose);  // updated in place
        QCOMPARE(options(loose), (QStringList{"Act 1", "Act 2", "Act 3"}));
        QCOMPARE(loose->currentText(), QStringLiteral("Act 3"));
        QVERIFY(!view->unassigned()->isVisibleTo(view));
        // A share equal to the ideal also leaves the difference out.
        QCOMPARE(view->cards()[2]->text(), QStringLiteral("ACT3 \u00b7 25% \u00b7 Ideal: ~25%"));
    }

    void refusedActIsDrawnBack() {
        ThreeActsTool* view = tool();
        QComboBox* picker = view->picker(chapters_[0]);
        // The row goes behind the model's back, so the picker still offers a chapter that the
        // store can no longer update.
        sql("DELETE FROM chapter WHERE id='" + QString::fromStdString(chapters_[0]) + "'");
        // Without "Unassigned" in the list, index 2 is "Act 3". The refusal must raise an alert
        // and put the picker back on the stored act.
        picker->setCurrentIndex(2);
        emit picker->activated(2);
        QVERIFY(model().alert().has_value());
        QCOMPARE(picker->currentText(), QStringLiteral("Act 1"));
    }
};

QTEST_MAIN(ThreeActsToolTest)
#include "three_acts_tool_test.moc"
