// The generic contents view, the special result layouts and the copy buttons, over
// stored-result fixtures.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QToolButton>

#include "ai_reports/ReportContents.h"
#include "ai_reports/ReportCopyButton.h"
#include "ai_reports/ReportResultView.h"
#include "ai_reports/WorldbuildingQuestion.h"
#include "controls/DisclosureGroup.h"
#include "controls/ProgressBar.h"
#include "controls/Segmented.h"
#include "support/themed_test.h"

namespace {

// Hidden labels are included, so text inside collapsed groups is found too and the views need not
// be shown.
QStringList labels(const QWidget& root) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>()) texts << label->text();
    return texts;
}

// Lists an outer heading before those nested in it, in the order the widgets were added; several
// tests compare that order exactly.
QStringList groupLabels(const QWidget& root) {
    QStringList texts;
    for (const DisclosureGroup* group : root.findChildren<DisclosureGroup*>()) texts << group->heading()->text();
    return texts;
}

// The vector's size() is a size_t, which is why the counts below are written as size_t(1).
std::vector<ReportCopyButton*> copyButtons(const QWidget& root) {
    const auto found = root.findChildren<ReportCopyButton*>();
    return {found.begin(), found.end()};
}

QStringList segmentLabels(const Segmented& control) {
    QStringList texts;
    for (const auto& item : control.items()) texts << item.label;
    return texts;
}

// Ids such as ch-7 and ch-9 are left out so that tests can use them as chapters without a known
// title.
const ChapterTitles titles{{"ch-1", "The Quay"}, {"ch-2", "Low Tide"}};

}  // namespace

class ReportViewsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test, so the French locale set by metricRowsReadTheLocalesNumbers() cannot
    // leak into another one, even if that test stops early.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void emptyListsSayNoFindings();
    void filterPickerNarrowsTheList();
    void chapterEntriesReadAsTheirTitles();
    void worldbuildingQuestionsOnlyAtTheirPath();
    void copyButtonsAtTheirPlaces();
    void copyButtonSaysCopiedForAMoment();
    void queryLetterLayout();
    void queryLetterWithoutLetterIsGeneric();
    void synopsisFormats();
    void readerExperienceChart();
    void metricRowsReadTheLocalesNumbers();

private:
    // A member rather than a local, so the theme is in place before the first test and lasts
    // through the last; the muted colour is read from it.
    ThemeFixture theme_;
};

void ReportViewsTest::emptyListsSayNoFindings() {
    ReportContents empty(ReportContent::decode(R"({"gaps": []})"), "outline:narrative-gaps", "", titles);
    // The key is present but its list is empty: the view says so in words, and a list with nothing
    // to narrow gets no picker.
    QVERIFY(labels(empty).contains("No findings."));
    QVERIFY(empty.findChildren<QComboBox*>().isEmpty());

    // A space and a line break both count as blank. With both dropped the list is empty and reads
    // like the one above.
    ReportContents blanks(ReportContent::decode(R"({"comparisons": [" ", "\n"]})"), "analysis:pacing", "", titles);
    QVERIFY(labels(blanks).contains("No findings."));
    // Blank texts are dropped only at that path.
    ReportContents kept(ReportContent::decode(R"({"notes": [" "]})"), "analysis:pacing", "", titles);
    // Under the key "notes" the single space still counts as an entry, although the report is the
    // same.
    QVERIFY(!labels(kept).contains("No findings."));
}

