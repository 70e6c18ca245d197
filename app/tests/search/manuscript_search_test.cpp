// The manuscript search sheet over a real library: the core's groups, counts and
// excerpts as the writer sees them, the filters and saved presets (kept across a
// restart), and a hit opening its chapter with the match selected.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QtTest>

#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "search/ManuscriptSearch.h"
#include "search/SearchHitRow.h"
#include "search_workspace.h"
#include "workspace/ProjectHeader.h"

namespace {

// "lantern" stands in the first two chapters, "sea" in Arrival alone, and "Storm" in a title but
// in no text. The tests choose their queries by these facts, so a changed sentence can change
// group counts, excerpts and the selection position checked further down.
const std::vector<std::pair<const char*, const char*>> lighthouse{
    {"Arrival", "<p>She lit the lantern at dusk.</p><p>The sea was calm.</p>"},
    {"The Keeper", "<p>Nobody had tended the lantern for years.</p>"},
    {"Storm", "<p>Rain came in sideways off the water.</p>"},
};

// What an excerpt shows, and the part of it on the search highlight.
QString shown(const QLabel* excerpt) { return QTextDocumentFragment::fromHtml(excerpt->text()).toPlainText(); }
// Loads the excerpt as rich text and joins the pieces that have a background brush. Several marked
// matches would run together without a space, so the result suits excerpts with one match.
QString marked(const QLabel* excerpt) {
    QTextDocument document;
    document.setHtml(excerpt->text());
    QString out;
    // A block is a paragraph and a fragment a run of text in one format, so a highlighted word
    // comes out as a fragment of its own.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().hasProperty(QTextFormat::BackgroundBrush)) out += it.fragment().text();
    return out;
}

// Leaves out labels that are hidden within their window. isVisibleTo() asks whether a label would
// show if its window did, so the answer does not depend on the window being on screen.
QStringList texts(const QList<QLabel*>& labels) {
    QStringList out;
    for (QLabel* label : labels)
        if (label->isVisibleTo(label->window())) out << label->text();
    return out;
}

// Finds the headings by object name. The tests read them through the QTRY macros, which call this
// again and again until the list is as expected, so it must not change anything.
QStringList groupHeadings(const ManuscriptSearch& sheet) {
    return texts(sheet.findChildren<QLabel*>(QStringLiteral("search-group")));
}

// The name is the object name that buttons of one kind share, such as "delete-preset". Which
// preset a button belongs to is read from the "apply-preset" button under the same parent, whose
// text is the preset's name, so that button must be there in each row. An empty preset name takes
// the first visible button; null means no such button shows.
StyledButton* presetButton(const ManuscriptSearch& sheet, const char* name, const QString& presetName) {
    for (auto* button : sheet.presetList()->findChildren<StyledButton*>(QString::fromLatin1(name)))
        if (button->isVisibleTo(&sheet) && (presetName.isEmpty() || button->parentWidget()->findChild<StyledButton*>(
                                                                      QStringLiteral("apply-preset"))->text() == presetName))
            return button;
    return nullptr;
}

// Chooses by the item's data, not by its visible text. A value the picker lacks gives index -1 and
// fails the check.
void choose(QComboBox* picker, const QString& value) {
    const int index = picker->findData(value);
    QVERIFY2(index >= 0, qPrintable(value));
    picker->setCurrentIndex(index);
    // Qt sends activated() when a user picks an item and not for setCurrentIndex(), so the signal
    // is sent by hand.
    emit picker->activated(index);
}

}  // namespace

