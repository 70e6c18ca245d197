// The editor measurement's paths that end before any timing counts: a missing argument,
// a missing or wrong fixture, and a capture folder that cannot be made.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "support/sql_shell.h"

namespace {

// The initial status of -1 is what a caller sees when the app hung, crashed or did not start, so
// such a run can't pass for one that ended with the expected code 1 or 2.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// The environment comes in by value, so forcing the locale changes the caller's copy of nothing.
Run runApp(const QStringList& arguments, QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) {
    // The system's error texts in English, whatever the session's language.
    environment.insert("LC_ALL", "C.UTF-8");
    QProcess app;
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(QUENBAR_APP_BINARY), arguments);
    // waitForFinished is false both after two minutes and when the program could not be started;
    // either way, as after a crash, the result is an empty Run with status -1.
    if (!app.waitForFinished(120000) || app.exitStatus() != QProcess::NormalExit) return {};
    return {app.exitCode(), QString::fromUtf8(app.readAllStandardOutput()), QString::fromUtf8(app.readAllStandardError())};
}

// The toolkit may warn about the session first; the measurement's message is the last line.
bool lastLineIs(const QString& output, const QString& line) {
    // The line break in front keeps a longer line that merely ends in the same words from
    // matching. The wanted line brings its own closing line break.
    return output == line || output.endsWith("\n" + line);
}

// Returns the path of the written library, or an empty string when the writer failed or took over
// two minutes; callers must check for that.
QString writeFixture(const QTemporaryDir& folder, const QString& name, int words) {
    const QString path = folder.filePath(name);
    QProcess writer;
    writer.start(QStringLiteral(QUENBAR_PERF_FIXTURE), {QStringLiteral(QUENBAR_SAMPLE_TEXT), path, QString::number(words)});
    if (!writer.waitForFinished(120000) || writer.exitCode() != 0) return {};
    return path;
}

}  // namespace

class EditorMeasurementTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        fixture_ = writeFixture(folder_, "fixture.sqlite", 150000);
        QVERIFY(!fixture_.isEmpty());
        // One word under the 150,000 that the app's refusal names, so this library sits just
        // beyond the limit.
        shortFixture_ = writeFixture(folder_, "short.sqlite", 149999);
        QVERIFY(!shortFixture_.isEmpty());
    }

    void endsBeforeAnyWindow_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const QString missing = folder_.filePath("none/library.sqlite");
        // An empty error text asks for an error stream with nothing in it, unlike the other rows,
        // where earlier warnings are tolerated.
        QTest::newRow("no library after the option") << QStringList{"--perf"} << 2 << QString();
        QTest::newRow("no file at the path") << QStringList{"--perf", missing} << 1
                                             << missing + ": No such file or directory\n";
        // The word after "--perf" is taken as a path even if it looks like an option, so no smoke
        // check starts here.
        QTest::newRow("the next option is the path")
            << QStringList{"--perf", "--smoke"} << 1 << QString("--smoke: No such file or directory\n");
        QTest::newRow("a book one word short")
            << QStringList{"--perf", shortFixture_} << 1
            << QString("The library holds no book \u201CA Study in Scarlet \u00B7 performance manuscript\u201D of "
                       "150,000 words.\n");
    }
    void endsBeforeAnyWindow() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, error);
        const Run run = runApp(arguments);
        QCOMPARE(run.status, status);
        if (error.isEmpty()) QCOMPARE(run.err, error);
        else QVERIFY2(lastLineIs(run.err, error), qPrintable(run.err));
        // The first line is printed once the chapter is drawn; nothing came that far.
        QCOMPARE(run.out, QString());
        QVERIFY(!QFile::exists(folder_.filePath("none")));
    }

    void captureFolderThatCannotBeMadeEndsTheRunAndLeavesTheFixture() {
        const QString before = runSql(fixture_, ".dump");
        // Two empty dumps would also be equal, so the comparison at the end needs proof that this
        // one has content.
        QVERIFY(before.contains("performance manuscript"));
        // A plain file as the parent makes creating the folder fail with "Not a directory",
        // whatever rights the user running the test has.
        QFile blocker(folder_.filePath("a-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUENBAR_PERF_CAPTURE_DIR", blocker.fileName() + "/pictures");

        const Run run = runApp({"--perf", fixture_}, environment);
        QCOMPARE(run.status, 1);
        QVERIFY2(lastLineIs(run.err, "Could not save the manuscript image: Not a directory\n"), qPrintable(run.err));
        QVERIFY2(QRegularExpression("^[0-9]+ words \\| load and draw [0-9]+ ms\n$").match(run.out).hasMatch(),
                 qPrintable(run.out));
        // The longest chapter is the one of about 50,000 words.
        const int words = run.out.section(' ', 0, 0).toInt();
        // The text before the first space is the count; anything that isn't a number becomes 0 and
        // falls outside the range.
        QVERIFY2(words > 45000 && words < 55000, qPrintable(run.out));
        QCOMPARE(runSql(fixture_, ".dump"), before);
    }

private:
    QTemporaryDir folder_;
    QString fixture_;
    QString shortFixture_;
};

QTEST_GUILESS_MAIN(EditorMeasurementTest)
#include "editor_measurement_test.moc"