void ReportViewsTest::filterPickerNarrowsTheList() {
    // Two high entries, one low and a plain string without a severity, so that a filter has
    // something to keep, something to drop and something it cannot match.
    ReportContents root(ReportContent::decode(R"({"gaps": [
        {"title": "Missing motive", "severity": "high"},
        {"title": "Loose end", "severity": "low"},
        {"title": "Unclear timeline", "severity": "high"},
        "a loose note"]})"),
                        "outline:narrative-gaps", "", titles);
    auto lists = root.findChildren<ReportContents*>();
    ReportContents* gaps = nullptr;
    // The picker belongs to the nested view of the "gaps" list, not to the root, so the children
    // are searched by path and by having a picker.
    for (ReportContents* view : lists)
        if (view->path() == "gaps" && view->filterPicker()) gaps = view;
    QVERIFY(gaps);
    QComboBox* picker = gaps->filterPicker();
    // "All" plus the two distinct severities: "high" occurs twice but is offered once. The label
    // is capitalised, while the item's data keeps the stored value that the filter compares.
    QCOMPARE(picker->count(), 3);
    QCOMPARE(picker->itemText(0), "All");
    QCOMPARE(picker->itemText(1), "High");
    QCOMPARE(picker->itemData(1).toString(), "high");
    QCOMPARE(gaps->shownEntries().size(), size_t(4));

    picker->setCurrentIndex(1);
    QCOMPARE(gaps->filter(), std::optional<QString>("high"));
    const auto shown = gaps->shownEntries();
    // Entries 1 and 3 remain, in their stored order. "Loose end" is low, and the plain string has
    // no severity, so both drop out.
    QCOMPARE(shown.size(), size_t(2));
    // The cast is unchecked. It holds because the string entry was filtered out above, leaving two
    // titled objects, which are shown as groups.
    QCOMPARE(static_cast<DisclosureGroup*>(shown[0])->heading()->text(), "Missing motive");
    QCOMPARE(static_cast<DisclosureGroup*>(shown[1])->heading()->text(), "Unclear timeline");
    QVERIFY(!labels(root).contains("No findings."));
    // A value no longer offered filters nothing.
    gaps->setFilter(QString("medium"));
    // No entry is "medium", yet four are shown rather than none: a filter value absent from the
    // list counts as no filter.
    QCOMPARE(gaps->shownEntries().size(), size_t(4));
    picker->setCurrentIndex(0);
    // "All" is held as an empty filter, not as a value named "All".
    QCOMPARE(gaps->filter(), std::nullopt);

    // The same list under a report without a filter gets no picker.
    ReportContents plain(ReportContent::decode(R"({"gaps": [{"severity": "high"}]})"), "outline:pacing", "", titles);
    // Severity is present here too, so it is the report's name that decides whether a picker
    // appears.
    QVERIFY(plain.findChildren<QComboBox*>().isEmpty());
}

void ReportViewsTest::chapterEntriesReadAsTheirTitles() {
    // Entry 1 takes its heading from its id and entry 3 from chapterId. Entry 2 has an id without
    // a title, so it gets no heading even though its chapterId is known. Entry 4 has both a known
    // id and a title. Four entries thus give three groups.
    ReportContents root(ReportContent::decode(R"({
        "chapters": [{"id": "ch-1", "note": "Slow start"}, {"id": "ch-9", "chapterId": "ch-2"},
                     {"chapterId": "ch-2", "note": "Fine"}, {"id": "ch-2", "title": "Own title"}],
        "peakChapter": "ch-2"})"),
                        "analysis:pacing", "", titles);
    // The unknown id does not fall back to chapterId; a title wins over the id.
    QCOMPARE(groupLabels(root), (QStringList{"The Quay", "Low Tide", "Own title"}));
    const QStringList texts = labels(root);
    QVERIFY(texts.contains("Chapter"));
    QVERIFY(texts.contains("Peak Chapter"));
    // ch-2 occurs as an id, as a chapterId and as peakChapter, and its raw form must show in none
    // of those places. ch-9 has no title to replace it, so the id itself is shown.
    QVERIFY(!texts.contains("ch-2"));
    QVERIFY(texts.contains("ch-9"));
    // Inside the first entry its id reads Chapter, then the title again.
    auto* first = root.findChildren<DisclosureGroup*>().first();
    const QStringList inside = labels(*first->content());
    QCOMPARE(inside.mid(0, 2), (QStringList{"Chapter", "The Quay"}));
    // The entry starts collapsed; its labels could be read above because labels() does not ask
    // whether they are visible.
    QVERIFY(!first->expanded());
}

