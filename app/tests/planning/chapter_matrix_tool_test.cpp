// The chapter matrix tool over a real library: the thread filter reaching the core
// only when a thread is chosen, the column menu (switches, Move left, deleting after
// the question, adding), cell edits and thread switches stored where the core keeps
// them, rows kept in place across reloads, and the CSV export.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "library/LibraryModel.h"
#include "planning/ChapterMatrixRow.h"
#include "planning/ChapterMatrixTool.h"
#include "planning/PlanField.h"
#include "planning/PlanningView.h"
#include "support/planning_fixture.h"
#include "support/sql_shell.h"

// Each test starts from a fresh library holding one book with two named chapters. Tests change it
// in two ways, through the tool's widgets or straight through library(), and check the outcome in
// the tool's matrix or with SQL on the library file. Threads and links are set up before
// showTool(), so the tool finds them when it first loads.
class ChapterMatrixToolTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;
    // Built on the fixture's model and theme. Declared after fixture_, so it is also destroyed
    // first when the members go.
    std::unique_ptr<PlanningView> host_;
    std::string book_;
    std::vector<std::string> chapters_;

    QString libraryPath() const { return fixture_->libraryPath(); }
    LibraryModel& model() const { return *fixture_->model; }
    RecordingPresenter& alerts() const { return *fixture_->presenter; }
    QString sql(const QString& statement) const { return runSql(libraryPath(), statement); }
    LibraryModel::Library& library() const { return *model().library(); }
    // Set by showTool(); the helpers and tests that go through tool() need that call first.
    ChapterMatrixTool* tool_ = nullptr;
    ChapterMatrixTool* tool() const { return tool_; }
    // Lists the ids in the order the columns are shown. Hidden columns are absent, which
    // theColumnMenu() relies on.
    std::vector<std::string> shownColumns() const {
        std::vector<std::string> ids;
        for (const auto& column : tool()->matrix()->columns) ids.push_back(column.id);
        return ids;
    }
    // Adds the thread without linking it to a chapter; that takes threadSetLinked(). The result is
    // dereferenced, so the add has to succeed.
    std::string addThread(const std::string& title) {
        return library().threadAdd(book_, title, "", "#6366f1")->id;
    }

    // The tool on a page of its own: which screen id leads to it is the plan
    // stage's table, tested with the tools host.
    void showTool() {
        // selectedBook() is dereferenced, so the fixture must have left a book selected.
        host_ = std::make_unique<PlanningView>(model(), fixture_->theme.theme, *model().selectedBook(),
                                               quenbar::Screen{"outline:none", "outline", "none", "None", false});
        tool_ = new ChapterMatrixTool(*host_);
        host_->resize(900, 1400);
        tool_->resize(900, 1400);
        host_->show();
        tool_->show();
        // A failed check here marks the test as failed but returns only from showTool(); the
        // calling test runs on.
        QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
        QVERIFY(tool()->matrix());
    }

