// The writer-tool engine: the core's script run in a bare script engine, its edge cases, the
// same JSON as Node gives, the watchdog, a missing engine, and tool runs stored through the core.

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/AppModule.h"
#include "writing_ai_service/CustomTools.h"
#include "writing_ai_service/ModelErrorException.h"
#include "writing_ai_service/ToolProblem.h"
#include "writing_fixture.h"

namespace {

using Library = CustomTools::Library;

// Qt's reader wants an array or object at the top level, so the text is wrapped in brackets and
// the first element taken. That lets a bare string or null through. Text that is no JSON, such as
// "undefined", leaves an empty array and gives an Undefined value.
QJsonValue parse(const QString& json) { return QJsonDocument::fromJson("[" + json.toUtf8() + "]").array().at(0); }

// Calls a script function with JSON-text arguments and gives its result as JSON text.
QString call(ToolScript& engine, const QString& function, const QStringList& jsonArguments) {
    // A null json means the function returned nothing. It is spelled "undefined" here so that a
    // case can tell it from the JSON text "null", which validation gives for a definition it
    // accepts.
    const ScriptValue result = CustomTools::callToolScript(function, jsonArguments, engine);
    return result.json.isNull() ? QString("undefined") : result.json;
}

// Ids and order count from 0 and titles from 1, so {"rain"} becomes id "c0", title "Ch 1", order 0
// and content "<p>rain</p>". The texts go into the markup unescaped, so a text with < or & would
// be read as HTML.
QString chaptersJson(const QStringList& texts) {
    QJsonArray chapters;
    for (int i = 0; i < texts.size(); ++i)
        chapters.push_back(QJsonObject{{"id", QString("c%1").arg(i)}, {"title", QString("Ch %1").arg(i + 1)},
                                       {"order", i}, {"content", "<p>" + texts[i] + "</p>"}});
    return QString::fromUtf8(QJsonDocument(chapters).toJson(QJsonDocument::Compact));
}

// Builds a book with one thread "T". The indexes are pasted in as JSON text, so they must be a
// complete array such as "[1,3]". Chapter marks count from 0, which makes 9 the last chapter of
// ten.
QString threadBook(int chapters, const QString& indexes, const QString& status = "open") {
    QStringList texts;
    for (int i = 0; i < chapters; ++i) texts << "x";
    return R"({"chapters":)" + chaptersJson(texts) + R"(,"threads":[{"id":"t","title":"T","status":")" + status +
           R"(","linkedChapterIndexes":)" + indexes + "}]}";
}

}  // namespace

// The class has no fields, so the slots share no engine, library or server through it. Slots that
// need a script engine make their own, which matters because one of them replaces the script's
// public object.
class CustomToolsTest : public QObject {
    Q_OBJECT
private slots:
    void theScriptsEdgeCases();
    void nodeGivesTheSameJson();
    void theEngineIsBareAndStopsARunawayCall();
    void aMissingEngineSaysSo();
    void modelJsonAndDefinitions();
    void aComputedToolOnTheSampleBookStoresATable();
    void anAiToolStoresTheSortedReplyAndACancelledRunNothing();
};