void ReportViewsTest::worldbuildingQuestionsOnlyAtTheirPath() {
    const char* json = R"({"prompts": [{"question": "Who owns the lighthouse?", "category": "history"},
                                        {"question": "", "category": "law"}]})";
    ReportContents world(ReportContent::decode(json), "outline:worldbuilding", "", titles);
    const auto rows = world.findChildren<WorldbuildingQuestion*>();
    // Both prompts get a row, including the one whose question is empty. In the generic view at
    // the end, that same prompt gets no heading.
    QCOMPARE(rows.size(), 2);
    WorldbuildingQuestion* row = rows.first();
    QCOMPARE(row->checkBox()->accessibleName(), "Answered: Who owns the lighthouse?");
    QVERIFY(!row->group()->heading()->font().strikeOut());
    // Ticking the box is what marks the question as answered: the heading is struck out and takes
    // the muted colour.
    row->checkBox()->setChecked(true);
    QVERIFY(row->group()->heading()->font().strikeOut());
    QCOMPARE(row->group()->heading()->palette().color(QPalette::ButtonText), currentPalette().muted);
    row->group()->setExpanded(true);
    // Checked a second time because expanding the group must not bring back the heading's normal
    // colour.
    QCOMPARE(row->group()->heading()->palette().color(QPalette::ButtonText), currentPalette().muted);
    // Its category filter is there too.
    QVERIFY(!world.findChildren<QComboBox*>().isEmpty());

    ReportContents other(ReportContent::decode(json), "outline:themes", "", titles);
    QVERIFY(other.findChildren<WorldbuildingQuestion*>().isEmpty());
    // The same data under another report falls back to plain groups. One heading appears for two
    // prompts, since an empty question gives none.
    QCOMPARE(groupLabels(other), QStringList{"Who owns the lighthouse?"});
}

void ReportViewsTest::copyButtonsAtTheirPlaces() {
    ReportContents titlesResult(ReportContent::decode(R"({"bookTitleAlternatives": [{"title": "Salt", "why": "x"}]})"),
                                "outline:titles", "", titles);
    auto buttons = copyButtons(titlesResult);
    // One button for the one title; the text under "why" gets none.
    QCOMPARE(buttons.size(), size_t(1));
    QCOMPARE(buttons[0]->text(), "Copy title");
    QCOMPARE(buttons[0]->copyText(), "Salt");
    ReportContents elsewhere(ReportContent::decode(R"({"bookTitleAlternatives": [{"title": "Salt"}]})"),
                             "outline:pacing", "", titles);
    // The list is the same, but under another report it offers nothing to copy.
    QVERIFY(copyButtons(elsewhere).empty());

    // Each summary and the whole list; the text copied is the stored id, not the title shown.
    ReportContents summaries(ReportContent::decode(R"({"summaries": [{"title": "ch-1", "summary": "Arrival."},
                                                                     {"title": "Two"}]})"),
                             "outline:summaries", "", titles);
    QStringList found;
    for (ReportCopyButton* button : copyButtons(summaries)) found << button->text() + "=" + button->copyText();
    // The button for the whole list comes before those of its entries. "Two" has no summary, so it
    // gets no button and adds no line to the whole list; with one usable summary left, both
    // buttons copy the same text.
    QCOMPARE(found, (QStringList{"Copy all summaries=ch-1: Arrival.", "Copy=ch-1: Arrival."}));

    ReportContents interview(ReportContent::decode(R"({"interview": [{"question": "Q1", "answer": "A1"},
                                                                     {"question": "Q2", "answer": "A2"}]})"),
                             "characters:interview", "", titles);
    found.clear();
    for (ReportCopyButton* button : copyButtons(interview)) found << button->text() + "=" + button->copyText();
    // Each question and answer copies as two lines. Unlike the summaries, the interview has no
    // button for the whole list.
    QCOMPARE(found, (QStringList{"Copy=Q: Q1\nA: A1", "Copy=Q: Q2\nA: A2"}));
}

