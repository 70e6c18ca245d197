// The chapter sidebar, its rows, act picker and details over a real library in a
// temporary folder, with a small stand-in for the library model's chapter steps;
// every alert is answered by a recording presenter.

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <quenbar/bindings.h>

#include "chapters/ActHeader.h"
#include "chapters/ActPicker.h"
#include "controls/AlertPresenter.h"
#include "shell/QuenbarApp.h"
#include "controls/ButtonStyles.h"
#include "chapters/ChapterDetails.h"
#include "library/ChapterListModel.h"
#include "chapters/ChapterRow.h"
#include "chapters/ChapterRows.h"
#include "chapters/ChapterSidebar.h"
#include "chapters/ChapterStyle.h"
#include "chapters/NotesField.h"
#include "controls/ProgressBar.h"
#include "theme/Theme.h"
#include "theme/SystemColorScheme.h"

using Library = quenbar::bindings::BookLibrary;

namespace {

// Answers at once without opening a dialog, which would otherwise block the test waiting for a
// click.
class RecordingPresenter : public AlertPresenter {
public:
    // In the order they were run, so a confirmation comes before the error it leads to.
    std::vector<Alert> alerts;
    // Index of the button to press. The default 0 is the first button, so a deletion is confirmed
    // unless a test changes it.
    int answer = 0;
    AlertAnswer run(const Alert& alert) override {
        alerts.push_back(alert);
        return {answer, {}};
    }
};

// Matches the whole visible text, including a closing "…". It returns null when there is no such
// item, and the callers use the result unchecked.
QAction* action(QMenu& menu, const QString& text) {
    for (QAction* item : menu.actions())
        if (item->text() == text) return item;
    return nullptr;
}

}  // namespace

class ChapterSidebarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QSettings> preferences_;
    std::unique_ptr<SystemColorScheme> system_;
    std::unique_ptr<Theme> theme_;
    std::shared_ptr<Library> library_;
    std::unique_ptr<ChapterListModel> model_;
    // Declared after the model it refers to, since members are destroyed in reverse order.
    std::unique_ptr<ChapterSidebar> sidebar_;
    // Serves as both the selected and the open chapter in the host below.
    std::optional<std::string> selected_;
    std::string book_;
    // In order of creation. Moves and deletions leave it alone, so ids_[0] stays the same chapter
    // wherever it stands in the book.
    std::vector<std::string> ids_;
    // Titles handed to the host, recorded to show how often a rename was asked for as well as what
    // was stored.
    std::vector<std::string> renames_;
    std::vector<std::string> requests_;  // screens, settings and sheets the rows asked for
    bool writingReady_ = false;
    // What the host answers when asked to save pending typing; false plays a save that failed.
    bool flushes_ = true;

    // What the library model does for the chapter views, through the library itself.
    ChapterSidebarHost host() {
        // Built anew on each call, but the callbacks capture the fixture, so
        // host().selectChapter(...) in a test acts on the same state as a click in the sidebar.
        ChapterSidebarHost host;
        host.selectedChapterID = [this] { return selected_; };
        host.openChapterID = [this] { return selected_; };
        host.selectChapter = [this](const std::string& id) {
            // Pending edits are saved while the old chapter is still the selected one. The act is
            // then expanded, and the sidebar is told last, when the row can be shown.
            model_->flushPending();
            selected_ = id;
            model_->revealChapter(id);
            sidebar_->selectionChanged();
        };
        // Copies the select callback, because the local host object is gone by the time this runs.
        host.addChapter = [this, select = host.selectChapter] {
            const auto chapter = library_->libraryAddChapter(book_, "", std::nullopt);
            // The model has to know the new chapter before it can be revealed and selected.
            model_->reload();
            select(chapter.id);
        };
        host.renameChapter = [this](const quenbar::ChapterSummary& chapter, const std::string& title) {
            // Noted before the library is called, so a request counts even if storing it fails.
            renames_.push_back(title);
            library_->libraryRenameChapter(chapter.id, title);
            model_->reload();
        };
        host.presentDelete = [this](const quenbar::ChapterSummary& chapter) {
            const Alert confirm{QString::fromStdString(quenbar::bindings::chapterDeletePrompt(chapter.title)),
                                {},
                                {{"Delete", AlertButton::Role::destructive, {}}, {"Cancel", AlertButton::Role::cancel, {}}},
                                std::nullopt,
                                {}};
            // Button 0 is Delete in the list above; another answer leaves the chapter alone.
            if (AlertPresenter::shared().run(confirm).button != 0) return;
            try {
                library_->libraryDeleteChapter(chapter.id);
            } catch (const std::exception& error) {
                // The library's refusal is shown to the user, and the return keeps the model from
                // forgetting a chapter that still exists.
                report(ChapterListModel::messageOf(error));
                return;
            }
            model_->forgetChapter(chapter.id);
            model_->reload();
        };
        // Two findings for the second chapter and none for the rest. Because of at(1), a book
        // opened here needs at least two chapters.
        host.openFindings = [this](const std::string& id) { return size_t(id == ids_.at(1) ? 2 : 0); };
        host.showScreen = [this](const std::string& screen) { requests_.push_back(screen); };
        host.writingReady = [this] { return writingReady_; };
        host.flushPendingSave = [this] { return flushes_; };
        host.showAISettings = [this] { requests_.push_back("ai settings"); };
        host.suggestTitles = [this](const quenbar::ChapterSummary& chapter) { requests_.push_back("titles " + chapter.title); };
        return host;
    }
    void report(const std::string& message) {
        AlertPresenter::shared().run({"Quenbar", QString::fromStdString(message), {{"OK", AlertButton::Role::normal, {}}}, std::nullopt, {}});
    }

    // A book whose chapters sit in these acts, in book order, shown in a sidebar.
    void open(const std::vector<uint32_t>& acts) {
        book_ = library_->booksCreate({"Moonfall", "en"}).id;
        // A new book already has one chapter, so it takes the first place and only the remaining
        // ones are added.
        ids_ = {library_->libraryChapterRows(book_).front().id};
        while (ids_.size() < acts.size()) ids_.push_back(library_->libraryAddChapter(book_, "", std::nullopt).id);
        for (size_t i = 0; i < acts.size(); ++i) library_->chapterSetAct(ids_[i], acts[i]);
        ChapterListModel::Hooks hooks;
        hooks.selectedChapterID = [this] { return selected_; };
        hooks.report = [this](const std::string& message) { report(message); };
        // The model gets its library before the book, and the sidebar is built last, on a model
        // that is already filled.
        model_->attach(library_, hooks);
        model_->setBook(book_, false);
        sidebar_ = std::make_unique<ChapterSidebar>(*model_, host());
        sidebar_->resize(250, 720);
        // Needed for the checks with isVisible(), which is false for a child of a window that was
        // not shown.
        sidebar_->show();
    }
    // The cast holds because init() installs a RecordingPresenter before each test.
    RecordingPresenter& alerts() { return static_cast<RecordingPresenter&>(AlertPresenter::shared()); }
    // Looked up by id on each call, so it follows a chapter to its new place. It is null while the
    // chapter's act is collapsed.
    ChapterRowView* row(size_t index) { return sidebar_->rows()->row(ids_.at(index)); }
    // Read from the library rather than the model, so a check on it proves that the order was
    // stored.
    std::vector<std::string> bookOrder() {
        std::vector<std::string> ids;
        for (const auto& chapter : library_->libraryChapterRows(book_)) ids.push_back(chapter.id);
        return ids;
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        // The settings live in the temporary folder, which keeps the tests away from the user's
        // own preferences.
        preferences_ = std::make_unique<QSettings>(dir_->filePath("preferences.ini"), QSettings::IniFormat);
        system_ = std::make_unique<SystemColorScheme>();
        theme_ = std::make_unique<Theme>(*preferences_, *system_);
        library_ = std::make_shared<Library>(dir_->filePath("library.sqlite").toStdString());
        model_ = std::make_unique<ChapterListModel>(40);
        selected_.reset();
        renames_.clear();
        requests_.clear();
        writingReady_ = false;
        flushes_ = true;
        // A fresh presenter for each test, so alerts from the one before are not counted.
        AlertPresenter::replace(std::make_unique<RecordingPresenter>());
    }

    void cleanup() {
        // The sidebar holds a reference to the model and has to go first.
        sidebar_.reset();
        model_.reset();
        theme_.reset();
    }

    void actsShowGroupedInOrderAndCollapse() {
        open({3, 1, 3, 2});
        std::vector<QString> shown;
        // Headers and rows come in one list from top to bottom; what is not an ActHeader is taken
        // as a row.
        for (QWidget* widget : sidebar_->rows()->shown()) {
            if (auto* header = qobject_cast<ActHeader*>(widget))
                shown.push_back("act " + QString::number(header->act()));
            else
                shown.push_back(QString::fromStdString(static_cast<ChapterRowView*>(widget)->row().chapter.id));
        }
        const auto id = [&](size_t i) { return QString::fromStdString(ids_[i]); };
        // Acts ascend whatever the book order, and inside an act the book order holds: chapter 0
        // stands before chapter 2 in act 3.
        QCOMPARE(shown, (std::vector<QString>{"act 1", id(1), "act 2", id(3), "act 3", id(0), id(2)}));

        // A collapsed act shows its header only; selecting a chapter inside it expands it.
        sidebar_->rows()->header(3)->click();
        // Four rows and three headers make 7; collapsing act 3 takes away its two rows and leaves
        // its header.
        QCOMPARE(sidebar_->rows()->shown().size(), size_t(5));
        QVERIFY(!row(0));
        host().selectChapter(ids_[2]);
        QCOMPARE(sidebar_->rows()->shown().size(), size_t(7));
        QVERIFY(row(2)->open());
        // The summary belongs to the selected row. isVisibleTo() asks only about the parts up to
        // the row, so scrolling and window state do not matter.
        QVERIFY(row(2)->summary()->isVisibleTo(row(2)));
    }

    void aFlatBookShowsNoHeadersAndTheFooterItsWords() {
        open({1, 1});
        // Marks the only act as collapsed. As a flat book has no header to open it again, the rows
        // must stay visible regardless.
        model_->toggleAct(1);
        QCOMPARE(sidebar_->rows()->shown().size(), size_t(2));
        QVERIFY(!sidebar_->rows()->header(1));
        // The new chapters are empty, so the count is 0 against the goal a new book starts with.
        QCOMPARE(sidebar_->footer()->bookLabel()->text(), QString("0 / 80,000 words"));
        QVERIFY(sidebar_->footer()->bar()->isVisibleTo(sidebar_->footer()));
        QCOMPARE(sidebar_->footer()->height(), 38);
        // No book: the header and its add button stay, the list empties and the footer goes.
        model_->setBook(std::nullopt, false);
        QVERIFY(sidebar_->rows()->shown().empty());
        QVERIFY(sidebar_->addButton()->isVisible());
        QVERIFY(!sidebar_->footer()->bookLabel()->isVisibleTo(sidebar_->footer()));
    }

    void theStatusDotAdvancesTheStatusInTheLibraryAndTheRow() {
        open({1, 1});
        host().selectChapter(ids_[0]);
        row(0)->statusDot()->click();
        // One click moves the status one step and stores it; the row is then asked again to show
        // that it follows.
        QCOMPARE(library_->libraryChapterRows(book_).front().status, quenbar::ChapterStatus::writing);
        QCOMPARE(row(0)->row().statusLabel, std::string("Writing"));
        // The pill in the summary takes the same step as the dot, from writing to revised.
        row(0)->summary()->statusPill()->click();
        QCOMPARE(row(0)->row().chapter.status, quenbar::ChapterStatus::revised);
    }

    void selectingAChapterScrollsItIntoViewOnce() {
        open({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        // Low enough that sixteen rows do not fit, otherwise there would be nothing to scroll.
        sidebar_->resize(250, 300);
        // Lets the layout settle so that the scroll bar has its range before it is read.
        QApplication::processEvents();
        QScrollBar* bar = sidebar_->rows()->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        host().selectChapter(ids_.back());
        QVERIFY(bar->value() > 0);
        // Selecting it again, or a chapter already in view, does not scroll.
        bar->setValue(0);
        // The chapter is already selected, so the position the user scrolled to is respected even
        // though the row is out of view.
        host().selectChapter(ids_.back());
        QCOMPARE(bar->value(), 0);
        host().selectChapter(ids_[0]);
        QCOMPARE(bar->value(), 0);
    }

    void aLongListFillsInLaterAndAskingForItsRowsCompletesIt() {
        open(std::vector<uint32_t>(60, 1));
        // The first rows come at once, the rest from the event loop; a chapter selected
        // before its row exists is scrolled to once it does.
        QVERIFY(sidebar_->findChildren<ChapterRowView*>().size() < 60);
        // Chosen because the last row is among those not built yet.
        host().selectChapter(ids_.back());
        QScrollBar* bar = sidebar_->rows()->verticalScrollBar();
        // QTRY keeps the event loop running, which is what lets the remaining rows be created.
        QTRY_COMPARE(sidebar_->findChildren<ChapterRowView*>().size(), 60);
        QTRY_VERIFY(bar->value() > 0);

        // Reopened, the list is whole as soon as anything asks for a row or the order.
        model_->setBook(std::nullopt, false);
        // Clearing the book and setting it again starts the filling over.
        model_->setBook(book_, false);
        // No events are processed in between, so the last row can be there only if the call itself
        // finishes the list.
        QVERIFY(sidebar_->rows()->row(ids_.back()));
        QCOMPARE(sidebar_->rows()->shown().size(), size_t(60));
    }

    void anActHeadersChevronLeadsTheRowInEitherDirection_data() {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void anActHeadersChevronLeadsTheRowInEitherDirection() {
        QFETCH(bool, rightToLeft);
        // Only the chevron is drawn: no label, no count.
        ActHeader header(quenbar::ActGroup{1, "", "", {}}, false);
        // The only difference between the two runs; the checks below expect the mirrored side.
        header.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        header.resize(200, header.sizeHint().height());
        const QImage image = header.grab().toImage();
        // A pixel near the top edge at half the width, clear of the chevron, gives the background
        // to compare with.
        const QColor paper = image.pixelColor(image.width() / 2, 1);
        // Tells whether a pixel in the columns from up to, but not including, to differs from the
        // background.
        auto inked = [&](int from, int to) {
            for (int x = from; x < to; ++x)
                for (int y = 0; y < image.height(); ++y)
                    if (image.pixelColor(x, y) != paper) return true;
            return false;
        };
        // Looks at 24 pixels on either side. Both are checked, so a chevron drawn on both ends or
        // on neither fails as well.
        const bool leftInked = inked(0, 24), rightInked = inked(image.width() - 24, image.width());
        QCOMPARE(leftInked, !rightToLeft);
        QCOMPARE(rightInked, rightToLeft);
    }

    void anArabicFindingsMarkerCountsInArabicDigits() {
        QuenbarApp::useInterfaceLanguage(QStringLiteral("ar"));
        open({1, 1});
        const QString shown = row(1)->findingsMarker()->text();
        // Set back before the comparison, because a failing QCOMPARE leaves the function at once
        // and later tests would run in Arabic.
        QuenbarApp::useInterfaceLanguage(QStringLiteral("en"));
        // U+0662 is the Arabic-Indic digit two, matching the two findings the host reports for the
        // second chapter.
        QCOMPARE(shown, QString(QChar(0x0662)));
    }

    void findingsMarkerAndTitleSuggestions() {
        open({1, 1});
        // Zero findings hide the marker instead of showing a 0.
        QVERIFY(!row(0)->findingsMarker()->isVisibleTo(row(0)));
        QPushButton* marker = row(1)->findingsMarker();
        QVERIFY(marker->isVisibleTo(row(1)));
        QCOMPARE(marker->text(), QString("2"));
        // The chapter has no title of its own, so the spoken name uses the one shown for it.
        QCOMPARE(marker->accessibleName(), QString("2 open continuity findings for Chapter 2"));
        marker->click();
        // The click selects the chapter as well as asking for the screen, so the findings shown
        // belong to that row.
        QCOMPARE(selected_, std::optional<std::string>(ids_[1]));
        QCOMPARE(requests_, std::vector<std::string>{"analysis:ai-continuity"});

        // Without a ready writing AI its settings open; with one, the sheet opens once the typing is saved.
        requests_.clear();
        action(*row(0)->contextMenu(), "Suggest chapter titles…")->trigger();
        writingReady_ = true;
        flushes_ = false;
        action(*row(0)->contextMenu(), "Suggest chapter titles…")->trigger();
        flushes_ = true;
        action(*row(0)->contextMenu(), "Suggest chapter titles…")->trigger();
        // Three clicks but two requests: with the AI ready and the save failing, the second asks
        // for nothing.
        QCOMPARE(requests_, (std::vector<std::string>{"ai settings", "titles Chapter 1"}));
    }

    void renamingInPlace() {
        open({1, 1});
        ChapterRowView* first = row(0);
        // A double click's first press selects the row, its second starts the rename.
        QTest::mouseClick(first->titleLabel(), Qt::LeftButton);
        QTest::mouseDClick(first->titleLabel(), Qt::LeftButton);
        QCOMPARE(selected_, std::optional<std::string>(ids_[0]));
        QVERIFY(first->renaming());
        // The field starts with the title shown for an untitled chapter, without the number in
        // front.
        QCOMPARE(first->renameField()->text(), QString("Chapter 1"));

        // Escape keeps the old title, and a later focus loss does not save the abandoned text.
        first->renameField()->setText("Abandoned");
        QTest::keyClick(first->renameField(), Qt::Key_Escape);
        QVERIFY(!first->renaming());
        // Stands for the focus loss that follows closing the field; with the rename already over
        // it must do nothing.
        first->commitRename();
        QVERIFY(renames_.empty());

        // Unchanged or blank titles close the field without a rename.
        for (const QString typed : {"Chapter 1", "   ", " Chapter 1 "}) {
            first->beginRename();
            // The three cases are the same title, only spaces, and the same title with spaces
            // around it, so the comparison has to come after trimming.
            first->renameField()->setText(typed);
            QTest::keyClick(first->renameField(), Qt::Key_Return);
            QVERIFY(!first->renaming());
        }
        QVERIFY(renames_.empty());

        first->beginRename();
        first->renameField()->setText("  The Cellar ");
        QTest::keyClick(first->renameField(), Qt::Key_Return);
        // Stored without the spaces that were typed around it.
        QCOMPARE(library_->libraryChapterRows(book_).front().title, std::string("The Cellar"));
        QCOMPARE(row(0)->titleLabel()->text(), QString("1 · The Cellar"));

        // Renaming one row and then selecting another saves once.
        row(1)->beginRename();
        row(1)->renameField()->setText("The Attic");
        // Selecting another chapter saves the open rename, so the later commit on that row finds
        // nothing left to save.
        host().selectChapter(ids_[0]);
        row(1)->commitRename();
        QCOMPARE(renames_, (std::vector<std::string>{"The Cellar", "The Attic"}));
        QCOMPARE(row(1)->titleLabel()->text(), QString("2 · The Attic"));
    }

    void movingByMenuAndByDropStaysInTheAct() {
        open({1, 1, 2, 2});
        auto menu = row(0)->contextMenu();
        QVERIFY(!action(*menu, "Move Up")->isEnabled());
        QVERIFY(action(*menu, "Move Down")->isEnabled());
        // The last chapter of act 1 cannot move down, though act 2 follows.
        QVERIFY(!action(*row(1)->contextMenu(), "Move Down")->isEnabled());
        action(*menu, "Move Down")->trigger();
        QCOMPARE(bookOrder(), (std::vector<std::string>{ids_[1], ids_[0], ids_[2], ids_[3]}));
        // The number comes from the new position while the title stays, so the chapter now reads
        // "2 · Chapter 1".
        QCOMPARE(row(0)->row().label, std::string("2 · Chapter 1"));

        // Dropping below the next row of the same act moves it; onto another act's rows, nothing.
        QApplication::processEvents();
        ChapterRows& rows = *sidebar_->rows();
        // Just above the lower edge of row 3, so the drop counts as below it and the dragged
        // chapter lands after it.
        rows.dropRow(ids_[2], row(3)->geometry().bottom() - 1);
        QCOMPARE(bookOrder(), (std::vector<std::string>{ids_[1], ids_[0], ids_[3], ids_[2]}));
        // The rows have moved, so their geometry has to be laid out again before the next drops
        // read it.
        QApplication::processEvents();
        // Chapter 1 is in act 1 and the dragged one in act 2, so the order stays.
        rows.dropRow(ids_[2], row(1)->geometry().center().y());
        rows.dropRow(ids_[2], row(2)->geometry().top() + 2);  // back where it is
        QCOMPARE(bookOrder(), (std::vector<std::string>{ids_[1], ids_[0], ids_[3], ids_[2]}));
    }

    void deletingAsksAndTheOnlyChapterCannotGo() {
        open({1, 1});
        // The delete button shows on hovering, which is set directly here instead of moving a
        // mouse.
        row(1)->setHovering(true);
        QVERIFY(row(1)->deleteButton()->isVisible());
        row(1)->deleteButton()->click();
        QCOMPARE(alerts().alerts.at(0).title, QString("Delete \"Chapter 2\"? This permanently removes its text."));
        // The presenter answered with button 0, so the chapter is gone from the library and not
        // only from the list.
        QCOMPARE(bookOrder(), std::vector<std::string>{ids_[0]});
        QCOMPARE(sidebar_->rows()->shown().size(), size_t(1));

        // One chapter left: the button and the menu item are disabled.
        QVERIFY(!row(0)->deleteButton()->isEnabled());
        QCOMPARE(row(0)->deleteButton()->toolTip(), QString("Can't delete the only chapter"));
        QVERIFY(!action(*row(0)->contextMenu(), "Delete…")->isEnabled());

        // From a list that is out of date, the core's refusal reaches the presenter.
        library_->libraryAddChapter(book_, "", std::nullopt);
        // With two rows in the model the first row's delete button is enabled again.
        model_->reload();
        const auto extra = library_->libraryChapterRows(book_).back().id;
        // Deleted in the library without a reload, so the list still believes in two chapters and
        // the button stays enabled.
        library_->libraryDeleteChapter(extra);
        row(0)->deleteButton()->click();
        // The click causes two alerts, the confirmation and then the refusal; back() is the
        // refusal.
        QCOMPARE(alerts().alerts.back().message, QString("Can't delete the only chapter"));
        QCOMPARE(bookOrder(), std::vector<std::string>{ids_[0]});
    }

    void typedActs_data() {
        QTest::addColumn<QString>("typed");
        // A qint64 column holds the largest 32-bit act, and 0 is free as a mark because it is
        // itself refused.
        QTest::addColumn<qint64>("act");  // 0: refused
        QTest::newRow("plain") << "4" << qint64(4);
        QTest::newRow("spaces around") << " \t7 " << qint64(7);
        QTest::newRow("leading plus") << "+2" << qint64(2);
        // The largest value of an unsigned 32-bit number, 2^32 - 1. The "too large" row is one
        // more and must be refused, not wrap round to 0.
        QTest::newRow("largest") << "4294967295" << qint64(4294967295);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("negative") << "-3" << qint64(0);
        QTest::newRow("fraction") << "1.5" << qint64(0);
        QTest::newRow("letter after") << "3a" << qint64(0);
        QTest::newRow("too large") << "4294967296" << qint64(0);
        QTest::newRow("plus alone") << "+" << qint64(0);
    }

    void typedActs() {
        QFETCH(QString, typed);
        QFETCH(qint64, act);
        const auto parsed = ActPicker::typedAct(typed);
        // Zero in the table means that parsing gives no value at all, not an act 0.
        QCOMPARE(parsed, act ? std::optional<uint32_t>(static_cast<uint32_t>(act)) : std::nullopt);
        std::vector<uint32_t> picked;
        ActPicker picker(1, {{1, "Act 1"}}, [&](uint32_t value) { picked.push_back(value); });
        picker.numberField()->setText(typed);
        // The button follows the same rule as the parser, so it cannot be pressed on a refused
        // text.
        QCOMPARE(picker.goButton()->isEnabled(), act != 0);
        // Return goes past the button, so refused text has to be stopped here as well: nothing is
        // picked.
        QTest::keyClick(picker.numberField(), Qt::Key_Return);
        QCOMPARE(picked.size(), size_t(act ? 1 : 0));
    }

    void theActPickerMovesAChapterToAnotherAct() {
        open({1, 2});
        row(0)->actBadge()->click();
        QVERIFY(row(0)->picking());
        QVERIFY(row(0)->actPopover());
        auto* picker = row(0)->actPopover()->findChild<ActPicker*>();
        // One choice for each act in the book, here 1 and 2; other acts have to be typed.
        QCOMPARE(picker->choices().size(), size_t(2));
        QVERIFY(picker->choices()[0]->isCurrent());
        // Picking the current act still stores it.
        picker->choices()[0]->click();
        QVERIFY(!row(0)->picking());
        QCOMPARE(library_->libraryChapterRows(book_).front().act, 1u);

        row(0)->actBadge()->click();
        // Fetched again from the popover just opened, since the earlier one closed with its pick.
        picker = row(0)->actPopover()->findChild<ActPicker*>();
        // Act 3 has no choice button, so the typed number creates it.
        picker->numberField()->setText("3");
        picker->goButton()->click();
        QCOMPARE(library_->libraryChapterRows(book_).front().act, 3u);
        QVERIFY(sidebar_->rows()->header(3));
        // The moved chapter was the only one in act 1, so that header goes when act 3's appears.
        QVERIFY(!sidebar_->rows()->header(1));
    }

    void detailsEditNotesAndTheTarget() {
        open({1, 1});
        // Details belong to the selected chapter, so it has to be chosen before the notes pill is
        // clicked.
        host().selectChapter(ids_[0]);
        row(0)->summary()->notesPill()->click();
        ChapterDetailsView* details = row(0)->details();
        QVERIFY(details);
        QCOMPARE(details->notesField()->editor()->placeholderText(), QString("Private chapter notes…"));
        QTest::keyClicks(details->notesField()->editor(), "Alibi");
        // The model has the text at once, while the library gets it after a delay; hence the
        // waiting check that follows.
        QCOMPARE(model_->details()->notes, std::string("Alibi"));
        QTRY_COMPARE(library_->chapterDetails(ids_[0]).notes, std::string("Alibi"));

        // No target: an empty field with its prompt, no bar.
        QVERIFY(!details->targetBar()->isVisibleTo(details));
        details->targetButton()->click();
        QVERIFY(details->editingTarget());
        QCOMPARE(details->targetField()->text(), QString());
        QCOMPARE(details->targetField()->placeholderText(), QString("e.g. 2000"));
        details->targetField()->setText("2000");
        QTest::keyClick(details->targetField(), Qt::Key_Return);
        details->commitTarget();  // the focus loss that follows writes nothing more
        QCOMPARE(library_->libraryChapterRows(book_).front().targetWordCount, std::optional<uint64_t>(2000));
        QVERIFY(details->targetBar()->isVisibleTo(details));
        // Shown with a thousands separator, unlike the field, which has to offer plain digits for
        // editing.
        QCOMPARE(details->targetButton()->text(), QString("Target: 2,000w"));

        // Escape writes nothing and reopens with the stored digits next time.
        details->targetButton()->click();
        QCOMPARE(details->targetField()->text(), QString("2000"));
        details->targetField()->setText("99");
        QTest::keyClick(details->targetField(), Qt::Key_Escape);
        QCOMPARE(library_->libraryChapterRows(book_).front().targetWordCount, std::optional<uint64_t>(2000));

        // Closing the panel while typing a target commits it.
        details->targetButton()->click();
        details->targetField()->setText("3000");
        // This button closes the panel, and the field still being edited must not lose what was
        // typed.
        row(0)->notesButton()->click();
        QVERIFY(!model_->notesOpen());
        // Waits, so the test does not depend on the target being stored at the moment the panel
        // closes.
        QTRY_COMPARE(library_->libraryChapterRows(book_).front().targetWordCount, std::optional<uint64_t>(3000));
    }
};

QTEST_MAIN(ChapterSidebarTest)
#include "chapter_sidebar_test.moc"
