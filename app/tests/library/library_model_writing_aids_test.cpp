// The stuck-writer nudge over a real library: when a quiet spell on the writing
// screen brings it up, what hides it, and how dismissing it is stored.

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include "library/LibraryModel.h"
#include "support/sql_shell.h"

using quenbar::editor::ProseEdit;

namespace {

// Time is handed to the model instead of waited for: type() records an edit, lastInputMs gives its
// time, and checkStuckNudge is called with that time plus an offset. The second argument of the
// check says whether the window is in front. A case starts from the new folder and settings made
// in init, then gets its model from makeModel. The spell is 600,000 ms, which is 10 × 60 × 1,000,
// or ten minutes.
constexpr int64_t quietMs = 600'000;

}  // namespace

// What a case changes after the book opens and before the check.
using Setup = std::function<void(LibraryModel&)>;
// The data table keeps its cells as QVariant, so a column of callables needs this registration; it
// has to stand at global scope, before addColumn and QFETCH use the type.
Q_DECLARE_METATYPE(Setup)

class LibraryModelWritingAidsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Declared after dir_ so that it is destroyed first: members go in reverse order, and the
    // settings file lives in that folder.
    std::unique_ptr<QSettings> prefs_;

    QString libraryPath() const { return dir_->filePath("library.sqlite"); }
    // A model with a book open on its writing screen.
    std::unique_ptr<LibraryModel> makeModel() {
        auto model = std::make_unique<LibraryModel>(libraryPath().toStdString(), *prefs_, std::nullopt, nullptr, nullptr);
        // Creating the book also opens it, so type() has an open token to use straight away.
        model->createBook("Book", "en");
        return model;
    }
    // The edit carries the token of whatever is open, or an empty string when nothing is. The
    // capture returns an empty document, so the words of the edit travel in the text argument
    // alone.
    static void type(LibraryModel& model, const QString& text) {
        const auto capture = [] { return quenbar::editor::ProseSnapshot{quenbar::Document{}}; };
        model.noteTyping(ProseEdit{QString::fromStdString(model.openToken().value_or("")), text, capture});
    }