void ReportViewsTest::copyButtonSaysCopiedForAMoment() {
    ReportCopyButton button("Salt and Iron", "Copy title");
    QCOMPARE(button.text(), "Copy title");
    button.click();
    QCOMPARE(QGuiApplication::clipboard()->text(), "Salt and Iron");
    QVERIFY(button.copied());
    QCOMPARE(button.text(), "Copied");
    // A second click while the button reads "Copied" must not make that word the label to return
    // to. The wait below proves that the first label still comes back.
    button.click();
    QCOMPARE(button.text(), "Copied");
    // The label returns on a timer, so the check keeps the event loop running. It ends as soon as
    // the text matches and fails after 5000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(button.text(), QString("Copy title"), 5000);
    QVERIFY(!button.copied());
}

void ReportViewsTest::queryLetterLayout() {
    const QString letter = "Dear Agent, my novel follows a keeper.";
    // The letter is pasted into the JSON as it stands, so it must contain no quotation mark or
    // backslash, which would break the text or change its meaning.
    const ReportContent content = ReportContent::decode(
        QString(R"({"queryLetter": "%1", "tips": ["Shorter"], "hookVariants": ["A", "B"], "compTitles": []})")
            .arg(letter));
    ReportResultView view(content, "publishing:query-letter", titles);
    const QStringList texts = labels(view);
    // The first labels are the heading, the count and the letter itself. The words run from "Dear"
    // to "keeper.", which makes 7, and punctuation adds none.
    QCOMPARE(texts.mid(0, 3), (QStringList{"Query letter", "7 words · Target 250–350 words", letter}));
    auto buttons = copyButtons(view);
    QCOMPARE(buttons.size(), size_t(1));
    QCOMPARE(buttons[0]->text(), "Copy");
    buttons[0]->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), letter);
    // The remaining keys follow in alphabetical order, not in that of the JSON, where tips come
    // first. compTitles keeps its group although its list is empty.
    QCOMPARE(groupLabels(view), (QStringList{"Comp Titles", "Hook Variants", "Tips"}));
    for (DisclosureGroup* group : view.findChildren<DisclosureGroup*>()) QVERIFY(!group->expanded());

    // The part after # selects the synopsis, with its own heading and target length, even though a
    // query letter is stored beside it. "It ends well." counts as 3 words.
    ReportResultView synopsis(ReportContent::decode(R"({"synopsis": "It ends well.", "queryLetter": "x"})"),
                              "publishing:query-letter#synopsis", titles);
    QCOMPARE(labels(synopsis).mid(0, 2), (QStringList{"One-page synopsis", "3 words · Target 400–500 words"}));
}

void ReportViewsTest::queryLetterWithoutLetterIsGeneric() {
    ReportResultView letterless(ReportContent::decode(R"({"queryLetter": ["not", "text"], "tips": "x"})"),
                                "publishing:query-letter", titles);
    // The two headings differ by one capital, and the comparison is case sensitive: "Query letter"
    // is the special layout, "Query Letter" the generic title made from the key.
    QVERIFY(!labels(letterless).contains("Query letter"));
    QVERIFY(labels(letterless).contains("Query Letter"));
    ReportResultView synopsisless(ReportContent::decode(R"({"queryLetter": "Dear Agent"})"),
                                  "publishing:query-letter#synopsis", titles);
    // A stored letter does not stand in for a missing synopsis, so the special layout and its copy
    // button stay away.
    QVERIFY(!labels(synopsisless).contains("One-page synopsis"));
    QVERIFY(copyButtons(synopsisless).empty());
}

