// The series section: the empty list and the create form, moving books by arrow and by
// drop, deleting after the question, a page that cannot be read, and the series page
// leading into a chapter or, with no model ready, into the writing-AI settings.

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "series/SeriesBookRow.h"
#include "series/SeriesCardView.h"
#include "series/SeriesLibrary.h"
#include "series/SeriesPageView.h"
#include "controls/AlertPresenter.h"
#include "support/recording_presenter.h"
#include "support/themed_test.h"
#include "theme/Icons.h"

namespace {

// Runs the series screen against a real LibraryModel on a fresh SQLite file for each test. Tests
// that need books or series write them through the library's own calls before building the screen,
// because the screen's tab is read straight after construction. They then click or drop on the
// real widgets and compare what the tab, the model and the library hold afterwards. Questions to
// the user are answered by a recording presenter that init() swaps in and cleanup() swaps out, so
// no test waits on a dialog.
std::vector<std::string> bookIds(const quenbar::SeriesCard& card) {
    std::vector<std::string> ids;
    for (const auto& book : card.books) ids.push_back(book.id);
    return ids;
}

// Gives the first descendant with this object name and type, or null when there is none. Hidden
// widgets count too, so a test that could meet leftovers of a reload goes through cards() first.
template <class T>
T* named(QWidget& root, const char* name) {
    return root.findChild<T*>(QString::fromLatin1(name));
}

// Drops a plain text on a row and tells whether the row took it.
bool drop(SeriesBookRow* row, const QString& text) {
    // Both events point at this payload without owning it, so it has to outlive the two sendEvent
    // calls.
    QMimeData payload;
    payload.setText(text);
    // A drop goes to the widget that took the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(row, &enter);
    // A refused entry ends the attempt: in a real drag the widget would not be sent the drop
    // either.
    if (!enter.isAccepted()) return false;
    QDropEvent event(QPointF(5, 5), Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
    // Clearing the flag first means that a true result can come only from the row accepting the
    // drop.
    event.setAccepted(false);
    QCoreApplication::sendEvent(row, &event);
    return event.isAccepted();
}

}  // namespace

class SeriesLibraryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    // Opened on a file in the fixture's folder and on the fixture's preferences, so it has to go
    // before the fixture does.
    std::unique_ptr<LibraryModel> model_;
    std::unique_ptr<AlertPresenter> previous_;
    // Not owned: the recorder belongs to AlertPresenter from init() on, and this pointer is good
    // only until cleanup() puts the earlier presenter back.
    RecordingPresenter* alerts_ = nullptr;

    LibraryModel::Library& library() { return *model_->library(); }

    std::string book(const std::string& title) { return library().libraryCreateProject(title).id; }

    // Adds the books one by one in the order given, which is the order the move tests start from.
    std::string series(const std::string& title, const std::vector<std::string>& books) {
        const std::string id = library().seriesCreate(title, "").id;
        for (const auto& b : books) library().seriesAddBook(id, b);
        return id;
    }

