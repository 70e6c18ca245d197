// The self check's helpers and runner, and "--smoke" run as a real copy of the
// app without a window server, on a home of its own that it must leave alone.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

#include "selfcheck/MemoryDefaults.h"
#include "selfcheck/Smoke.h"
#include "selfcheck/SmokeRun.h"

using quenbar::Stage;
using smoke::StageStep;

// Lets an optional stage travel through QVariant, which the test table's "expected" column needs.
// The macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<Stage>)

namespace {

// Compared with the whole of standard output, closing line break included, so a changed word or an
// extra line fails the test.
const QByteArray withoutWindowServer =
    "quenbar-core 0.1.0 ok: 4 words, text \"She was *not* amused.\", document ok, 4 stages, shell ok, saving ok, "
    "chapters ok (page title not checked), editor not checked, window chrome not checked (no window server in this "
    "session)\n";

// Turns a thrown exception into its text, so failures can be compared as strings. A body that
// passes gives a fixed text of its own, which lets passing cases share the same table. Something
// thrown that isn't a std::exception goes through to the caller.
std::string failureOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

// Runs phases with the temporary directory pointed at a folder of the test's; the line printed.
struct PhaseRun {
    int status = -1;
    QString line;
};
// Runs in the test's own process, so TMPDIR is changed for the whole process during the call and
// removed afterwards.
PhaseRun runPhases(const QString& temporary, const std::vector<smoke::SmokePhase>& phases) {
    qputenv("TMPDIR", temporary.toUtf8());
    std::FILE* out = std::tmpfile();
    PhaseRun run;
    run.status = smoke::runSmokeTest(phases, out);
    // The runner leaves the position behind what it wrote; without going back, the read would find
    // nothing.
    std::rewind(out);
    char buffer[1024] = {};
    // Takes the first line, with its line break. If nothing was printed, fgets gives null and the
    // line stays empty.
    run.line = QString::fromUtf8(std::fgets(buffer, sizeof buffer, out));
    std::fclose(out);
    qunsetenv("TMPDIR");
    return run;
}

// The folder name ends in the process id. As the phases run inside this process, the path is known
// beforehand, and a test can put something in its place before the run.
QString checkFolder(const QString& temporary) {
    return QDir(temporary).filePath("quenbar-smoke-" + QString::number(QCoreApplication::applicationPid()));
}

// cmp ends with 0 for equal bytes, 1 for a difference and 2 for trouble such as a missing file, so
// a file that has vanished counts as changed.
bool identical(const QString& a, const QString& b) {
    return QProcess::execute("cmp", {"-s", a, b}) == 0;
}

}  // namespace

