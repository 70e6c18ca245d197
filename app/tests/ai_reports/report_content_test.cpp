// The decoded report tree, its shared helpers, the copy texts and the list filters,
// over small stored-result fixtures.

#include <QLocale>
#include <QTest>

#include "ai_reports/ReportActions.h"
#include "ai_reports/ReportContent.h"
#include "ai_reports/ReportFilter.h"

// Checks the path from stored JSON text to what a report shows and copies. decode() builds a tree
// of texts, lists and objects, with numbers, booleans and null already readable as text, and the
// helpers for titles, labels, copy texts and filters work on that tree. Most cases are tables,
// where QtTest pairs a function with the rows from its _data twin. The default locale is shared by
// the whole process, so it is set again before each test.
class ReportContentTest : public QObject {
    Q_OBJECT
private slots:
    // One test switches to German. Without this reset, 12000 could read 12.000 in a later test
    // instead of 12,000.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void decodesEveryScalarAsText_data();
    void decodesEveryScalarAsText();
    void decodeRefusesWhatIsNotOneValue_data();
    void decodeRefusesWhatIsNotOneValue();
    void numbersFollowTheLocale();
    void membersShowInCodePointOrder();
    void textValueAndDisplayTitle();
    void keyLabels_data();
    void keyLabels();
    void copyTextsOfListedPaths_data();
    void copyTextsOfListedPaths();
    void compositeCopyTexts_data();
    void compositeCopyTexts();
    void filterValues();
};

void ReportContentTest::decodesEveryScalarAsText_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("text");
    QTest::newRow("string") << R"("a \"b\"")" << R"(a "b")";
    QTest::newRow("whole number") << "7" << "7";
    // A whole value drops its fraction, so 7.0 and 7 read the same.
    QTest::newRow("whole double") << "7.0" << "7";
    QTest::newRow("fraction") << "0.25" << "0.25";
    QTest::newRow("trailing zero") << "2.50" << "2.5";
    QTest::newRow("grouped") << "12000" << "12,000";
    // The sign of a negative zero is dropped, so no "-0" is shown.
    QTest::newRow("negative zero") << "-0.0" << "0";
    QTest::newRow("true") << "true" << "Yes";
    // Spaces around the value are allowed.
    QTest::newRow("false") << " false " << "No";
    QTest::newRow("null") << "null" << "\u2014";
}

void ReportContentTest::decodesEveryScalarAsText() {
    QFETCH(QString, json);
    QFETCH(QString, text);
    const ReportContent content = ReportContent::decode(json);
    QVERIFY(content.isText());
    QCOMPARE(content.textPayload(), text);
}

void ReportContentTest::decodeRefusesWhatIsNotOneValue_data() {
    QTest::addColumn<QString>("json");
    QTest::newRow("empty") << "";
    // Putting brackets around the text is a common way to parse a lone scalar. It would turn this
    // into the valid array [1,2], so a decoder has to make sure it got one value.
    QTest::newRow("two values") << "1,2";
    QTest::newRow("trailing comma") << "1,";
    // In brackets this becomes [1],[2], two arrays side by side and not one document.
    QTest::newRow("closing bracket") << "1],[2";
    QTest::newRow("prose") << "Here is your report";
    QTest::newRow("unclosed") << R"({"a": [1, 2})";
}

void ReportContentTest::decodeRefusesWhatIsNotOneValue() {
    QFETCH(QString, json);
    QVERIFY_THROWS_EXCEPTION(ReportContent::DecodeError, ReportContent::decode(json));
}

void ReportContentTest::numbersFollowTheLocale() {
    // Set before decoding, so the German format applies whether numbers are formatted while
    // decoding or when read.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const ReportContent content = ReportContent::decode("[7.5, 12000, true, [], {}]");
    QVERIFY(content.isArray());
    QCOMPARE(content.elements().size(), size_t(5));
    QCOMPARE(content.elements()[0].textPayload(), "7,5");
    QCOMPARE(content.elements()[1].textPayload(), "12.000");
    // Words don't follow the locale: true is still "Yes".
    QCOMPARE(content.elements()[2].textPayload(), "Yes");
    // An empty list and an empty object stay distinct and don't turn into empty text.
    QVERIFY(content.elements()[3].isArray() && content.elements()[3].elements().empty());
    QVERIFY(content.elements()[4].isObject() && content.elements()[4].members().empty());
}