    // The cards on screen, not those a reload put away.
    QList<SeriesCardView*> cards(SeriesLibrary& screen) {
        // isVisibleTo asks whether a card would show if the screen did, so the filter works
        // although these tests never call show().
        QList<SeriesCardView*> shown;
        for (auto* card : screen.findChildren<SeriesCardView*>())
            if (card->isVisibleTo(&screen)) shown.append(card);
        return shown;
    }

private slots:
    // Runs once before the tests. If the font does not load, Qt Test skips all the tests instead
    // of letting them run without icons.
    void initTestCase() { QVERIFY(icons::loadFont()); }

    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        model_ = std::make_unique<LibraryModel>(
            fixture_->dir.filePath("library.sqlite").toStdString(), fixture_->prefs, std::nullopt, nullptr,
            [](LibraryModel::Library& library, const std::string& id) { return library.libraryChapterDocument(id); });
        auto recorder = std::make_unique<RecordingPresenter>();
        // The raw pointer has to be taken before the move below empties the unique_ptr.
        alerts_ = recorder.get();
        previous_ = AlertPresenter::replace(std::move(recorder));
    }

    void cleanup() {
        // The earlier presenter goes back first, which ends the recorder's term; then the model
        // closes, and last the fixture with the folder and preferences the model was using.
        AlertPresenter::replace(std::move(previous_));
        model_.reset();
        fixture_.reset();
    }

    void anEmptyLibraryOffersOneCreateForm() {
        SeriesLibrary screen(*model_);
        QVERIFY(screen.tab() && screen.tab()->empty);
        // The button in the header and the one in the empty state have to lead to the same form,
        // so both go through the same steps.
        for (const char* button : {"series-new", "series-empty-create"}) {
            QVERIFY(named<StyledButton>(screen, button));
            named<StyledButton>(screen, button)->click();
            QVERIFY(screen.creating());
            auto* title = named<QLineEdit>(*screen.createSheet(), "series-title");
            auto* create = named<QPushButton>(*screen.createSheet(), "series-create-button");
            title->setText(QStringLiteral("   "));
            // Spaces alone do not count as a title, while the leading spaces in "  Saga" below do
            // no harm.
            QVERIFY(!create->isEnabled());
            title->setText(QStringLiteral("  Saga"));
            QVERIFY(create->isEnabled());
            // Rejecting the sheet ends the creating state but keeps the typed text, which the step
            // after the loop relies on.
            screen.createSheet()->reject();
            QVERIFY(!screen.creating());
        }
        // The text typed before comes back; a creation leaves the next form empty.
        named<StyledButton>(screen, "series-new")->click();
        QCOMPARE(named<QLineEdit>(*screen.createSheet(), "series-title")->text(), QStringLiteral("  Saga"));
        named<QPushButton>(*screen.createSheet(), "series-create-button")->click();
        QVERIFY(!screen.creating());
        QCOMPARE(screen.tab()->cards.size(), std::size_t(1));
        // The form held "  Saga", so the stored title shows that the spaces are trimmed on
        // creation and not while typing.
        QCOMPARE(screen.tab()->cards[0].title, std::string("Saga"));
        QVERIFY(screen.title().isEmpty());
        QVERIFY(!screen.createSheet());
        named<StyledButton>(screen, "series-new")->click();
        QCOMPARE(named<QLineEdit>(*screen.createSheet(), "series-title")->text(), QString());
    }

    void arrowsAndDropsSendTheWholeOrder() {
        // Keeps the ids by position, so the expected orders below can be written as indexes:
        // five[0] is "One" and five[4] is "Five".
        std::vector<std::string> five;
        for (const char* title : {"One", "Two", "Three", "Four", "Five"}) five.push_back(book(title));
        const std::string other = book("Elsewhere");
        series("Other", {other});
        series("Five books", five);
        SeriesLibrary screen(*model_);
        auto list = cards(screen);
        QCOMPARE(list.size(), 2);
        // Picks the card by its number of books, so the test does not depend on the order in which
        // the two series are listed.
        SeriesCardView* card = list[0]->card().books.size() == 5 ? list[0] : list[1];
        QVERIFY(!card->rows().first()->upButton()->isEnabled());
        QVERIFY(card->rows().first()->downButton()->isEnabled());
        QVERIFY(!card->rows().last()->downButton()->isEnabled());
        QVERIFY(!card->addMenu());  // every book is in a series
        QVERIFY(named<StyledButton>(*card, "series-delete"));

        // Row 2 is "Three". Moving it up swaps it with "Two", so One, Two, Three, Four, Five
        // becomes One, Three, Two, Four, Five.
        card->rows()[2]->upButton()->click();
        const auto& moved = screen.tab()->cards[0];
        QCOMPARE(bookIds(moved), (std::vector<std::string>{five[0], five[2], five[1], five[3], five[4]}));

        // The move reloads the list and may put the old card away, so the card is fetched again
        // before its rows are used.
        card = cards(screen)[0];
        QCOMPARE(card->card().books.size(), std::size_t(5));
        // Two texts are refused: the id of a real book that belongs to the other series, and a
        // text that is no book's id.
        QVERIFY(!drop(card->rows()[0], QString::fromStdString(other)));
        QVERIFY(!drop(card->rows()[0], QStringLiteral("not a book")));
        QCOMPARE(bookIds(screen.tab()->cards[0]), bookIds(moved));
        // The last book dropped on the first row takes that row's place and pushes the rest down:
        // indexes 0, 2, 1, 3, 4 become 4, 0, 2, 1, 3.
        QVERIFY(drop(card->rows()[0], QString::fromStdString(five[4])));
        QCOMPARE(bookIds(screen.tab()->cards[0]), (std::vector<std::string>{five[4], five[0], five[2], five[1], five[3]}));
        QVERIFY(!model_->alert());
    }

    void deletingAsksAndKeepsTheBooks() {
        const std::string kept = book("Kept");
        series("Gone", {kept});
        SeriesLibrary screen(*model_);
        // The first number is the button the next question is answered with. Here 1 declines and
        // the series stays; 0 further down confirms and the series goes.
        alerts_->next = {1, {}};
        named<StyledButton>(screen, "series-delete")->click();
        QCOMPARE(alerts_->alerts.back().title, QStringLiteral("Delete series \"Gone\"? Books will not be deleted."));
        QCOMPARE(screen.tab()->cards.size(), std::size_t(1));
        alerts_->next = {0, {}};
        // Searches within a card that is on screen, so a delete button left over from an earlier
        // card cannot be picked.
        cards(screen)[0]->findChild<StyledButton*>(QStringLiteral("series-delete"))->click();
        QVERIFY(screen.tab()->empty);
        // The series is gone, but its one book is still a project in the library.
        QCOMPARE(library().libraryProjects().size(), std::size_t(1));
    }

    void aPageThatCannotBeReadLetsTheListReload() {
        const std::string id = series("Vanishing", {});
        series("Staying", {});
        SeriesLibrary screen(*model_);
        // A copy of the card, so it still names the series after the row has been deleted from the
        // library.
        quenbar::SeriesCard card;
        for (const auto& shown : screen.tab()->cards)
            if (shown.id == id) card = shown;
        QCOMPARE(card.id, id);
        // Deletes behind the screen's back: the tab still lists the series, as it would if
        // something else had removed it.
        library().seriesDelete(id);
        screen.openSeries(card);
        // The failed read is reported through the model's alert, and the screen stays on the list
        // with neither an id nor a page set.
        QCOMPARE(model_->alert(), std::optional<std::string>("Series not found"));
        QVERIFY(!screen.seriesID());
        QVERIFY(!screen.page());
        screen.reload();
        QCOMPARE(screen.tab()->cards.size(), std::size_t(1));
    }

    void thePageLeadsIntoChaptersAndTheAISettings() {
        const std::string first = book("First");
        const std::string second = book("Second");
        const auto chapter = library().libraryAddChapter(second, "Later", std::nullopt);
        // Two books are needed here, since the continuity button stays disabled for a series with
        // one.
        series("Saga", {first, second});
        SeriesLibrary screen(*model_);
        screen.openSeries(screen.tab()->cards[0]);
        QVERIFY(screen.page());
        // Carries out pending deleteLater calls now, so that findChild cannot return a widget the
        // screen has already replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* page = screen.findChild<SeriesPageView*>();
        QVERIFY(page && page->continuityButton());
        QVERIFY(page->continuityButton()->isEnabled());
        // No model is ready in this library, so the click asks for the AI settings and no review
        // starts.
        page->continuityButton()->click();
        QVERIFY(model_->showAISettings());
        QVERIFY(!screen.reviewSeries());

        screen.setSection(quenbar::SeriesPageTab::timeline);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QAbstractButton* row = nullptr;
        // Matches on the start of the text, so whatever else the row shows after the chapter title
        // does not matter.
        for (auto* button : screen.findChildren<QAbstractButton*>(QStringLiteral("series-timeline-row")))
            if (button->text().startsWith(QStringLiteral("Later"))) row = button;
        QVERIFY(row);
        row->click();
        // One click on the row has to set the book, the draft stage and the chapter together; the
        // chapter is in the second book, so a choice of the first book would be caught.
        QCOMPARE(model_->selectedBookID(), std::optional<std::string>(second));
        QCOMPARE(model_->stage(), quenbar::Stage::draft);
        QCOMPARE(model_->selectedChapterID(), std::optional<std::string>(chapter.id));
    }

    void oneBookLeavesTheCheckDisabled() {
        series("Solo", {book("Only")});
        SeriesLibrary screen(*model_);
        screen.openSeries(screen.tab()->cards[0]);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* page = screen.findChild<SeriesPageView*>();
        QVERIFY(!page->continuityButton()->isEnabled());
        QCOMPARE(page->continuityButton()->toolTip(),
                 QStringLiteral("Compare the story bible and chapter summaries of at least two books."));
        // Going back clears both the page and the series id, and the list still holds its one
        // card.
        named<StyledButton>(*page, "series-back")->click();
        QVERIFY(!screen.page() && !screen.seriesID());
        QCOMPARE(screen.tab()->cards.size(), std::size_t(1));
    }
};

QTEST_MAIN(SeriesLibraryTest)
#include "series_library_test.moc"