private slots:
    void init() {
        fixture_ = std::make_unique<PlanningFixture>();
        book_ = fixture_->bookId();
        chapters_ = fixture_->nameChapters({"Arrival", "The Keeper"});
    }
    void cleanup() {
        // The view works on the fixture's model and theme, so it has to go before them.
        host_.reset();
        fixture_.reset();
    }

    void theThreadFilterNarrowsTheRowsAndTheExport() {
        const std::string ring = addThread("The ring");
        // Only the second chapter gets the thread, so filtering by it must leave exactly one of
        // the two rows.
        library().threadSetLinked(chapters_[1], ring, true);
        showTool();
        QComboBox* picker = tool()->threadPicker();
        QCOMPARE(picker->count(), 2);
        QCOMPARE(picker->itemText(0), QStringLiteral("All threads"));
        QCOMPARE(picker->currentIndex(), 0);
        QCOMPARE(tool()->matrix()->rows.size(), size_t(2));
        QVERIFY(tool()->emptyLabel()->isHidden());

        // With all threads no filter reaches the core: both rows are exported.
        const QString all = fixture_->theme.dir.filePath("all.csv");
        QVERIFY(tool()->exportCsvTo(all));
        QFile allFile(all);
        QVERIFY(allFile.open(QIODevice::ReadOnly));
        // The header and two rows make three lines, and the last one has no line end, so there are
        // two breaks.
        QCOMPARE(allFile.readAll().count("\r\n"), 2);

        picker->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which QComboBox keeps for a user's choice,
        // so the test emits it.
        emit picker->activated(1);
        QCOMPARE(tool()->thread(), ring);
        QCOMPARE(tool()->matrix()->rows.size(), size_t(1));
        QVERIFY(tool()->row(chapters_[1]));
        QVERIFY(!tool()->row(chapters_[0]));
        const QString one = fixture_->theme.dir.filePath("one.csv");
        QVERIFY(tool()->exportCsvTo(one));
        QFile oneFile(one);
        QVERIFY(oneFile.open(QIODevice::ReadOnly));
        // The row keeps the chapter's number in the book, 2, although it is the only row exported.
        // The four empty values after draft are POV, location, story day and synopsis; the closing
        // comma leaves the notes empty.
        QCOMPARE(oneFile.readAll(),
                 QByteArray("#,Chapter,Words,Status,POV,Location,Story day,Synopsis,Threads,Notes\r\n"
                            "2,The Keeper,0,draft,,,,,The ring,"));

        // The link is removed behind the tool's back, hence the explicit reload(). The filter
        // stays on the thread, so no row is left to match.
        library().threadSetLinked(chapters_[1], ring, false);
        tool()->reload();
        QCOMPARE(tool()->emptyLabel()->text(), QStringLiteral("No chapters match this filter."));
        QVERIFY(!tool()->emptyLabel()->isHidden());

        // The library itself is refused, through the model's alert; nothing is written.
        QVERIFY(!tool()->exportCsvTo(libraryPath() + "-wal"));
        QCOMPARE(model().alert().value_or(""),
                 std::string("Choose a different file. This one belongs to the open library."));
    }

    void theColumnMenu() {
        showTool();
        const auto* first = tool()->menuLine("index");
        QVERIFY(first);
        // The first column has nothing to its left, so its line has no Move left button. Its
        // switch is disabled as well, so it cannot be hidden.
        QVERIFY(!first->moveLeft);
        QVERIFY(!first->shown->isEnabled());
        QVERIFY(tool()->menuLine("words")->shown->isEnabled());
        // A built-in column such as words cannot be deleted; the custom column in the next test
        // can.
        QVERIFY(!tool()->menuLine("words")->remove);

        // The entry at position 2 moves before the one at position 1.
        QTest::mouseClick(tool()->menuLine("words")->moveLeft, Qt::LeftButton);
        // The order goes from index, title, words to index, words, title.
        QCOMPARE(shownColumns().at(1), std::string("words"));
        QCOMPARE(shownColumns().at(2), std::string("title"));

        tool()->menuLine("pov")->shown->click();
        const auto shown = shownColumns();
        QVERIFY(std::find(shown.begin(), shown.end(), "pov") == shown.end());
        // Hiding is stored with the project as a list of column ids, so it belongs to the library
        // and not just to this widget.
        QCOMPARE(sql("SELECT json_extract(matrix_columns,'$.hidden') FROM project"), QStringLiteral("[\"pov\"]"));
    }

    void addingAndDeletingColumns() {
        showTool();
        // An empty name still reaches the core, which adds nothing.
        QTest::mouseClick(tool()->addColumnButton(), Qt::LeftButton);
        // With no custom list stored, SQLite returns NULL, which arrives here as an empty string.
        // An empty list would have given 0.
        QCOMPARE(sql("SELECT json_array_length(matrix_columns,'$.custom') FROM project"), QString());
        QVERIFY(!model().alert());

        // Return in the field adds nothing; the button does.
        tool()->columnNameField()->setText("Mood");
        QTest::keyClick(tool()->columnNameField(), Qt::Key_Return);
        // The id comes from the name: Mood becomes c_mood.
        QVERIFY(!tool()->menuLine("c_mood"));
        QTest::mouseClick(tool()->addColumnButton(), Qt::LeftButton);
        QCOMPARE(tool()->columnNameField()->text(), QString());
        const auto* mood = tool()->menuLine("c_mood");
        QVERIFY(mood && mood->remove);
        QCOMPARE(mood->remove->text(), QStringLiteral("Delete Mood and its values"));

        // The new column must reach the rows already on the page, without the tool being opened
        // again.
        ChapterMatrixRow* row = tool()->row(chapters_[0]);
        QVERIFY(row && row->field("c_mood"));
        // Gives the column a value, so that deleting it later has something to clear.
        library().matrixEditCell(chapters_[0], quenbar::MatrixEdit{quenbar::MatrixEdit::custom{"c_mood", "grim"}});

        // Cancel deletes nothing; Delete does, after the column's own question.
        alerts().next = {1, {}};
        // The presenter answers with a button's index, 1 for Cancel and 0 for Delete. The answer
        // has to be in place before the click, because the question is asked and settled during
        // it.
        QTest::mouseClick(tool()->menuLine("c_mood")->remove, Qt::LeftButton);
        QCOMPARE(alerts().alerts.back().title, QStringLiteral("Delete Mood and its values?"));
        QVERIFY(tool()->menuLine("c_mood"));
        alerts().next = {0, {}};
        QTest::mouseClick(tool()->menuLine("c_mood")->remove, Qt::LeftButton);
        QVERIFY(!tool()->menuLine("c_mood"));
        // One line per chapter. The value grim is gone along with its key, leaving an empty object
        // in both.
        QCOMPARE(sql("SELECT matrix_fields FROM chapter ORDER BY position"), QStringLiteral("{}\n{}"));

        // A failed add empties the field all the same.
        sql("DELETE FROM project");
        tool()->columnNameField()->setText("Weather");
        QTest::mouseClick(tool()->addColumnButton(), Qt::LeftButton);
        // The project row was deleted under the open model, so the core cannot find the book and
        // the add ends in this alert.
        QCOMPARE(model().alert().value_or(""), std::string("That book isn't in your library anymore."));
        QCOMPARE(tool()->columnNameField()->text(), QString());
    }

    void cellsAndThreadsAreStoredAndRowsStayInPlace() {
        const std::string ring = addThread("The ring");
        library().threadSetLinked(chapters_[0], ring, true);
        showTool();
        ChapterMatrixRow* row = tool()->row(chapters_[0]);
        QVERIFY(row);
        QVERIFY(!row->group()->expanded());
        // Rows start closed. Opening this one gives the later reload a state it could lose.
        row->group()->setExpanded(true);
        // The heading joins the chapter's number, its title and its word count.
        QCOMPARE(row->group()->heading()->text(), QStringLiteral("1 \u00b7 Arrival \u00b7 0"));

        QComboBox* status = row->statusPicker();
        QCOMPARE(status->count(), 4);
        QCOMPARE(status->currentText(), QStringLiteral("Draft"));
        status->setCurrentIndex(2);
        emit status->activated(2);
        QCOMPARE(sql("SELECT status FROM chapter WHERE position=0"), QStringLiteral("revised"));

        PlanField* pov = row->field("pov");
        QVERIFY(pov);
        auto* editor = qobject_cast<QPlainTextEdit*>(pov->editor());
        QVERIFY(editor);
        editor->setPlainText("Mara");
        // commit() stores the text at once, so the test need not wait or move the focus.
        pov->commit();
        // The POV is stored on an outline card, not on the chapter. The query has no WHERE, so a
        // second card would add a line and fail the comparison.
        QCOMPARE(sql("SELECT pov_character FROM outline_card"), QStringLiteral("Mara"));
        // The save's reload kept the row and its field.
        QCOMPARE(tool()->row(chapters_[0]), row);
        QCOMPARE(row->field("pov"), pov);
        QVERIFY(row->group()->expanded());

        // Switching a thread off sends linked false.
        QCheckBox* link = row->threadSwitch(ring);
        QVERIFY(link && link->isChecked());
        link->click();
        QCOMPARE(sql("SELECT count(*) FROM chapter_thread_link"), QStringLiteral("0"));
        // The row is looked up afresh. Unlinking does not delete the thread, so its switch is
        // still there, only off.
        QVERIFY(!tool()->row(chapters_[0])->threadSwitch(ring)->isChecked());
    }

    void goToChapter() {
        showTool();
        ChapterMatrixRow* row = tool()->row(chapters_[1]);
        auto* go = row->findChild<StyledButton*>();
        QVERIFY(go);
        // findChild() returns the first styled button in the row; the text confirms it is the
        // right one.
        QCOMPARE(go->text(), QStringLiteral("Go to chapter"));
        QTest::mouseClick(go, Qt::LeftButton);
        QCOMPARE(model().currentScreen()->id, std::string("write:"));
        QCOMPARE(model().selectedChapterID().value_or(""), chapters_[1]);
    }
};

QTEST_MAIN(ChapterMatrixToolTest)
#include "chapter_matrix_tool_test.moc"