// Most tests build the sheet themselves through sheet(); two open it as the writer does, from the
// editor command or the header button. Searches run in the background of the event loop, so a test
// waits for searched() and then lets the rows settle.
class ManuscriptSearchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SearchWorkspace> space_;

    // The caller owns the sheet, which therefore goes at the end of the test, before cleanup()
    // drops the model it was built on. The local variable hides the method's name, and so do those
    // in the tests, hence the this->sheet() there.
    std::unique_ptr<ManuscriptSearch> sheet() {
        auto sheet = std::make_unique<ManuscriptSearch>(space_->model->library(), space_->book, *space_->model);
        sheet->show();
        return sheet;
    }
    // Types the query and waits for the run it starts.
    static void search(ManuscriptSearch& sheet, const QString& query) {
        // Set up before the text, so that a fast run is not missed. QLineEdit reports no change
        // when it is given the text it already holds, so each call should bring a new query.
        QSignalSpy searched(&sheet, &ManuscriptSearch::searched);
        sheet.queryField()->setText(query);
        QVERIFY(searched.wait(10000));
    }
    // Hit IDs join the kind and the item's own ID, as in "outline:card-lamp". Null means that the
    // last search did not find the item.
    SearchHitRow* row(const ManuscriptSearch& sheet, const std::string& hitId) {
        for (SearchHitRow* row : sheet.hitRows())
            if (row->hit().id == hitId) return row;
        return nullptr;
    }