private slots:
    void init() {
        // The old settings write themselves out when destroyed: before their folder goes.
        prefs_.reset();
        dir_ = std::make_unique<QTemporaryDir>();
        prefs_ = std::make_unique<QSettings>(dir_->filePath("prefs.ini"), QSettings::IniFormat);
    }

    void theNudgeComesOnceAPauseAfterTenQuietMinutes() {
        auto model = makeModel();
        QVERIFY(model->currentScreen() && model->currentScreen()->mode == "write");
        QCOMPARE(model->lastInputMs(), std::nullopt);
        const int64_t before = LibraryModel::currentTimeMs();
        type(*model, "A first line");
        QVERIFY(model->lastInputMs() && *model->lastInputMs() >= before);
        const int64_t last = *model->lastInputMs();

        // Both sides of the limit: 599,999 ms after the edit is too early, and exactly 600,000 ms
        // is enough.
        model->checkStuckNudge(last + quietMs - 1, true);
        QVERIFY(!model->showStuckNudge());
        model->checkStuckNudge(last + quietMs, true);
        QVERIFY(model->showStuckNudge());
        // Showing the nudge uses up the recorded edit, and without one a later check has nothing
        // to measure from.
        QCOMPARE(model->lastInputMs(), std::nullopt);

        // Typing hides it, and the same pause never brings it twice.
        type(*model, "A first line, and more");
        QVERIFY(!model->showStuckNudge());
        const int64_t next = *model->lastInputMs();
        model->checkStuckNudge(next + quietMs, true);
        QVERIFY(model->showStuckNudge());
        model->setShowStuckNudge(false);
        // Ten quiet spells after the same edit nothing returns, because the first showing already
        // cleared its time.
        model->checkStuckNudge(next + 10 * quietMs, true);
        QVERIFY(!model->showStuckNudge());

        // Closing the chapter hides it and forgets the last edit.
        type(*model, "Once more");
        // Shown by hand, right after an edit, so that closing the chapter has both a visible nudge
        // and a recorded time to clear.
        model->setShowStuckNudge(true);
        model->selectChapter(std::nullopt);
        QVERIFY(!model->showStuckNudge());
        QCOMPARE(model->lastInputMs(), std::nullopt);
    }

    // A row spoils one condition and leaves the others met, so a failing row names the condition
    // that was ignored.
    void theNudgeStaysAway_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("active");
        const Setup nothing = [](LibraryModel&) {};
        QTest::newRow("before the first edit") << nothing << false << true;
        QTest::newRow("window not in front") << nothing << true << false;
        QTest::newRow("focus mode") << Setup([](LibraryModel& m) { m.setFocusMode(true); }) << true << true;
        QTest::newRow("another screen") << Setup([](LibraryModel& m) { m.setScreenId("outline:matrix"); }) << true << true;
        QTest::newRow("no screen") << Setup([](LibraryModel& m) { m.setScreenId(""); }) << true << true;
        QTest::newRow("turned off") << Setup([](LibraryModel& m) { m.library()->stuckSetOff(true); }) << true << true;
        // The snooze counts from the last edit, so this row needs typed to be true. The check
        // comes 6 × 600,000 = 3,600,000 ms later, still inside the 7,200,000 ms snooze.
        QTest::newRow("snoozed") << Setup([](LibraryModel& m) { m.library()->stuckSnooze(*m.lastInputMs()); }) << true
                                 << true;
        QTest::newRow("no library") << Setup([](LibraryModel& m) { m.setLibrary(nullptr); }) << true << true;
    }

    void theNudgeStaysAway() {
        QFETCH(Setup, setup);
        QFETCH(bool, typed);
        QFETCH(bool, active);
        auto model = makeModel();
        if (typed) type(*model, "Some words");
        // The row without an edit has no time of its own, so the current time stands in for it.
        const int64_t last = model->lastInputMs().value_or(LibraryModel::currentTimeMs());
        setup(*model);
        // Made after the setup has run, so that a change caused by the setup itself is not
        // counted.
        QSignalSpy shown(model.get(), &LibraryModel::showStuckNudgeChanged);
        model->checkStuckNudge(last + 6 * quietMs, active);
        QCOMPARE(shown.count(), 0);
        // A check that shows nothing must leave the recorded edit alone, or the nudge could not
        // come once the obstacle is gone.
        QCOMPARE(model->lastInputMs().has_value(), typed);
    }

    void dismissingSnoozesOrTurnsTheOffersOff() {
        auto model = makeModel();
        model->setShowStuckNudge(true);
        const int64_t before = LibraryModel::currentTimeMs();
        model->dismissStuckNudge(false);
        const int64_t after = LibraryModel::currentTimeMs();
        QVERIFY(!model->showStuckNudge());
        const auto snoozed = model->library()->stuckState();
        QVERIFY(!snoozed.off);
        // The model reads the clock itself, so the end of the snooze is bracketed by the times
        // before and after the call, plus 7,200,000 ms, or two hours.
        QVERIFY(snoozed.snoozedUntilMs >= before + 7'200'000 && snoozed.snoozedUntilMs <= after + 7'200'000);

        model->setShowStuckNudge(true);
        model->dismissStuckNudge(true);
        QVERIFY(!model->showStuckNudge());
        // Read from the library file by a separate query, which proves the choice was stored and
        // not just held by the model.
        QCOMPARE(runSql(libraryPath(), "SELECT value FROM app_setting WHERE key = 'stuck.off'"), QStringLiteral("1"));

        // Without a library there is nothing to store; the nudge just goes.
        model->setLibrary(nullptr);
        model->setShowStuckNudge(true);
        model->dismissStuckNudge(false);
        QVERIFY(!model->showStuckNudge());
    }

    void aFailedDismissalKeepsTheNudge() {
        auto model = makeModel();
        // The trigger aborts an insert of any setting whose key starts with "stuck.", so storing
        // either kind of dismissal fails while the rest of the library keeps working.
        QCOMPARE(runSql(libraryPath(), "CREATE TRIGGER refuse_stuck BEFORE INSERT ON app_setting "
                                       "WHEN NEW.key LIKE 'stuck.%' BEGIN SELECT RAISE(ABORT, 'injected'); END"),
                 QString());
        for (const bool forGood : {false, true}) {
            model->setShowStuckNudge(true);
            QVERIFY_THROWS_EXCEPTION(quenbar::CoreError, model->dismissStuckNudge(forGood));
            QVERIFY(model->showStuckNudge());
        }
        // Neither attempt left a trace: the offers are still on and no snooze is set.
        QCOMPARE(model->library()->stuckState(), (quenbar::StuckNudgeSettings{false, 0}));
        QVERIFY(!model->alert());  // the caller shows the failure
    }
};

QTEST_MAIN(LibraryModelWritingAidsTest)
#include "library_model_writing_aids_test.moc"