void ReportContentTest::membersShowInCodePointOrder() {
    // Capitals come before small letters, as Z is U+005A and a is U+0061. The last two tell code
    // points from UTF-16 units: the emoji U+1F600 is stored starting with the unit D83D, which is
    // below FB01, so a plain QString comparison would put it first.
    const QStringList expected{"Zeta", "alpha", "beta", "\uFB01", "\U0001F600"};
    const ReportContent one = ReportContent::decode(
        R"({"beta": 1, "\ud83d\ude00": 5, "alpha": 2, "Zeta": 3, "\ufb01": 4})");
    // The same members written in another order, to show that the order in the document has no
    // effect.
    const ReportContent other = ReportContent::decode(
        R"({"\ufb01": 4, "Zeta": 3, "alpha": 2, "\ud83d\ude00": 5, "beta": 1})");
    QCOMPARE(one.sortedKeys(), expected);
    QCOMPARE(other.sortedKeys(), expected);
    QVERIFY(ReportContent::decode("[1]").sortedKeys().isEmpty());
}

void ReportContentTest::textValueAndDisplayTitle() {
    const ReportContent entry =
        ReportContent::decode(R"({"title": "", "name": "Mara", "tags": ["a"], "note": "", "score": 3})");
    // A member that is present but empty gives an empty text, while a missing one gives nothing.
    QCOMPARE(entry.textValue("note"), std::optional<QString>(QString()));
    QCOMPARE(entry.textValue("score"), std::optional<QString>("3"));
    // A list is not text, so it reads like a missing member.
    QCOMPARE(entry.textValue("tags"), std::nullopt);
    QCOMPARE(entry.textValue("missing"), std::nullopt);
    // An empty title is skipped for the next key.
    QCOMPARE(entry.displayTitle(), std::optional<QString>("Mara"));
    // A title that is a list is passed over just like an empty one, and "stage" serves instead.
    QCOMPARE(ReportContent::decode(R"({"title": ["x"], "stage": "Draft"})").displayTitle(),
             std::optional<QString>("Draft"));
    QCOMPARE(ReportContent::decode(R"({"summary": "x"})").displayTitle(), std::nullopt);
    // A bare text has no members, even when it happens to spell a title key.
    QCOMPARE(ReportContent::decode(R"("title")").displayTitle(), std::nullopt);
    QCOMPARE(ReportContent::decode(R"("x")").textValue("x"), std::nullopt);
}

void ReportContentTest::keyLabels_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::newRow("camel") << "retroactiveMeaning" << "Retroactive Meaning";
    // An underscore becomes a space and the first letter alone is raised, so the second word stays
    // small, unlike in the camel case row.
    QTest::newRow("snake") << "power_systems" << "Power systems";
    QTest::newRow("id") << "chapterId" << "Chapter Id";
    // A space goes in where a capital follows a small letter, here before the P. Inside the run a
    // capital follows a capital, so POVShift stays in one piece.
    QTest::newRow("capital run") << "isPOVShift" << "Is POVShift";
    QTest::newRow("empty") << "" << "";
    // The capital form of this letter is two letters, so a label can be longer than its key.
    QTest::newRow("sharp s") << "\u00dfigma" << "SSigma";
    QTest::newRow("filter value") << "high" << "High";
}

void ReportContentTest::keyLabels() {
    QFETCH(QString, key);
    QFETCH(QString, label);
    QCOMPARE(reportKeyLabel(key), label);
}

void ReportContentTest::copyTextsOfListedPaths_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("copies");
    QTest::newRow("title alternative") << "outline:titles" << "bookTitleAlternatives.title" << true;
    // Report and path are matched together; a listed path gives nothing under another report.
    QTest::newRow("same path, other report") << "outline:pacing" << "bookTitleAlternatives.title" << false;
    QTest::newRow("retitler") << "outline:chapter-retitler" << "chapters.suggestions.title" << true;
    QTest::newRow("retitler elsewhere") << "outline:chapter-retitler" << "chapters.title" << false;
    QTest::newRow("query letter") << "publishing:query-letter" << "queryLetter" << true;
    // The part after # makes a separate report, with its own list of paths.
    QTest::newRow("letter under synopsis") << "publishing:query-letter#synopsis" << "queryLetter" << false;
    QTest::newRow("synopsis variant") << "publishing:query-letter#synopsis" << "synopsis" << true;
    QTest::newRow("cover tagline") << "publishing:cover-copy" << "tagline" << true;
    QTest::newRow("pitch") << "publishing:pitch" << "elevatorPitch" << true;
    QTest::newRow("synopsis blurb") << "publishing:synopsis" << "querySummary" << true;
    QTest::newRow("tool result") << "" << "" << false;
}

void ReportContentTest::copyTextsOfListedPaths() {
    QFETCH(QString, report);
    QFETCH(QString, path);
    QFETCH(bool, copies);
    // A chapter id copies as the id, whatever title it shows as.
    const ReportContent leaf = ReportContent::text("ch-1");
    QCOMPARE(reportCopyText(report, path, leaf), copies ? std::optional<QString>("ch-1") : std::nullopt);
    // Even at a listed path an object gives no copy text; the value has to be text itself.
    QCOMPARE(reportCopyText(report, path, ReportContent::decode(R"({"title": "ch-1"})")), std::nullopt);
}