private slots:
    void init() {
        space_ = std::make_unique<SearchWorkspace>();
        space_->writeBook(lighthouse);
    }
    void cleanup() { space_.reset(); }

    void aWordInTwoChaptersAndACardGivesTheirGroups() {
        // A planning card of its own, tied to no chapter.
        QCOMPARE(runSql(space_->libraryPath(),
                        "INSERT INTO outline_card (id, project_id, title, summary, tags, position) VALUES ('card-lamp', '" +
                            QString::fromStdString(space_->book) +
                            "', 'Lamp room', 'A <b>cracked</b> Lantern on the sill', '[]', 9)"),
                 QString());
        auto sheet = this->sheet();
        search(*sheet, QStringLiteral("lantern"));

        // A card tied to no chapter gets a group named after its kind, below the chapter groups.
        QTRY_COMPARE(groupHeadings(*sheet), (QStringList{"Arrival · 1 result", "The Keeper · 1 result", "outline · 1 result"}));
        QVERIFY(!sheet->messageLine()->isVisible());
        SearchHitRow* arrival = row(*sheet, "manuscript:" + space_->chapters[0]);
        QVERIFY(arrival);
        QCOMPARE(arrival->caption()->text(), QStringLiteral("manuscript · 1 match"));
        QCOMPARE(arrival->title()->text(), QStringLiteral("Arrival"));
        // The excerpt starts with the title and joins the paragraphs with spaces.
        QCOMPARE(shown(arrival->excerpt()), QStringLiteral("Arrival She lit the lantern at dusk. The sea was calm."));
        QCOMPARE(marked(arrival->excerpt()), QStringLiteral("lantern"));
        QVERIFY(arrival->goButton() && arrival->goButton()->isVisible());
        SearchHitRow* card = row(*sheet, "outline:card-lamp");
        QVERIFY(card);
        QCOMPARE(card->caption()->text(), QStringLiteral("outline · 1 match"));
        QCOMPARE(card->title()->text(), QStringLiteral("Lamp room"));
        // The writer's text is never read as markup; the match keeps its own case.
        QCOMPARE(shown(card->excerpt()), QStringLiteral("Lamp room A <b>cracked</b> Lantern on the sill"));
        QCOMPARE(marked(card->excerpt()), QStringLiteral("Lantern"));
        // Outside the chapters there is nowhere to go.
        QVERIFY(!card->goButton());
    }

    // The queries "l" and "  l  " get the prompt of the empty query, since one character is too
    // few and spaces around it do not count. "zebra" is long enough to be searched and gets the
    // other line.
    void shortOrUnmatchedQueriesShowOnlyTheCoresLine_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("line");
        const QString prompt = QStringLiteral("Search across all 3 chapters and planning data");
        QTest::newRow("one letter") << "l" << prompt;
        QTest::newRow("one letter in spaces") << "  l  " << prompt;
        QTest::newRow("no match") << "zebra" << "No matches found.";
    }
    void shortOrUnmatchedQueriesShowOnlyTheCoresLine() {
        QFETCH(QString, query);
        QFETCH(QString, line);
        auto sheet = this->sheet();
        // The sheet searches once it opens, with the empty query.
        QTRY_VERIFY(sheet->result().has_value());
        QCOMPARE(sheet->messageLine()->text(), QStringLiteral("Search across all 3 chapters and planning data"));
        // This search fills the sheet with rows first, so the checks below prove that the next one
        // clears them.
        search(*sheet, QStringLiteral("lantern"));
        search(*sheet, query);
        QCOMPARE(sheet->messageLine()->text(), line);
        QVERIFY(sheet->messageLine()->isVisible());
        QTRY_VERIFY(groupHeadings(*sheet).isEmpty());
        QVERIFY(sheet->hitRows().empty());
    }

    // No value stands both for an empty field and for text that is not a number, so a mistyped act
    // cannot be told from none at all.
    void anActFilterIsAnUnsignedDecimal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<uint32_t>>("act");
        QTest::newRow("empty") << "" << std::optional<uint32_t>();
        QTest::newRow("three") << "3" << std::optional<uint32_t>(3);
        QTest::newRow("plus three") << "+3" << std::optional<uint32_t>(3);
        // The whole text has to be a number; the leading 3 is not taken by itself.
        QTest::newRow("letters after") << "3a" << std::optional<uint32_t>();
        QTest::newRow("minus") << "-1" << std::optional<uint32_t>();
        QTest::newRow("plus alone") << "+" << std::optional<uint32_t>();
        // Unlike the query, the act is not trimmed.
        QTest::newRow("space") << " 3" << std::optional<uint32_t>();
        QTest::newRow("largest") << "4294967295" << std::optional<uint32_t>(4294967295u);
        // One more than the largest 32-bit value gives no act instead of wrapping round to 0.
        QTest::newRow("overflow") << "4294967296" << std::optional<uint32_t>();
    }
    void anActFilterIsAnUnsignedDecimal() {
        QFETCH(QString, text);
        QFETCH(std::optional<uint32_t>, act);
        QCOMPARE(ManuscriptSearch::parseAct(text), act);
    }

    void filtersNarrowTheSearchAndPresetsSetThemAll() {
        auto sheet = this->sheet();
        QVERIFY(sheet->filtersGroup());
        QVERIFY(!sheet->filtersGroup()->expanded());
        sheet->filtersGroup()->setExpanded(true);
        search(*sheet, QStringLiteral("lantern"));
        QTRY_COMPARE(groupHeadings(*sheet).size(), 2);

        // One spy serves the whole test: wait() looks for a signal that comes while it is waiting,
        // so earlier runs do not satisfy it.
        QSignalSpy searched(sheet.get(), &ManuscriptSearch::searched);
        choose(sheet->chapterPicker(), QString::fromStdString(space_->chapters[1]));
        QVERIFY(searched.wait(10000));
        QTRY_COMPARE(groupHeadings(*sheet), QStringList{"The Keeper · 1 result"});
        QCOMPARE(sheet->currentFilters().chapterId, std::optional(space_->chapters[1]));

        // The chapter filter is still set, and the two narrow together: The Keeper has the word
        // but not this status, so nothing is left.
        choose(sheet->statusPicker(), QStringLiteral("final"));
        QVERIFY(searched.wait(10000));
        QCOMPARE(sheet->currentFilters().status, std::optional(quenbar::ChapterStatus::final));
        QTRY_VERIFY(groupHeadings(*sheet).isEmpty());
        QCOMPARE(sheet->messageLine()->text(), QStringLiteral("No matches found."));

        // A preset without a status puts the picker back on the choice for any status.
        quenbar::SearchPreset preset;
        preset.query = "sea";
        preset.filters.pov = "Mara";
        // The fields are checked right after this call, without a wait, so the preset must set
        // them before it returns. Only the search itself comes later.
        sheet->applyPreset(preset);
        QCOMPARE(sheet->queryField()->text(), QStringLiteral("sea"));
        QCOMPARE(sheet->statusPicker()->currentData().toString(), QString());
        QCOMPARE(sheet->chapterPicker()->currentData().toString(), QString());
        QCOMPARE(sheet->povField()->text(), QStringLiteral("Mara"));
        QCOMPARE(sheet->currentFilters(), (quenbar::SearchFilters{std::nullopt, std::nullopt, std::nullopt, "Mara", "", ""}));
        QVERIFY(searched.wait(10000));
        // "sea" stands in Arrival alone. Had the earlier choice of The Keeper stayed in force,
        // there would be no group.
        QTRY_COMPARE(groupHeadings(*sheet), QStringList{"Arrival · 1 result"});
    }

    void saveStaysOffUntilNameAndQueryHaveTwoCharacters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both long enough") << "Lamps" << "lantern" << true;
        QTest::newRow("exactly two each") << "La" << "la" << true;
        // Three characters as typed but one after trimming, which is too short.
        QTest::newRow("one-letter name in spaces") << " L " << "lantern" << false;
        QTest::newRow("one-letter query") << "Lamps" << "l" << false;
        QTest::newRow("empty name") << "" << "lantern" << false;
    }
    void saveStaysOffUntilNameAndQueryHaveTwoCharacters() {
        QFETCH(QString, name);
        QFETCH(QString, query);
        QFETCH(bool, enabled);
        auto sheet = this->sheet();
        sheet->nameField()->setText(name);
        sheet->queryField()->setText(query);
        // Read without waiting: the button follows the two fields and not the end of a search.
        QCOMPARE(sheet->saveButton()->isEnabled(), enabled);
    }

    void aSavedPresetComesBackAfterRestart() {
        {
            // The inner block ends this sheet before the view and the model are reset below.
            auto sheet = this->sheet();
            sheet->presetsGroup()->setExpanded(true);
            QVERIFY(sheet->presetList()->findChild<QLabel*>(QStringLiteral("no-presets")));
            sheet->filtersGroup()->setExpanded(true);
            choose(sheet->statusPicker(), QStringLiteral("draft"));
            sheet->queryField()->setText(QStringLiteral("lantern"));
            sheet->nameField()->setText(QStringLiteral("Lamps"));
            QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
            // An emptied name field is the first sign that the preset was taken; its row may
            // follow later.
            QCOMPARE(sheet->nameField()->text(), QString());
            QTRY_VERIFY(presetButton(*sheet, "apply-preset", "Lamps"));
        }
        // The app closes and starts again on the same library.
        space_->view.reset();
        // The view goes before the model it shows. The workspace itself stays, and with it the
        // library file that holds the preset.
        space_->model.reset();
        space_->openModel();
        auto sheet = this->sheet();
        sheet->presetsGroup()->setExpanded(true);
        QTRY_VERIFY(presetButton(*sheet, "apply-preset", "Lamps"));
        StyledButton* apply = presetButton(*sheet, "apply-preset", "Lamps");
        QVERIFY(!apply->toolTip().isEmpty());
        QVERIFY(!sheet->presetList()->findChild<QLabel*>(QStringLiteral("no-presets")));
        QSignalSpy searched(sheet.get(), &ManuscriptSearch::searched);
        QTest::mouseClick(apply, Qt::LeftButton);
        QCOMPARE(sheet->queryField()->text(), QStringLiteral("lantern"));
        QCOMPARE(sheet->statusPicker()->currentData().toString(), QStringLiteral("draft"));
        QVERIFY(searched.wait(10000));
        // Both chapters with the word pass the preset's draft filter.
        QTRY_COMPARE(groupHeadings(*sheet).size(), 2);

        // Updating with a query too short is refused by the core; the preset keeps its query.
        sheet->queryField()->setText(QStringLiteral("x"));
        QTest::mouseClick(presetButton(*sheet, "update-preset", "Lamps"), Qt::LeftButton);
        // The refusal reaches the writer through the model's alert, not through a line in the
        // sheet.
        QCOMPARE(space_->model->alert(), std::optional<std::string>("Type at least 2 characters"));
        // Read from the library and not from the sheet, whose query field already says "x".
        QCOMPARE(space_->model->library()->searchStoredPresets(space_->book).front().query, std::string("lantern"));

        QTRY_VERIFY(presetButton(*sheet, "delete-preset", "Lamps"));
        QTest::mouseClick(presetButton(*sheet, "delete-preset", "Lamps"), Qt::LeftButton);
        // The row must be gone at once, while the line for an empty list may take a moment.
        QVERIFY(!presetButton(*sheet, "apply-preset", "Lamps"));
        QTRY_VERIFY(sheet->presetList()->findChild<QLabel*>(QStringLiteral("no-presets")));
    }

    void aHitOpensItsChapterWithTheMatchSelected() {
        // From a planning screen: the hit brings the writer back to the draft.
        space_->model->selectStage(quenbar::Stage::plan);
        // Makes sure the test really starts away from the draft, or the return checked below would
        // prove nothing.
        QCOMPARE(space_->model->screenId(), std::string("outline:board"));
        space_->model->performEditorCommand(quenbar::FormatCommand::search);
        ManuscriptSearch* sheet = space_->view->searchSheet();
        QVERIFY(sheet && sheet->isVisible());
        QTRY_COMPARE(sheet->focusWidget(), sheet->queryField());
        search(*sheet, QStringLiteral("LANTERN"));
        SearchHitRow* keeper = row(*sheet, "manuscript:" + space_->chapters[1]);
        QVERIFY(keeper);
        QTest::mouseClick(keeper->goButton(), Qt::LeftButton);

        // The model's flag falls with the click; the view lets go of the sheet a little later,
        // hence the retry on the next line.
        QVERIFY(!space_->model->showBookSearch());
        QTRY_VERIFY(!space_->view->searchSheet());
        QCOMPARE(space_->model->screenId(), std::string(LibraryModel::draftScreenId));
        // Selected and open are separate states: a chapter can be selected though its text failed
        // to load, as the next test shows.
        QCOMPARE(space_->model->selectedChapterID(), std::optional(space_->chapters[1]));
        QCOMPARE(space_->model->openChapterID(), std::optional(space_->chapters[1]));
        QTRY_VERIFY(space_->chapterEditor());
        // The selection holds the chapter's own "lantern", though the query was in capitals.
        QTRY_COMPARE(space_->textView()->textCursor().selectedText(), QStringLiteral("lantern"));
        // Position 22, counted in the chapter's text alone; the title that leads the excerpt does
        // not shift it.
        QCOMPARE(space_->textView()->textCursor().selectionStart(), int(QStringLiteral("Nobody had tended the ").size()));

        // The same hit again selects it again, though the writer moved on.
        QTextCursor moved = space_->textView()->textCursor();
        // Moving without keeping the anchor drops the selection, so finding it again below is the
        // work of the second hit. The chapter is already open by then, so no loading can be what
        // selects it.
        moved.movePosition(QTextCursor::Start);
        space_->textView()->setTextCursor(moved);
        space_->model->performEditorCommand(quenbar::FormatCommand::search);
        sheet = space_->view->searchSheet();
        QVERIFY(sheet);
        search(*sheet, QStringLiteral("lantern"));
        QTest::mouseClick(row(*sheet, "manuscript:" + space_->chapters[1])->goButton(), Qt::LeftButton);
        QTRY_COMPARE(space_->textView()->textCursor().selectedText(), QStringLiteral("lantern"));

        // A chapter found by its title alone opens with nothing selected.
        space_->model->performEditorCommand(quenbar::FormatCommand::search);
        sheet = space_->view->searchSheet();
        search(*sheet, QStringLiteral("Storm"));
        SearchHitRow* storm = row(*sheet, "manuscript:" + space_->chapters[2]);
        // A reveal says what to select in the text. "Storm" matches a title only, so there is
        // none.
        QVERIFY(storm && !storm->hit().reveal);
        QTest::mouseClick(storm->goButton(), Qt::LeftButton);
        QCOMPARE(space_->model->openChapterID(), std::optional(space_->chapters[2]));
        // The reveal of the earlier hit must not linger, or it would be applied to this chapter.
        QCOMPARE(space_->model->searchReveal(), std::nullopt);
        QTRY_COMPARE(space_->editorText(), QStringLiteral("Rain came in sideways off the water."));
        QVERIFY(!space_->textView()->textCursor().hasSelection());
    }

    void aSelectedChapterThatDidNotOpenIsSearchedAsStored() {
        // The same library, but the writer's chapter fails to open in the editor.
        space_->view.reset();
        // The last argument takes the place of the function that loads a chapter for the editor.
        // This one throws for any chapter, while the library file stays as it was, so a search can
        // still read the text.
        space_->model = std::make_unique<LibraryModel>(
            space_->libraryPath().toStdString(), space_->prefs, std::nullopt, nullptr,
            [](LibraryModel::Library&, const std::string&) -> quenbar::Document {
                throw quenbar::CoreError(quenbar::CoreError::Kind::NotFound, "That chapter is gone.");
            });
        space_->model->selectBook(space_->book);
        space_->model->selectChapter(space_->chapters[1]);
        QCOMPARE(space_->model->selectedChapterID(), std::optional(space_->chapters[1]));
        // The state under test: a chapter is selected, but the editor has no text of it.
        QCOMPARE(space_->model->openChapterID(), std::nullopt);
        auto sheet = this->sheet();
        search(*sheet, QStringLiteral("lantern"));
        // The Keeper is found by its stored text. Had the search relied on the editor for the
        // selected chapter, its group would be missing.
        QTRY_COMPARE(groupHeadings(*sheet), (QStringList{"Arrival · 1 result", "The Keeper · 1 result"}));
    }

    void theHeadersSearchWritesWhatWasTypedFirst() {
        ProjectHeader header(*space_->model, space_->fixture.theme, *space_->model->selectedBook());
        showHeaderAt(header, 1240);
        QCOMPARE(header.searchButton()->toolTip(), QStringLiteral("Search manuscript"));

        space_->type(QStringLiteral(" A gull cried."));
        QTest::mouseClick(header.searchButton(), Qt::LeftButton);
        // Checked without a wait, so the save has to finish within the click, before the sheet can
        // search.
        QVERIFY(space_->stored(space_->chapters[0]).contains(QStringLiteral("A gull cried.")));
        ManuscriptSearch* sheet = header.searchSheet();
        QVERIFY(sheet && sheet->isVisible());
        search(*sheet, QStringLiteral("gull"));
        QTRY_COMPARE(groupHeadings(*sheet), QStringList{"Arrival · 1 result"});
        sheet->reject();
        // The old sheet must be gone first, or the last check of this test would find it instead
        // of proving that none opened.
        QTRY_VERIFY(!header.searchSheet());

        // When the typing cannot be written, the button opens nothing.
        *space_->failing = true;
        space_->type(QStringLiteral(" Then silence."));
        QTest::mouseClick(header.searchButton(), Qt::LeftButton);
        // The second line was typed but cannot be stored, so a search would miss it; the header
        // opens no sheet at all.
        QVERIFY(!header.searchSheet());
    }
};

QTEST_MAIN(ManuscriptSearchTest)
#include "manuscript_search_test.moc"