void ReportViewsTest::synopsisFormats() {
    ReportResultView view(ReportContent::decode(R"({"logline": "L", "setupParagraph": "S", "climaxParagraph": "C",
                                                    "fullSynopsis": "F", "querySummary": "Q", "extra": "E"})"),
                          "publishing:synopsis", titles);
    QVERIFY(view.synopsisPicker());
    QCOMPARE(segmentLabels(*view.synopsisPicker()), (QStringList{"Structured", "Full synopsis", "Query blurb"}));
    // The structured form is shown first. Its three sections come from logline, setupParagraph and
    // climaxParagraph, while the other texts wait for their own segment.
    QCOMPARE(view.sectionTitles(), (QStringList{"Logline", "Setup", "Climax"}));
    // Emitting the picker's signal takes the same path as choosing a segment, without needing a
    // click at a position.
    emit view.synopsisPicker()->select(QString("full"));
    QCOMPARE(view.synopsisView(), "full");
    QCOMPARE(view.sectionTitles(), QStringList{"Full synopsis"});
    // Clears out replaced sections that still await deletion, since labels() would find their
    // texts as well.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!labels(view).contains("E"));
    QVERIFY(labels(view).contains("F"));
    emit view.synopsisPicker()->select(QString("blurb"));
    QCOMPARE(view.sectionTitles(), QStringList{"Query letter blurb"});
    // Each section's text keeps its copy button.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // One section, one button. Without the flush above, buttons of the earlier sections could
    // still be counted.
    QCOMPARE(copyButtons(view).size(), size_t(1));
}

void ReportViewsTest::readerExperienceChart() {
    // For engagement only the first entry counts. ch-7 has no title, "high" is not a number, 11
    // and -1 lie outside 0 to 10, and "loose" is not an object.
    const ReportContent content = ReportContent::decode(R"({"chapters": [
        {"id": "ch-1", "engagementScore": 7.9, "curiosityLevel": 4},
        {"id": "ch-7", "engagementScore": 5},
        {"id": "ch-2", "engagementScore": "high", "curiosityLevel": 10},
        {"id": "ch-2", "engagementScore": 11},
        {"id": "ch-1", "engagementScore": -1},
        "loose"], "overall": "Steady"})");
    ReportResultView view(content, "analysis:reader-experience", titles);
    QVERIFY(view.metricPicker());
    QCOMPARE(segmentLabels(*view.metricPicker()), (QStringList{"Engagement", "Curiosity"}));
    QCOMPARE(view.metricRows().size(), size_t(1));
    QCOMPARE(view.metricRows()[0].title, "The Quay");
    // The score is cut to a whole number, not rounded, so 7.9 reads 7. The bar below keeps the
    // exact value: 7.9 / 10 = 0.79.
    QCOMPARE(view.metricRows()[0].score, "7/10");
    const auto bars = view.findChildren<ProgressBar*>();
    QCOMPARE(bars.size(), 1);
    QCOMPARE(bars[0]->fraction(), 0.79);
    emit view.metricPicker()->select(QString("curiosityLevel"));
    // Entries are judged anew for each metric. ch-2 was left out for its engagement text but has a
    // curiosity of 10, which is still in range, so it joins ch-1 with 4.
    QCOMPARE(view.metricRows().size(), size_t(2));
    QCOMPARE(view.metricRows()[1].score, "10/10");
    // The generic contents follow the chart.
    QVERIFY(labels(view).contains("Overall"));

    ReportResultView empty(ReportContent::decode(R"({"chapters": []})"), "analysis:reader-experience", titles);
    // No usable chapter means no chart and no picker; the generic contents take over.
    QVERIFY(!empty.metricPicker());
    QVERIFY(labels(empty).contains("No findings."));
    ReportResultView other(content, "analysis:pacing", titles);
    QVERIFY(!other.metricPicker());
}

void ReportViewsTest::metricRowsReadTheLocalesNumbers() {
    // Set before the view is built. French writes decimals with a comma, so a number written in
    // one form and read in the other would not come back as 6.5.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    ReportResultView view(ReportContent::decode(R"({"chapters": [{"id": "ch-2", "engagementScore": 6.5}]})"),
                          "analysis:reader-experience", titles);
    QCOMPARE(view.metricRows().size(), size_t(1));
    QCOMPARE(view.metricRows()[0].value, 6.5);
    // Cut down as in the chart test: 6.5 reads 6, while the value above keeps its fraction.
    QCOMPARE(view.metricRows()[0].score, "6/10");
}

QTEST_MAIN(ReportViewsTest)
#include "report_views_test.moc"