// Runs all calls through one engine, so a call that left something behind would show up in a later
// case. The attempt to overwrite a script function comes last, after the cases that depend on that
// function.
void CustomToolsTest::theScriptsEdgeCases() {
    auto engine = CustomTools::makeToolContext();
    ToolScript& e = *engine;
    const QString astral = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Each argument is JSON text of its own, so a string argument carries its own quotes: R"("")"
    // is the empty string, not a missing argument. The results are compared as exact text, which
    // makes key order, spacing and number format part of what is checked.
    const struct {
        const char* function;
        QStringList arguments;
        // Worked numbers: two adverbs in seven words give 2 / 7 * 1000 = 285.7, with "ugly" and
        // "sly" left out. Chapters of 1500 and 1 words give 1500 / 1501 = 99.9% and an average of
        // 750.5, shown as 751. "Rainy" does not count as "rain", and the one-letter term "x" gets
        // no column.
        QString result;
    } cases[] = {
        {"normalize", {"{}"},
         R"({"kind":"ai","metric":null,"metricInput":null,"name":"","description":"","instructions":"","context":{"chapters":"digest","storyBible":false,"characters":false,"outline":false},"outputSchema":null,"outputHint":""})"},
        {"validation", {R"({"name":"","kind":"ai"})"}, R"("Give the tool a name.")"},
        {"normalize", {R"({"kind":"computed","metric":"nope","name":"N","question":"?"})"},
         R"({"kind":"computed","metric":null,"metricInput":null,"name":"N","description":"","instructions":"","context":{"chapters":"digest","storyBible":false,"characters":false,"outline":false},"outputSchema":null,"outputHint":""})"},
        {"validation", {R"({"kind":"computed","metric":null,"name":"N"})"}, R"("Choose which measurement this tool should run.")"},
        {"validation", {R"({"kind":"computed","metric":"keywordCount","metricInput":" ","name":"N"})"},
         R"("Words or phrases to count — this tool needs something to count.")"},
        {"validation", {R"({"kind":"ai","name":"N","instructions":"Look","context":{"chapters":"none"}})"},
         R"("The tool needs something to read: chapters, the story bible, characters, or the outline.")"},
        {"validation", {R"({"kind":"ai","name":"N","instructions":"Look","context":{"chapters":"all"}})"},
         R"("Choose how much of the manuscript the tool reads.")"},
        {"validation", {R"({"kind":"ai","name":"N","instructions":"Look","context":{"chapters":"index"},"outputSchema":{"type":"array"}})"},
         R"("The output needs to be a set of named fields.")"},
        {"validation", {R"({"kind":"ai","name":"N","instructions":"Look","context":{"chapters":"index"},"outputSchema":{"type":"object","properties":{"a":{"type":"object","properties":{"b":{"type":"object","properties":{"c":{"type":"object","properties":{"d":{}}}}}}}}}})"},
         R"("The output format is nested too deeply.")"},
        {"validation", {R"({"kind":"ai","name":"N","instructions":"Look","context":{"chapters":"index"},"outputSchema":{"type":"object"}})"}, "null"},
        {"measure", {R"("keywordCount")", R"("")", "{\"chapters\":" + chaptersJson({"rain"}) + "}"},
         R"({"columns":[{"key":"note","label":""}],"rows":[],"summary":"Add a word or phrase for this tool to count."})"},
        {"measure", {R"("keywordCount")", R"("Rain, rain\nthunder, x")", "{\"chapters\":" + chaptersJson({"Rain fell. Rainy."}) + "}"},
         R"({"columns":[{"key":"chapter","label":"Chapter"},{"key":"rain","label":"rain","numeric":true},{"key":"thunder","label":"thunder","numeric":true},{"key":"total","label":"Total","numeric":true}],"rows":[{"chapter":"1. Ch 1","rain":1,"thunder":0,"total":1}],"summary":"\"rain\" appears most, 1 time. Not found at all: thunder."})"},
        {"measure", {R"("chapterBalance")", R"("")", "{\"chapters\":[]}"},
         R"({"columns":[{"key":"chapter","label":"Chapter"},{"key":"words","label":"Words","numeric":true},{"key":"vsMedian","label":"vs median","numeric":true},{"key":"note","label":""}],"rows":[],"summary":"No chapters to measure yet."})"},
        {"measure", {R"("adverbs")", R"("")", "{\"chapters\":" + chaptersJson({"An ugly sly dog ran sadly, really."}) + "}"},
         R"({"columns":[{"key":"chapter","label":"Chapter"},{"key":"per1000","label":"Per 1,000 words","numeric":true},{"key":"count","label":"Count","numeric":true},{"key":"examples","label":"Examples"}],"rows":[{"chapter":"1. Ch 1","per1000":285.7,"count":2,"examples":"sadly, really"}],"summary":"2 -ly adverbs in total. This is a count, not a verdict — some belong."})"},
        {"measure", {R"("wordsPerChapter")", R"("")", "{\"chapters\":" + chaptersJson({QString("w ").repeated(1500), "w"}) + "}"},
         R"({"columns":[{"key":"chapter","label":"Chapter"},{"key":"words","label":"Words","numeric":true},{"key":"share","label":"Share of book","numeric":true}],"rows":[{"chapter":"1. Ch 1","words":1500,"share":"99.9%"},{"chapter":"2. Ch 2","words":1,"share":"0.1%"}],"summary":"1,501 words across 2 chapters, averaging 751."})"},
        {"measure", {R"("nope")", R"("")", "{\"chapters\":[]}"}, "undefined"},
    };
    // The comparison runs in the order of the table and returns from the test at the first
    // mismatch, so later cases stay unchecked until that one passes.
    for (const auto& c : cases) QCOMPARE(call(e, c.function, c.arguments), c.result);

    // Keywords: repeats in other capitals and one-letter terms drop out, a thirteenth term is ignored.
    QStringList terms{"Rain", "rain", "r"};
    // "rain" and "r" drop out, so "Rain" and term1 to term11 fill the twelve places and term12 is
    // the thirteenth.
    for (int i = 1; i <= 12; ++i) terms << QString("term%1").arg(i);
    // The terms are joined into a JSON string by hand, which works because none holds a quote or
    // backslash. No chapters are needed, since the columns are listed even when there are no rows.
    const QString counted = call(e, "measure", {R"("keywordCount")", "\"" + terms.join(',') + "\"", "{\"chapters\":[]}"});
    // The closing quote belongs to the searched text; without it a longer key with the same
    // beginning would match too.
    QVERIFY(counted.contains(R"({"key":"term11")"));
    QVERIFY(!counted.contains(R"({"key":"term12")"));

    // A name is cut to 60 units, one fewer when the last would split a surrogate pair.
    const auto nameOf = [&](const QString& name) {
        // The name travels inside a document written by Qt, which takes care of the escaping, and
        // the result is parsed back so that its length is counted in QString units.
        return parse(call(e, "normalize", {QString::fromUtf8(QJsonDocument(QJsonObject{{"name", name}}).toJson())}))["name"]
            .toString();
    };
    QCOMPARE(nameOf(QString(70, 'n')), QString(60, 'n'));
    // The astral character takes two units, so the name has 61. A cut at 60 would keep half of the
    // pair; the result therefore stops at 59.
    QCOMPARE(nameOf(QString(59, 'n') + astral), QString(59, 'n'));

    // Thread states by chapter marks.
    const struct {
        // All threads here are open. A single mark gives "Raised once" in chapter 1 of ten but
        // "Never closed" in the last one, while a book of one chapter stays at "Raised once"
        // although its mark is also in the last chapter. Marks 6 and 7 of ten are recent enough
        // for "Active"; 1 and 3 are not.
        int chapters;
        QString indexes;
        QString state;
    } threads[] = {{1, "[0]", "Raised once"}, {10, "[1]", "Raised once"}, {10, "[1,3]", "Gone quiet"},
                   {10, "[1,9]", "Never closed"}, {10, "[9]", "Never closed"}, {10, "[0,2]", "Gone quiet"},
                   {10, "[]", "Not tracked"}, {10, "[6,7]", "Active"}};
    for (const auto& t : threads) {
        const QJsonValue result = parse(call(e, "measure", {R"("threadCoverage")", R"("")", threadBook(t.chapters, t.indexes)}));
        // A missing row or key reads as an empty string, so a result of another shape fails the
        // comparison instead of crashing.
        QCOMPARE(result["rows"][0]["health"].toString(), t.state);
    }

    // Exactly 1.6 times the median is no outlier; a little more is.
    const auto noteOf = [&](int words) {
        // Two chapters of 10 words hold the median at 10 as long as the third has at least 10. The
        // limit is then 1.6 * 10 = 16 words, so 16 gets no note and 17 does.
        const QString book = "{\"chapters\":" + chaptersJson({QString("w ").repeated(10), QString("w ").repeated(10),
                                                              QString("w ").repeated(words)}) + "}";
        // Row 2 is the third chapter, the one whose length varies.
        return parse(call(e, "measure", {R"("chapterBalance")", R"("")", book}))["rows"][2]["note"].toString();
    };
    QCOMPARE(noteOf(16), QString());
    QCOMPARE(noteOf(17), QString("much longer"));

    // Forty-one fields in all are too many.
    QJsonObject properties;
    // The fields f0 to f40 lie side by side, so the nesting rule cannot be what refuses this
    // schema.
    for (int i = 0; i < 41; ++i) properties.insert(QString("f%1").arg(i), QJsonObject{{"type", "string"}});
    // Name, instructions and context are all filled in, because validation reports one problem and
    // a gap there could hide the one about the schema.
    const QJsonObject wide{{"kind", "ai"}, {"name", "N"}, {"instructions", "Look"},
                           {"context", QJsonObject{{"chapters", "index"}}},
                           {"outputSchema", QJsonObject{{"type", "object"}, {"properties", properties}}}};
    QCOMPARE(call(e, "validation", {QString::fromUtf8(QJsonDocument(wide).toJson())}), QString(R"("The output format has too many fields.")"));

    // The script's public object is read-only.
    QCOMPARE(e.evaluate("QuenbarTools.normalize = null; typeof QuenbarTools.normalize", {}).value.text, QString("function"));
}

