// The milestone banner: the core's offer with its symbol, dismissal stored per book,
// and the action that opens the offered screen.

#include <QLabel>
#include <QToolButton>
#include <QtTest>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "progress/ManuscriptMilestoneBanner.h"
#include "support/planning_fixture.h"
#include "support/sql_shell.h"
#include "theme/Icons.h"

// Sets chapter word counts directly in the database, then builds a banner for the selected book
// and checks which offer it makes. The offer turns up some time after construction, so tests that
// expect one poll for it, and tests that expect none wait a fixed time first. Both dismiss() and
// act() clear the offer at once and leave a row in app_setting whose key joins the milestone and
// the book's id, which keeps the offer from returning.
class ManuscriptMilestoneBannerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;

    QString sql(const QString& statement) const { return runSql(fixture_->libraryPath(), statement); }
    LibraryModel& model() const { return *fixture_->model; }
    // The statement has no WHERE clause, so every chapter in the library gets the same count. The
    // model does not see a change made this way until reloadBooks(), so the banner must be built
    // after this call.
    void setWords(int words) {
        sql(QStringLiteral("UPDATE chapter SET word_count = %1").arg(words));
        model().reloadBooks();
    }

private slots:
    void initTestCase() { QVERIFY(icons::loadFont()); }
    void init() { fixture_ = std::make_unique<PlanningFixture>(); }
    void cleanup() { fixture_.reset(); }

    void noMilestoneNoBanner() {
        // One word below the 500 at which the next test gets its offer.
        setWords(499);
        ManuscriptMilestoneBanner banner(model(), *model().selectedBook());
        // The absence of an offer cannot be polled for, since it holds from the start. The wait
        // gives a late offer time to show up and fail the test.
        QTest::qWait(200);
        QVERIFY(!banner.offer());
        QVERIFY(banner.isHidden());
    }

    void dismissingIsRememberedForTheBook() {
        setWords(500);
        {
            // The inner block destroys this banner before the second one is built, so what the
            // second knows of the dismissal comes from stored data.
            ManuscriptMilestoneBanner banner(model(), *model().selectedBook());
            QTRY_VERIFY(banner.offer());
            QCOMPARE(banner.offer()->title, std::string("Check your draft for continuity"));
            QCOMPARE(banner.symbol(), QStringLiteral("shield"));
            QCOMPARE(banner.dismissButton()->accessibleName(), QStringLiteral("Dismiss Check your draft for continuity"));
            banner.dismiss();
            QVERIFY(!banner.offer());
        }
        QCOMPARE(sql(QString::fromStdString("SELECT value FROM app_setting WHERE key = 'milestone.guardian_nudge:" +
                                            fixture_->bookId() + "'")),
                 QStringLiteral("1"));
        ManuscriptMilestoneBanner reopened(model(), *model().selectedBook());
        QTest::qWait(200);
        QVERIFY(!reopened.offer());
    }

    void theActionOpensTheScreenAndRetiresTheOffer() {
        setWords(1000);
        ManuscriptMilestoneBanner banner(model(), *model().selectedBook());
        // At 1000 words the offer is words_1k and not the continuity check seen at 500, although
        // that one was never dismissed in this library.
        QTRY_VERIFY(banner.offer());
        QCOMPARE(banner.offer()->id, std::string("words_1k"));
        QCOMPARE(banner.symbol(), QStringLiteral("book"));
        banner.act();
        QCOMPARE(model().screenId(), std::string("analysis:ai-continuity"));
        QVERIFY(!banner.offer());
        // Counts rows instead of reading the value: it matters here that acting on the offer
        // leaves its key behind, just as dismissing does.
        QCOMPARE(sql(QString::fromStdString("SELECT COUNT(*) FROM app_setting WHERE key = 'milestone.words_1k:" +
                                            fixture_->bookId() + "'")),
                 QStringLiteral("1"));
    }
};

QTEST_MAIN(ManuscriptMilestoneBannerTest)
#include "manuscript_milestone_banner_test.moc"