class SmokeTest : public QObject {
    Q_OBJECT
private slots:
    void stageStep_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<std::optional<Stage>>("expected");
        // Both enums go into the table as plain ints and are cast back in the test, which spares
        // them a metatype.
        const auto row = [](const char* name, StageStep direction, Stage stage, bool empty, std::optional<Stage> expected) {
            QTest::newRow(name) << int(direction) << int(stage) << empty << expected;
        };
        // With no stages there is nothing to step to, so the answer is no stage, whatever the
        // current one is.
        row("an empty list has no next", StageStep::next, Stage::plan, true, std::nullopt);
        row("an empty list has no first", StageStep::first, Stage::plan, true, std::nullopt);
        row("next", StageStep::next, Stage::draft, false, Stage::revise);
        // In the order plan, draft, revise, prepare, the step after the last, prepare, comes round
        // to plan.
        row("next of the last wraps to the first", StageStep::next, Stage::prepare, false, Stage::plan);
        row("previous", StageStep::previous, Stage::revise, false, Stage::draft);
        row("previous of the first wraps to the last", StageStep::previous, Stage::plan, false, Stage::prepare);
        row("first", StageStep::first, Stage::revise, false, Stage::plan);
        row("last", StageStep::last, Stage::revise, false, Stage::prepare);
    }
    void stageStep() {
        QFETCH(int, direction);
        QFETCH(int, stage);
        QFETCH(bool, empty);
        QFETCH(std::optional<Stage>, expected);
        const std::vector<Stage> stages = empty ? std::vector<Stage>{}
                                                : std::vector<Stage>{Stage::plan, Stage::draft, Stage::revise, Stage::prepare};
        QVERIFY(smoke::stageStep(StageStep(direction), Stage(stage), stages) == expected);
    }

    // Plan isn't in the list, so there is no position to step from: next gives the first entry,
    // draft, and previous the last, revise.
    void aStageMissingFromTheListStepsToAnEnd() {
        const std::vector<Stage> two{Stage::draft, Stage::revise};
        QVERIFY(smoke::stageStep(StageStep::next, Stage::plan, two) == Stage::draft);
        QVERIFY(smoke::stageStep(StageStep::previous, Stage::plan, two) == Stage::revise);
    }

    void waitUntilAsksOnceMoreAtTheDeadline() {
        // With no time at all the loop asks once and stops; the last question decides.
        int asked = 0;
        // The first question makes the count 1 and is answered no; the one after the deadline
        // makes it 2 and is answered yes, so the wait succeeds with exactly two questions.
        smoke::waitUntil("the second question", 0, [&] { return ++asked >= 2; });
        QCOMPARE(asked, 2);

        QElapsedTimer clock;
        clock.start();
        // The clock starts before the wait does, so by the 50 ms deadline it has reached 50 and
        // the closing question is answered yes. Without that question this wait could fail by a
        // hair.
        smoke::waitUntil("the deadline", 0.05, [&] { return clock.elapsed() >= 50; });

        QCOMPARE(failureOf([] { smoke::waitUntil("the sky to fall", 0.03, [] { return false; }); }),
                 std::string("gave up waiting for the sky to fall"));
        // A condition that throws has not come true yet.
        int throwing = 0;
        // The first two calls throw and the third returns true, so the wait must swallow the
        // exceptions and go on asking.
        smoke::waitUntil("a read that works the third time", 1, [&] {
            if (++throwing < 3) throw std::runtime_error("not yet");
            return true;
        });
        QVERIFY(throwing >= 3);
    }

    // The bodies run while the table is being built; a row stores the text that came out, and the
    // test itself just compares two strings.
    void expectTexts_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const std::function<void()>& body, const char* text) {
            QTest::newRow(name) << QString::fromStdString(failureOf(body)) << QString::fromUtf8(text);
        };
        // The actual value is the first argument and the expected one the second, while the
        // message names them the other way round. A missing optional is written as nil.
        row("absent", [] { smoke::expect(std::optional<std::string>(), std::optional<std::string>("c1"), "the chapter"); },
            "the chapter: expected c1, got nil");
        row("stage case names", [] { smoke::expect(Stage::plan, Stage::draft, "the stage a new book opens on"); },
            "the stage a new book opens on: expected draft, got plan");
        row("optional panel", [] {
            smoke::expect(std::optional(quenbar::RailPanel::copilot), std::nullopt, "the panel");
        }, "the panel: expected nil, got copilot");
        row("flags", [] { smoke::expect(false, true, "Save once the disk has room"); },
            "Save once the disk has room: expected true, got false");
        row("numbers", [] { smoke::expect(uint64_t(5), uint64_t(6), "the word count while typing"); },
            "the word count while typing: expected 6, got 5");
        row("save states", [] {
            smoke::expect(LibraryModel::SaveState::failed, LibraryModel::SaveState::saved, "the save state");
        }, "the save state: expected saved, got failed");
        // Lists are written in brackets with commas between the entries, so a missing entry can be
        // seen in the message.
        row("lists", [] {
            smoke::expect(std::vector<std::string>{"b2"}, {"b2", "b3"}, "the list");
        }, "the list: expected [b2, b3], got [b2]");
        row("milestones", [] {
            smoke::expect(std::optional(quenbar::Milestone::chapterComplete),
                          std::optional(quenbar::Milestone::firstChapterComplete), "the milestone");
        }, "the milestone: expected firstChapterComplete, got chapterComplete");
        row("equal values pass", [] { smoke::expect(std::string("write:"), std::string("write:"), "the screen"); },
            "(nothing thrown)");
        // Unlike expect, require adds nothing: its text is the whole message.
        row("a fixed text", [] { smoke::require(false, "Delete didn't ask"); }, "Delete didn't ask");
        row("a stage without layout", [] { smoke::layoutFor(Stage::prepare, {}); }, "no layout for prepare");
        row("the injected failure", [] {
            smoke::SmokeFailures failures;
            failures.setLeft(1);
            failures.check();
        }, "The disk is full (smoke test).");
    }
    void expectTexts() {
        QFETCH(QString, failure);
        QFETCH(QString, expected);
        QCOMPARE(failure, expected);
    }

    // From 2, the first check throws and leaves 1, the second throws and leaves 0, and the third
    // passes. The count then stays at 0 and does not go below it.
    void injectedFailuresCountDown() {
        smoke::SmokeFailures failures;
        failures.check();  // none left: nothing happens
        failures.setLeft(2);
        QVERIFY_THROWS_EXCEPTION(smoke::SmokeFailures::DiskFull, failures.check());
        QCOMPARE(failures.remaining(), 1);
        QVERIFY_THROWS_EXCEPTION(smoke::SmokeFailures::DiskFull, failures.check());
        failures.check();
        QCOMPARE(failures.remaining(), 0);
    }

    // The working directory is an empty folder for the length of the test, so a store that wrote a
    // file under a relative path would leave it where the last line looks.
    void memoryDefaultsKeepValuesInMemoryOnly() {
        QTemporaryDir cwd;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(cwd.path());
        // Runs even when a failed check leaves the function early. It is declared after the
        // folder, so the old directory is restored before the folder is deleted.
        const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
        {
            // The block destroys the store before the folder is listed, so a write made on
            // destruction would be found too.
            MemoryDefaults defaults;
            QVERIFY(!defaults.value("openBookID").isValid());
            defaults.setValue("openBookID", "book");
            defaults.sync();
            QCOMPARE(defaults.value("openBookID").toString(), QString("book"));
            QVERIFY(!MemoryDefaults().contains("openBookID"));  // each store starts empty
            defaults.remove("openBookID");
            QVERIFY(!defaults.contains("openBookID"));
            // Still set when the store goes away, so there is something that could have been
            // written.
            defaults.setValue("a/b", 3);
        }
        QCOMPARE(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // An exception from a phase becomes the printed line and status 1, the phases after it are
    // skipped, and the check folder is removed all the same.
    void aFailingFirstPhaseEndsTheRun() {
        QTemporaryDir temporary;
        bool laterRan = false;
        QString folder;
        const PhaseRun run = runPhases(temporary.path(), {
            [&](smoke::SmokeRun& check) {
                // Noted from inside the phase, because the folder is gone by the time the run
                // returns.
                folder = check.folder;
                smoke::expect(Stage::plan, Stage::draft, "the stage a new book opens on");
            },
            [&](smoke::SmokeRun&) { laterRan = true; },
        });
        QCOMPARE(run.line, QString("quenbar-core failed: the stage a new book opens on: expected draft, got plan\n"));
        QCOMPARE(run.status, 1);
        QVERIFY(!laterRan);
        QCOMPARE(folder, checkFolder(temporary.path()));
        QVERIFY(!QFileInfo::exists(folder));
    }

    void theCheckFolderIsFreshAndPrivate() {
        QTemporaryDir temporary;
        int mode = 0;
        const PhaseRun passed = runPhases(temporary.path(), {[&](smoke::SmokeRun& check) {
            struct stat entry {};
            // lstat describes the entry itself and does not follow a link.
            QCOMPARE(::lstat(QFile::encodeName(check.folder).constData(), &entry), 0);
            // The mask drops the file type and keeps the permission bits, so 0700 means the owner
            // alone may enter, with no special bits set.
            mode = int(entry.st_mode & 07777);
            // The mode has been read by now; throwing ends the run with a line the test can
            // recognise.
            throw smoke::SmokeFailure("stop here");
        }});
        QCOMPARE(passed.line, QString("quenbar-core failed: stop here\n"));
        QCOMPARE(mode, 0700);

        // A folder already there, and a link, are someone else's: refused, named, left alone.
        const QString folder = checkFolder(temporary.path());
        // The inner folder is the witness: if the run emptied or replaced the folder it found,
        // this would be missing afterwards.
        QVERIFY(QDir().mkpath(folder + "/inside"));
        bool ran = false;
        const PhaseRun taken = runPhases(temporary.path(), {[&](smoke::SmokeRun&) { ran = true; }});
        QCOMPARE(taken.status, 1);
        QCOMPARE(taken.line, "quenbar-core failed: the check folder was already there: " + folder + "\n");
        QVERIFY(!ran);
        QVERIFY(QFileInfo::exists(folder + "/inside"));
        // The link made next needs this very path, and creating it would fail while the folder
        // stands there.
        QVERIFY(QDir(folder).removeRecursively());

        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(elsewhere.path(), folder));
        const PhaseRun linked = runPhases(temporary.path(), {[&](smoke::SmokeRun&) { ran = true; }});
        QCOMPARE(linked.line, "quenbar-core failed: the check folder is a link that was already there: " + folder + "\n");
        QVERIFY(!ran);
        // Both the link and the folder it points to must survive; a removal that followed the link
        // would have taken the target.
        QVERIFY(QFileInfo(folder).isSymLink());
        QVERIFY(QFileInfo::exists(elsewhere.path()));
    }

    // Builds a home with preferences and a library, copies both, runs the app there and compares
    // the bytes afterwards.
    void smokeWithoutAWindowServerLeavesTheWritersFilesAlone() {
        QTemporaryDir home;
        const QString config = home.filePath("config"), data = home.filePath("data"), temp = home.filePath("tmp");
        QVERIFY(QDir().mkpath(config + "/Quenbar") && QDir().mkpath(data) && QDir().mkpath(temp));
        const QString preferences = config + "/Quenbar/preferences.ini";
        {
            // QSettings writes its file at the latest when it is destroyed, so the block has to
            // end before the file is copied.
            QSettings store(preferences, QSettings::IniFormat);
            store.setValue("openBookID", "the writer's book");
            store.setValue("theme", "dark");
        }
        const QString library = home.filePath("Books/library.sqlite");
        {
            // This block also ends before the copy, so the library object is gone when its file is
            // read.
            quenbar::bindings::BookLibrary books(library.toStdString());
            books.libraryCreateProject("The writer's own");
        }
        QVERIFY(QFile::copy(preferences, home.filePath("preferences.before")));
        QVERIFY(QFile::copy(library, home.filePath("library.before")));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A display inherited from the session, or a platform forced by it, would give the app a
        // window server and so a different line of output.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("XDG_DATA_HOME", data);
        env.insert("XDG_CACHE_HOME", home.filePath("cache"));
        env.insert("TMPDIR", temp);
        env.insert("QUENBAR_LIBRARY", library);
        QProcess app;
        app.setProcessEnvironment(env);
        // After other arguments "--smoke" still runs the check.
        app.start(QUENBAR_APP_BINARY, {"--relaunched", "--smoke"});
        QVERIFY(app.waitForFinished(240000));
        // Read before the comparisons so that the app's own errors can be shown if the exit code
        // is wrong.
        const QByteArray errors = app.readAllStandardError();
        QCOMPARE(app.readAllStandardOutput(), withoutWindowServer);
        QVERIFY2(app.exitCode() == 0, errors.constData());

        QVERIFY(identical(preferences, home.filePath("preferences.before")));
        QVERIFY(identical(library, home.filePath("library.before")));
        // The first path is the app's folder under XDG_DATA_HOME; the next one is where it would
        // land if that variable were ignored and HOME used.
        QVERIFY(!QFileInfo::exists(data + "/Quenbar"));
        QVERIFY(!QFileInfo::exists(home.filePath(".local/share/Quenbar")));
        // The System filter adds entries an ordinary listing leaves out, such as broken links and
        // sockets.
        QCOMPARE(QDir(temp).entryList({"quenbar-smoke-*"}, QDir::AllEntries | QDir::System), QStringList());
    }
};

QTEST_MAIN(SmokeTest)
#include "smoke_test.moc"