void ReportContentTest::compositeCopyTexts_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("copied");  // "-" for no copy text
    QTest::newRow("summary") << "outline:summaries" << "summaries" << R"({"title": "One", "summary": "It begins."})"
                             << "One: It begins.";
    // Of three entries the second has no summary and is left out, which leaves two lines.
    QTest::newRow("summaries list skips incomplete entries")
        << "outline:summaries" << "summaries"
        << R"([{"title": "One", "summary": "A."}, {"title": "Two"}, {"title": "Three", "summary": "C."}])"
        << "One: A.\nThree: C.";
    // When no entry is complete the result is no copy text at all, not an empty string.
    QTest::newRow("summaries all incomplete") << "outline:summaries" << "summaries"
                                              << R"([{"title": "One"}, {"summary": "B."}])" << "-";
    QTest::newRow("summaries empty") << "outline:summaries" << "summaries" << "[]" << "-";
    QTest::newRow("summary text") << "outline:summaries" << "summaries" << R"("One: A.")" << "-";
    QTest::newRow("summary as list member") << "outline:summaries" << "summaries"
                                            << R"({"title": "One", "summary": ["A."]})" << "-";
    QTest::newRow("interview") << "characters:interview" << "interview"
                               << R"({"question": "Why?", "answer": "Because."})" << "Q: Why?\nA: Because.";
    // Lists are joined for summaries but not for interviews, which copy one question and answer at
    // a time.
    QTest::newRow("interview list") << "characters:interview" << "interview"
                                    << R"([{"question": "Why?", "answer": "Because."}])" << "-";
    // The copied wording is separate from the key labels: reportKeyLabel() would give "Retroactive
    // Meaning" for the last member.
    QTest::newRow("twist") << "outline:plot-twists" << "twists"
                           << R"({"title": "T", "setup": "S", "payoff": "P", "retroactiveMeaning": "R"})"
                           << "T\n\nSetup: S\nPayoff: P\nRetrospective meaning: R";
    // A twist needs all four parts; one missing part gives nothing rather than a shortened text.
    QTest::newRow("twist without meaning") << "outline:plot-twists" << "twists"
                                           << R"({"title": "T", "setup": "S", "payoff": "P"})" << "-";
    QTest::newRow("ending") << "outline:alt-endings" << "alternatives"
                            << R"({"title": "T", "pitch": "P", "keyChange": "K", "emotionalImpact": "E"})"
                            << "T\n\nP\n\nKey change: K\nEmotional impact: E";
    QTest::newRow("ending at another path") << "outline:alt-endings" << "endings"
                                            << R"({"title": "T", "pitch": "P", "keyChange": "K", "emotionalImpact": "E"})"
                                            << "-";
}

void ReportContentTest::compositeCopyTexts() {
    QFETCH(QString, report);
    QFETCH(QString, path);
    QFETCH(QString, json);
    QFETCH(QString, copied);
    const auto text = reportCopyText(report, path, ReportContent::decode(json));
    QCOMPARE(text, copied == "-" ? std::nullopt : std::optional<QString>(copied));
}

void ReportContentTest::filterValues() {
    const ReportContent gaps = ReportContent::decode(
        R"([{"severity": "low"}, {"severity": "High"}, {"severity": "low"}, {"severity": ""}, {"severity": ["x"]}, "loose"])");
    const auto filter = reportFilter("outline:narrative-gaps", "gaps", gaps.elements());
    QVERIFY(filter.has_value());
    QCOMPARE(filter->field, "severity");
    // "low" occurs twice but is listed once, and the empty text counts as a value. The list ["x"]
    // and the loose text add nothing. H sorts before l because capitals come first.
    QCOMPARE(filter->values, (QStringList{"", "High", "low"}));
    QCOMPARE(reportFilter("outline:narrative-gaps", "other", gaps.elements()), std::nullopt);
    QCOMPARE(reportFilter("outline:pacing", "gaps", gaps.elements()), std::nullopt);
    // The field only as lists or records: no picker.
    const ReportContent nested = ReportContent::decode(R"([{"severity": {"a": 1}}, {"severity": []}])");
    QCOMPARE(reportFilter("outline:narrative-gaps", "gaps", nested.elements()), std::nullopt);
    QCOMPARE(reportFilter("outline:narrative-gaps", "gaps", {}), std::nullopt);
}

// No widget is created here, so the tests run without a GUI application or a display.
QTEST_GUILESS_MAIN(ReportContentTest)
#include "report_content_test.moc"