// Runs the same calls through the app's engine and through Node and compares the texts line by
// line. It needs a "nodejs" command on the path. A difference in number format, key order or
// escaping between the two engines fails here.
void CustomToolsTest::nodeGivesTheSameJson() {
    QTemporaryDir dir;
    QFile script(dir.filePath("custom_tools.js"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QByteArray::fromStdString(quenbar::bindings::customToolRuntime()));
    // Closing writes out what is still buffered; Node opens this file from another process and
    // would otherwise find it short or empty. The same holds for the driver and the call list.
    script.close();

    // The book mixes awkward input: marks out of order and repeated ([3,1,1]), a resolved thread
    // with no marks, a mark in the last of six chapters (5), a card without a chapter, and null
    // fields.
    const QString book = R"({"chapters":)" + chaptersJson({"One", "Two", "Three", "Four", "Five", "Six"}) +
                         R"(,"threads":[{"id":"a","title":"Heist","status":"open","linkedChapterIndexes":[3,1,1]},)"
                         R"({"id":"b","title":"Love","status":"resolved","linkedChapterIndexes":[]},)"
                         R"({"id":"c","title":"Debt","status":"open","linkedChapterIndexes":[5]}],)"
                         R"("outlineCards":[{"title":"Arrival","chapterId":"c0","summary":null,"pov":null,"location":null},)"
                         R"({"title":"Loose","chapterId":null,"summary":"s","pov":null,"location":null}]})";
    // Some definitions carry values of the wrong type on purpose, such as outline 1, context "x"
    // and an array as the output schema. The last call leaves out the threads altogether.
    const QList<QPair<QString, QStringList>> calls{
        {"catalog", {}},
        {"normalize", {"{}"}},
        {"normalize", {R"({"kind":"computed","metric":"keywordCount","metricInput":"  rain, storm ","name":"  Rain  ","context":{"chapters":"index","outline":1}})"}},
        {"normalize", {R"({"kind":"ai","name":"Tone","instructions":"Judge","outputSchema":[1],"context":"x","outputHint":"List"})"}},
        {"validation", {R"({"kind":"ai","name":"Tone","instructions":" ","context":{"chapters":"digest"}})"}},
        {"validation", {R"({"kind":"computed","metric":"outlineCoverage","name":"Cover"})"}},
        {"measure", {R"("threadCoverage")", R"("")", book}},
        {"measure", {R"("outlineCoverage")", R"("")", book}},
        {"measure", {R"("threadCoverage")", R"("")", R"({"chapters":[]})"}},
    };
    QJsonArray driverCalls;
    auto engine = CustomTools::makeToolContext();
    QStringList expected;
    for (const auto& [function, arguments] : calls) {
        QJsonArray args;
        // Node gets parsed values and the app's engine gets the text as written. QJsonObject keeps
        // its keys sorted, so Node may see an argument's keys in another order. A new case whose
        // result repeats an input object could differ for that reason alone.
        for (const QString& a : arguments) args.push_back(QJsonDocument::fromJson("[" + a.toUtf8() + "]").array().at(0));
        driverCalls.push_back(QJsonObject{{"fn", function}, {"args", args}});
        expected << call(*engine, function, arguments);
    }
    QFile driver(dir.filePath("driver.js"));
    QVERIFY(driver.open(QIODevice::WriteOnly));
    // The script runs in a new context whose global object is box, which is where QuenbarTools
    // turns up. Arguments 2 and 3 are the script and the call list, after node itself and the
    // driver. JSON.stringify escapes line breaks inside strings, so each result stays on one line.
    driver.write(R"(const vm = require("vm"); const fs = require("fs"); const box = {};
vm.runInNewContext(fs.readFileSync(process.argv[2], "utf8"), box);
for (const c of JSON.parse(fs.readFileSync(process.argv[3], "utf8")))
  process.stdout.write(JSON.stringify(box.QuenbarTools[c.fn].apply(null, c.args)) + "\n");
)");
    driver.close();
    QFile input(dir.filePath("calls.json"));
    QVERIFY(input.open(QIODevice::WriteOnly));
    input.write(QJsonDocument(driverCalls).toJson(QJsonDocument::Compact));
    input.close();

    QProcess node;
    node.start("nodejs", {driver.fileName(), script.fileName(), input.fileName()});
    // This is also false when Node could not be started, so a machine without it fails the test
    // here.
    QVERIFY(node.waitForFinished(60000));
    QCOMPARE(node.exitCode(), 0);
    // The output ends in a line break; without skipping empty parts the list would hold one entry
    // too many.
    const QStringList lines = QString::fromUtf8(node.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // A failed comparison leaves the test, so the loop below cannot index past the end of the
    // expected list.
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i) QCOMPARE(lines[i], expected[i]);
}

void CustomToolsTest::theEngineIsBareAndStopsARunawayCall() {
    auto engine = CustomTools::makeToolContext();
    // typeof gives "undefined" for a name that was never declared instead of throwing, so it can
    // ask for host functions of browsers and Node by name.
    for (const char* name : {"XMLHttpRequest", "require", "Intl", "process", "setTimeout"})
        QCOMPARE(engine->evaluate(QString("typeof ") + name, {}).value.text, QString("undefined"));

    engine->evaluate("QuenbarTools = { spin: function () { for (;;) {} }, ok: function () { return 1; } };", {});
    QString problem;
    try {
        // No failure line is needed after this call: if it came back normally, problem would stay
        // empty and the comparison below would fail.
        CustomTools::callToolScript("spin", {}, *engine);
    } catch (const ToolProblem& p) {
        problem = p.message;
    }
    QCOMPARE(problem, QString("The tool script took too long and was stopped."));
    // The same engine must go on working after a stopped call, so the stop may not carry over into
    // the next one.
    QCOMPARE(CustomTools::callToolScript("ok", {}, *engine).json, QString("1"));

    engine->evaluate("QuenbarTools = { fail: function () { throw new TypeError('bad input'); } };", {});
    try {
        CustomTools::callToolScript("fail", {}, *engine);
        QFAIL("a throwing function came back");
    } catch (const ToolProblem& p) {
        // A script error arrives as a ToolProblem whose message is the error's type and text.
        QCOMPARE(p.message, QString("TypeError: bad input"));
    }
}

void CustomToolsTest::aMissingEngineSaysSo() {
    app_module::treatAsMissingForTesting("script");
    // The setting is global and outlives this slot. The guard resets it on every way out,
    // including the early return of a failed check, since later slots need the engine.
    const auto restore = qScopeGuard([] { app_module::treatAsMissingForTesting(nullptr); });
    try {
        CustomTools::makeToolContext();
        QFAIL("a context came without its engine");
    } catch (const ToolProblem& p) {
        QCOMPARE(p.message, app_module::unavailableText());
    }
}

void CustomToolsTest::modelJsonAndDefinitions() {
    // The fence with its language mark is removed and the object written back compactly with
    // sorted keys, so "a" comes before "b" although the reply had them the other way round.
    QCOMPARE(CustomTools::toolJSONText(CustomTools::parseToolJSON("```json\n{\"b\": 1, \"a\": [true]}\n```")),
             QString(R"({"a":[true],"b":1})"));
    // With no line break after the opening fence the reply is refused, even though the JSON inside
    // is valid.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, CustomTools::parseToolJSON("```{\"a\":1}```"));
    try {
        // An array is valid JSON but not an object of named fields, so it counts as an invalid
        // model response. The bare string below is refused with the same exception type.
        CustomTools::parseToolJSON("[1]");
        QFAIL("an array was read as a tool");
    } catch (const ModelErrorException& e) {
        QCOMPARE(e.error.kind, ModelError::Kind::invalidResponse);
    }
    QVERIFY_THROWS_EXCEPTION(ModelErrorException, CustomTools::parseToolJSON("\"text\""));

    auto engine = CustomTools::makeToolContext();
    // The result has the defaults filled in, as normalize does, but its keys are sorted: "context"
    // comes first here, while the script itself puts "kind" first.
    QCOMPARE(CustomTools::validatedToolDefinition({{"kind", "computed"}, {"metric", "wordsPerChapter"}, {"name", "Lengths"}}, *engine),
             QString(R"({"context":{"chapters":"digest","characters":false,"outline":false,"storyBible":false},"description":"","instructions":"","kind":"computed","metric":"wordsPerChapter","metricInput":null,"name":"Lengths","outputHint":"","outputSchema":null})"));
    try {
        CustomTools::validatedToolDefinition({{"kind", "ai"}, {"name", "Tone"}}, *engine);
        QFAIL("an AI tool without instructions was valid");
    } catch (const ToolProblem& p) {
        QCOMPARE(p.message, QString("The tool needs instructions — what should it look for?"));
    }
    const QJsonArray catalog = CustomTools::toolMetricCatalog();
    // The number is fixed, so adding or removing a metric means changing it here as well.
    QCOMPARE(catalog.size(), 12);
    QCOMPARE(catalog.at(0).toObject().value("input").toObject().value("placeholder").toString(), QString("rain, thunder, the storm"));
}

void CustomToolsTest::aComputedToolOnTheSampleBookStoresATable() {
    QTemporaryDir dir;
    auto library = std::make_shared<Library>(dir.filePath("library.sqlite").toStdString());
    const std::string book = library->sampleBook().book.id;
    WritingFixture f;
    f.start();
    // With no id and no version this installs a new tool. The definition is taken as given and
    // holds just three fields.
    const auto tool = library->customToolInstall(std::nullopt, std::nullopt,
                                                 R"({"kind":"computed","metric":"wordsPerChapter","name":"Lengths"})");
    // Stays empty until the callback has run. The first alternative holds the stored JSON text,
    // the second a failure with its message.
    std::optional<CustomTools::Outcome<QString>> outcome;
    CustomTools::runWriterTool(tool, library, book, *f.connection, [&](const auto& o) { outcome = o; });
    QVERIFY(WritingFixture::waitFor([&] { return outcome.has_value(); }));
    // Checked before the first alternative is read, so a failed run shows its own message instead
    // of a variant exception.
    if (const auto* failure = std::get_if<1>(&*outcome)) QFAIL(qPrintable(failure->message));
    // Output is filed under book, tool and tool version, and must be the very text that was
    // reported.
    QCOMPARE(library->customToolOutputSaved(book, tool.id, tool.version), std::optional(std::get<0>(*outcome).toStdString()));

    QProcess python;
    // A second JSON reader confirms the text. It prints the number of columns and rows, the type
    // of the summary and the first chapter label.
    python.start("python3", {"-c", "import json, sys\nd = json.load(sys.stdin)\nprint(len(d['columns']), len(d['rows']), "
                                   "type(d['summary']).__name__, d['rows'][0]['chapter'])"});
    python.write(std::get<0>(*outcome).toUtf8());
    // json.load reads until its input ends; without closing the channel Python would keep waiting
    // until the timeout.
    python.closeWriteChannel();
    QVERIFY(python.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), QString("3 14 str 1. Mr. Sherlock Holmes"));

    // A metric outside the catalogue stores nothing.
    const auto broken = library->customToolInstall(std::nullopt, std::nullopt, R"({"kind":"computed","metric":"nope","name":"Broken"})");
    // Without the reset the wait below would end at once on the outcome of the first run.
    outcome.reset();
    CustomTools::runWriterTool(broken, library, book, *f.connection, [&](const auto& o) { outcome = o; });
    QVERIFY(WritingFixture::waitFor([&] { return outcome.has_value(); }));
    QCOMPARE(std::get<1>(*outcome).message, QString("The provider returned an unreadable response."));
    QCOMPARE(library->customToolOutputSaved(book, broken.id, broken.version), std::nullopt);
}

