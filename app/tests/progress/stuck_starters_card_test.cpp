// The starters card below the chapter editor: offered after ten quiet minutes on the
// write screen, once a stall; "Not now" snoozes it in the core; a starter is typed
// into the chapter as one undo step.

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "../../core/tests/support/temp_dir.h"
#include "ProseEditor.h"
#include "ProseTextView.h"
#include "controls/ButtonStyles.h"
#include "draft/ChapterEditor.h"
#include "library/LibraryModel.h"
#include "progress/StuckStartersCard.h"
#include "support/themed_test.h"
#include "theme/Icons.h"

// Opens a chapter editor on a new book and works with the starters card found inside it. To avoid
// waiting ten minutes, the test passes chosen times to model_->checkStuckNudge(), counted from the
// last edit the model recorded, and then looks at the card or the model's flag. Snoozing runs on
// the real clock, because no clock is injected here. The editor is local to each test and so is
// gone before cleanup() drops the model and the fixture.
class StuckStartersCardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<LibraryModel> model_;

    std::string sql(const std::string& query) const {
        return quenbar::testing::sqlite3_cli(fixture_->dir.filePath("library.sqlite").toStdString(), query);
    }

private slots:
    void initTestCase() { QVERIFY(icons::loadFont()); }
    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        model_ = std::make_unique<LibraryModel>(
            fixture_->dir.filePath("library.sqlite").toStdString(), fixture_->prefs, std::nullopt, nullptr,
            [](LibraryModel::Library& library, const std::string& id) { return library.libraryChapterDocument(id); });
        // The library starts empty, and the editor needs a book to write in.
        model_->createBook("Book", "en");
    }
    void cleanup() {
        model_.reset();
        fixture_.reset();
    }

    void offeredOnceAStallAndSnoozedInTheCore() {
        ChapterEditor screen(*model_, fixture_->theme);
        screen.resize(960, 640);
        screen.show();
        auto* card = screen.findChild<StuckStartersCard*>();
        QVERIFY(card);
        QVERIFY(card->stallTimer()->isActive());
        // The card looks for a stall every three seconds. The calls below name their own times, so
        // the test does not depend on a tick.
        QCOMPARE(card->stallTimer()->interval(), 3000);
        QVERIFY(!card->card()->isVisible());
        QCOMPARE(card->startersMenu()->menu()->actions().size(), 6);

        // Ten quiet minutes after the last edit.
        auto* view = screen.proseEditor()->textView();
        view->insertText(QStringLiteral("The"));
        // The value is optional and is read without a check, so an edit has to come first; the
        // insertion above provides it.
        const int64_t last = *model_->lastInputMs();
        // One millisecond short of ten minutes, which is 600,000 ms.
        model_->checkStuckNudge(last + 599'999, true);
        QVERIFY(!card->card()->isVisible());
        model_->setFocusMode(true);
        // The stall is long enough, but focus mode holds the offer back. It is not used up either:
        // the same moment brings the card once focus mode is off.
        model_->checkStuckNudge(last + 600'000, true);
        QVERIFY(!model_->showStuckNudge());
        model_->setFocusMode(false);
        model_->checkStuckNudge(last + 600'000, true);
        QVERIFY(card->card()->isVisible());
        QCOMPARE(card->findChild<QLabel*>()->text(), QStringLiteral("Stuck? Pick a starter."));

        // The real clock is read on both sides of the click, since the exact moment of the snooze
        // is unknown. The stored time must lie two hours, 7,200,000 ms, after some moment between
        // the two readings.
        const int64_t before = LibraryModel::currentTimeMs();
        card->notNowButton()->click();
        const int64_t after = LibraryModel::currentTimeMs();
        QVERIFY(!card->card()->isVisible());
        const int64_t snoozed = std::stoll(sql("SELECT value FROM app_setting WHERE key = 'stuck.snoozed_until'"));
        QVERIFY(snoozed >= before + 7'200'000 && snoozed <= after + 7'200'000);
        // The same stall is not offered again.
        model_->checkStuckNudge(last + 10 * 600'000, true);
        QVERIFY(!model_->showStuckNudge());
    }

    void aStarterIsTypedAsOneUndoStep() {
        ChapterEditor screen(*model_, fixture_->theme);
        screen.resize(960, 640);
        screen.show();
        // The editor has to be in the active window for its text view to take the keyboard focus,
        // so the test waits for that before choosing a starter.
        QApplication::setActiveWindow(&screen);
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        auto* card = screen.findChild<StuckStartersCard*>();
        auto* view = screen.proseEditor()->textView();
        const QString before = view->toPlainText();
        card->choose(quenbar::bindings::starterPrompts().front());
        // The starter keeps its trailing space, so the writer can go straight on with the next
        // word.
        QCOMPARE(view->toPlainText(), before + QStringLiteral("The air smelled of "));
        // A single undo must remove the whole starter; if it were inserted in pieces, part of it
        // would remain and the last comparison would fail.
        view->undo();
        QCOMPARE(view->toPlainText(), before);
    }
};

QTEST_MAIN(StuckStartersCardTest)
#include "stuck_starters_card_test.moc"