void CustomToolsTest::anAiToolStoresTheSortedReplyAndACancelledRunNothing() {
    QTemporaryDir dir;
    auto library = std::make_shared<Library>(dir.filePath("library.sqlite").toStdString());
    const std::string book = library->libraryCreateProject("Dune").id;
    // The server handler and the test run on different threads, hence the atomics. Both are
    // declared before the fixture, so they still exist while the fixture and its server are taken
    // down.
    std::atomic<bool> hold{false};
    std::atomic<bool> release{false};
    WritingFixture f;
    f.server.post("/v1/chat/completions", [&](const auto&, auto& res) {
        while (hold && !release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The model's answer is JSON text inside a JSON string, with spaces and with "findings"
        // before "a", so sorting and compacting are visible in the stored result.
        res.set_content(R"({"choices":[{"message":{"content":"{\"findings\": [], \"a\": \"x\"}"}}]})", "application/json");
    });
    f.start();
    f.choose(ModelService::openAI);
    f.saveKey(ModelService::openAI, "sk-test");
    const auto tool = library->customToolInstall(
        std::nullopt, std::nullopt,
        R"({"kind":"ai","name":"Gaps","instructions":"Find gaps.","outputHint":"A list.","context":{"chapters":"index"},"outputSchema":{"type":"object","properties":{"findings":{"type":"array"}}}})");

    std::optional<CustomTools::Outcome<QString>> outcome;
    CustomTools::runWriterTool(tool, library, book, *f.connection, [&](const auto& o) { outcome = o; });
    QVERIFY(WritingFixture::waitFor([&] { return outcome.has_value(); }));
    // "a" is not in the tool's schema, yet it is kept: the reply is sorted, not cut down to the
    // schema.
    QCOMPARE(std::get<0>(*outcome), QString(R"({"a":"x","findings":[]})"));
    QCOMPARE(library->customToolOutputSaved(book, tool.id, tool.version), std::optional<std::string>(R"({"a":"x","findings":[]})"));
    const QJsonObject sent = QJsonDocument::fromJson(QByteArray::fromStdString(f.server.captured().back().body)).object();
    const QJsonArray messages = sent.value("messages").toArray();
    // Only the end of the first message is compared: instructions, output hint and schema, in that
    // order and on separate lines. The schema is written with sorted keys, so "properties"
    // precedes "type".
    QVERIFY(messages.at(0).toObject().value("content").toString().endsWith(
        "\nFind gaps.\nA list.\nReturn an object following this JSON schema: "
        R"({"properties":{"findings":{"type":"array"}},"type":"object"})"));
    // With chapters set to "index" the model gets a numbered list of titles with word counts. The
    // new project has one empty chapter, hence 0 words.
    QCOMPARE(messages.at(1).toObject().value("content").toString(), QString("NOVEL: Dune\n\n1 of 1 chapters in manuscript order\n1. Chapter 1 (0 words)"));

    // Cancelled while the model answers: nothing is stored and nothing is reported.
    const auto second = library->customToolInstall(tool.id, tool.version, tool.definition);
    // Set before the run starts; otherwise the server could answer before the cancel.
    hold = true;
    outcome.reset();
    const int before = int(f.server.captured().size());
    auto task = CustomTools::runWriterTool(second, library, book, *f.connection, [&](const auto& o) { outcome = o; });
    // The request has reached the server while its handler is still held, so the cancel falls in
    // the middle of the exchange.
    QVERIFY(WritingFixture::waitFor([&] { return int(f.server.captured().size()) > before; }));
    task.cancel();
    // Released after the cancel, so the answer comes too late to count and the handler thread can
    // finish.
    release = true;
    // That nothing happens cannot be waited for, so a late answer gets 200 ms of running event
    // loop in which to show up.
    QTest::qWait(200);
    QVERIFY(!outcome.has_value());
    QCOMPARE(library->customToolOutputSaved(book, second.id, second.version), std::nullopt);
}

QTEST_MAIN(CustomToolsTest)
#include "custom_tools_test.moc"
