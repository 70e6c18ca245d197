// The library home, its book cards and the empty-library panel, on real
// library files.

#include <algorithm>

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "library_screens/ContinuityCard.h"
#include "library_screens/EmptyLibraryView.h"
#include "library_screens/LibraryBookCard.h"
#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"
#include "library_screens/LibraryView.h"
#include "theme/Theme.h"
#include "theme/SystemColorScheme.h"

namespace {

// Builds the views on a model over a temporary library file, finds their widgets by object name
// and clicks them, then compares the model's state with what the widgets show. Changes run both
// ways: a click alters the model, and a model change makes the view build or drop cards, often
// later from the event loop. That is why many checks retry, and why the helpers process events
// before they collect visible widgets. The null that findChild gives for an absent name is itself
// used to check that something is not there.
template <class T = QWidget>
T* named(QWidget* root, const char* name) {
    return root->findChild<T*>(QString::fromLatin1(name));
}

// Widgets joining a shown layout are shown from the event loop.
QStringList labelTexts(QWidget* root) {
    QCoreApplication::processEvents();
    QStringList texts;
    // Visibility is judged relative to root, so labels count even when the root itself has not
    // been shown.
    for (auto* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root)) texts << label->text();
    return texts;
}

// Processes events first because cards that join a shown layout become visible later, then keeps
// the order in which findChildren lists them.
QList<LibraryBookCard*> visibleCards(QWidget* root) {
    QCoreApplication::processEvents();
    QList<LibraryBookCard*> cards;
    for (auto* card : root->findChildren<LibraryBookCard*>())
        if (card->isVisibleTo(root)) cards << card;
    return cards;
}

// Makes a card record without a library. The three optional texts are the parts that cardRows
// varies; the rest is fixed, including the edited label that it checks.
quenbar::BookCard card(std::optional<std::string> description, std::optional<std::string> sample,
                       std::optional<std::string> hint) {
    quenbar::ProjectSummary book{"b1", "A Title", 0, 0, 0, std::nullopt, "en", std::nullopt, std::nullopt, false,
                                 std::nullopt};
    return {book, "A", 0, "0 words", description, sample, hint, std::nullopt, "Edited just now", "Open"};
}

}  // namespace

// A case has its own folder holding the library, the settings and the backups, so books and
// settings do not leak from one case to the next.
class LibraryHomeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QSettings> prefs_;
    std::unique_ptr<SystemColorScheme> system_;
    // Holds on to the settings and the colour scheme given to it, so it is declared after both and
    // destroyed before them.
    std::unique_ptr<Theme> theme_;

    std::unique_ptr<LibraryModel> makeModel() {
        return std::make_unique<LibraryModel>(dir_->filePath("library.sqlite").toStdString(), *prefs_,
                                              dir_->filePath("backups").toStdString(), nullptr, nullptr);
    }

private slots:
    void init() {
        // The old settings write themselves out when destroyed: before their folder goes.
        prefs_.reset();
        dir_ = std::make_unique<QTemporaryDir>();
        prefs_ = std::make_unique<QSettings>(dir_->filePath("prefs.ini"), QSettings::IniFormat);
        system_ = std::make_unique<SystemColorScheme>();
        theme_ = std::make_unique<Theme>(*prefs_, *system_);
        // A fixed choice keeps the views from depending on the colour scheme of the machine
        // running the tests.
        theme_->setChoice(ThemeChoice::light);
    }
    // The theme goes before the colour scheme it was built on, and both go before the next init
    // replaces the settings.
    void cleanup() {
        theme_.reset();
        system_.reset();
    }

    void emptyLibraryShowsThePanelAndNoHeaderButtons() {
        auto model = makeModel();
        LibraryView view(*model);
        QVERIFY(view.findChild<EmptyLibraryView*>());
        QVERIFY(!named(&view, "quenbar-tour-new-project"));
        QVERIFY(!named(&view, "checkBackups"));
        QVERIFY(!named(&view, "bookGrid"));
        // Just the end of the label is compared, as other text may stand before the location.
        QVERIFY(named<QLabel>(&view, "location")->text().endsWith(QStringLiteral("On this computer")));
        // A model without an account workspace gets no sign-in button;
        // theAccountButtonOpensTheAccountScreen covers the other case.
        QVERIFY(!named(&view, "quenbar-tour-billing-link"));

        auto* panel = view.findChild<EmptyLibraryView*>();
        QCOMPARE(named<QLabel>(panel, "title")->text(), QStringLiteral("No projects yet"));
        QCOMPARE(named<QLabel>(panel, "note")->text(), QStringLiteral("Your books stay on this computer."));
        QSignalSpy form(model.get(), &LibraryModel::bookFormChanged);
        named<QAbstractButton>(panel, "newProject")->click();
        QCOMPARE(form.count(), 1);
        // The click asks for the new-book form through the model and creates no book by itself.
        QCOMPARE(model->bookForm(), std::optional(LibraryModel::BookForm::newBook()));
    }

    void sampleBookFromTheEmptyLibrary() {
        auto model = makeModel();
        LibraryView view(*model);
        auto* sample = named<QAbstractButton>(view.findChild<EmptyLibraryView*>(), "exploreSample");
        QCOMPARE(sample->text(), QStringLiteral("Explore a sample book"));
        // Watches from before the click, so that both the start and the end of the import are
        // counted.
        QSignalSpy importing(model.get(), &LibraryModel::importingChanged);
        sample->click();
        // The flag is set within the click, before any event runs, so the button is already
        // disabled when a second request could come.
        QVERIFY(model->importing());
        QVERIFY(!sample->isEnabled());
        model->openSampleBook();  // a second request while one runs is dropped
        QTRY_VERIFY(!model->importing());
        // One change for the start and one for the end; a second import would have added more.
        QCOMPARE(importing.count(), 2);
        QVERIFY(!model->alert());
        QCOMPARE(model->books().size(), size_t(1));
        QVERIFY(model->books().front().isSample);
        // The imported sample is also opened, without a further step by the writer.
        QCOMPARE(model->selectedBookID(), std::optional(model->books().front().id));
        QTRY_COMPARE(visibleCards(&view).size(), 1);
        QVERIFY(!named<QLabel>(visibleCards(&view).front(), "hint")->text().isEmpty());
    }

    void theContinuityCardImportsOrOpensTheSampleOnItsCheck() {
        auto model = makeModel();
        LibraryView view(*model);
        // Without books the card sits below the empty panel.
        auto* column = view.findChild<EmptyLibraryView*>()->parentWidget()->layout();
        auto* card = view.findChild<ContinuityCard*>();
        QVERIFY(card);
        // A widget missing from the layout has index -1, so this also proves that the card is in
        // the same column as the panel.
        QVERIFY(column->indexOf(card) > column->indexOf(view.findChild<EmptyLibraryView*>()));

        named<QAbstractButton>(card, "importAndCheck")->click();
        // The flag remembers, across the import dialog, that the check should open afterwards.
        QVERIFY(model->openGuardianAfterImport());
        QVERIFY(model->showImporter());
        model->setShowImporter(false);
        // Closing the importer with nothing imported drops the request, so that a later ordinary
        // import does not lead to the check.
        model->importerClosed();
        QVERIFY(!model->openGuardianAfterImport());

        card->sampleButton()->click();
        QVERIFY(!card->sampleButton()->isEnabled());
        QTRY_VERIFY(!model->importing());
        QVERIFY(!model->alert());
        QCOMPARE(model->selectedBookID(), std::optional(model->books().front().id));
        // The same sample as from the empty panel, but opened on the continuity screen instead of
        // where a book normally opens.
        QCOMPARE(model->screenId(), std::string("analysis:ai-continuity"));
        // With books the card moves above them.
        QTRY_VERIFY(view.findChild<ContinuityCard*>() && !view.findChild<EmptyLibraryView*>());
    }

    void threeBooksShowAsCardsInTheCoresOrder() {
        auto model = makeModel();
        auto& library = *model->library();
        const auto first = library.booksCreate({"The Salt Road", "en"});
        // One book gets a description, a genre and a word target while the others stay bare, so
        // cards of unequal content share the grid.
        library.booksUpdate(first.id, {"The Salt Road", "Two sisters cross a desert that remembers everyone who drowned in it.",
                                       {"Literary"}, 90000, "en"});
        library.booksCreate({"Winter Orchard", "en"});
        library.booksCreate({"A Very Long Title for a Novel About Lighthouses, Storms and the People Who Keep Them", "en"});
        // The books were created directly in the library, past the model, so the model has to read
        // them again before the view is built.
        model->reloadBooks();

        LibraryView view(*model);
        QVERIFY(!view.findChild<EmptyLibraryView*>());
        const auto cards = visibleCards(&view);
        QCOMPARE(cards.size(), 3);
        auto* firstCard = named<LibraryBookCard>(&view, "quenbar-tour-project-card");
        QVERIFY(firstCard);
        // This object name belongs to the first card, so it must point at the book that leads the
        // home's order.
        QCOMPARE(firstCard->card().book.id, model->home()->cards.front().book.id);
        QVERIFY(named(&view, "quenbar-tour-new-project"));
        QVERIFY(named(&view, "checkBackups"));
        for (auto* card : cards) {
            QCOMPARE(named<SymbolLabel>(card, "location")->text(), QStringLiteral("On this computer"));
            QCOMPARE(named<SymbolLabel>(card, "backup")->text(), QStringLiteral("Backup status unchecked"));
        }

        // At the window's default size, three columns side by side.
        view.resize(1240, 820);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Gives the top edge of each visible card in the view's coordinates; cards with equal tops
        // stand in the same row.
        auto rowsOf = [&] {
            QList<int> tops;
            for (auto* card : visibleCards(&view)) tops << card->mapTo(&view, QPoint()).y();
            return tops;
        };
        // The first and third card at the same height means that three columns fit.
        QTRY_COMPARE(rowsOf()[0], rowsOf()[2]);

        // The window's narrowest content fits two columns of at least 280 points.
        view.resize(760, 480);
        // Two columns need at least 2 × 280 = 560 points and fit in 760, while three would need
        // 840, so the third card drops to the next row.
        QTRY_COMPARE(rowsOf()[0], rowsOf()[1]);
        QVERIFY(rowsOf()[2] > rowsOf()[0]);

        // The local backups check runs from the header and reaches every card.
        library.backupNow(dir_->filePath("backups").toStdString(), LibraryModel::currentTimeMs());
        named<QAbstractButton>(&view, "checkBackups")->click();
        QTRY_VERIFY(!model->checkingLocalBackups());
        // The cards are collected again, since the result of the check may have replaced the
        // earlier ones.
        for (auto* card : visibleCards(&view))
            QVERIFY(named<SymbolLabel>(card, "backup")->text().startsWith(QStringLiteral("Backup copy · ")));
    }

    void aTallWindowHasTheCardsOfItsRowsBeforeItsFirstFrame() {
        auto model = makeModel();
        for (int i = 0; i < 60; ++i) model->library()->booksCreate({"Book " + std::to_string(i + 1), "en"});
        model->reloadBooks();

        LibraryView view(*model);
        const auto made = [&] { return view.findChildren<LibraryBookCard*>().size(); };
        // Before the view has its real size, six cards are made, whatever the number of books.
        QCOMPARE(made(), 6);
        view.resize(1240, 2400);
        // Nothing is painted before the event loop runs: what show() made is the first frame's.
        view.show();
        // More than 18 cards means more than six rows of three, enough for the taller window.
        // Fewer than 60 shows that the rest are still left for later.
        QVERIFY2(made() > 6 * 3 && made() < 60, qPrintable(QString::number(made())));
    }

    void manyBooksGetEveryCardInOrderOnceShown() {
        auto model = makeModel();
        for (int i = 0; i < 40; ++i) model->library()->booksCreate({"Book " + std::to_string(i + 1), "en"});
        model->reloadBooks();

        LibraryView view(*model);
        // The cards below the first screens wait for the first paint.
        QVERIFY(view.findChildren<LibraryBookCard*>().size() < 40);
        view.resize(1240, 820);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE(visibleCards(&view).size(), 40);

        // Row by row, left to right, in the home's order.
        auto cards = visibleCards(&view);
        // Pairs compare by their first value and then their second, so the height decides before
        // the column: a card at (100, 800) comes before one at (400, 20).
        auto place = [&](LibraryBookCard* card) {
            const QPoint at = card->mapTo(&view, QPoint());
            return std::pair(at.y(), at.x());
        };
        // Sorted by position on screen, so the comparison tests where the cards stand and not the
        // order in which they were made.
        std::sort(cards.begin(), cards.end(), [&](auto* a, auto* b) { return place(a) < place(b); });
        for (int i = 0; i < cards.size(); ++i) QCOMPARE(cards[i]->card().book.id, model->home()->cards[i].book.id);
        // The named first card must also be the one at the top left, even though the cards were
        // added in several rounds.
        QCOMPARE(named<LibraryBookCard>(&view, "quenbar-tour-project-card"), cards.front());
    }

    void fromTheHomeCreateRenameAndDelete() {
        auto model = makeModel();
        model->library()->booksCreate({"Existing", "en"});
        model->reloadBooks();
        LibraryView view(*model);
        view.show();

        named<QAbstractButton>(&view, "quenbar-tour-new-project")->click();
        QCOMPARE(model->bookForm(), std::optional(LibraryModel::BookForm::newBook()));
        // The new-book sheet hands its fields to the model.
        model->setBookForm(std::nullopt);
        // Creating through the model also selects the new book, so the home is reached again below
        // by clearing the selection.
        model->createBook("Harbour Lights", "en");
        QTRY_COMPARE(visibleCards(&view).size(), 2);
        model->selectBook(std::nullopt);
        // Leaving the book backs the library up; the cards are built again when the
        // backup's check comes back, so wait for that before picking one.
        QTRY_VERIFY_WITH_TIMEOUT(model->checkedBackup().has_value(), 30000);

        // Searches the current cards at every call, because a change to the books can rebuild them
        // and leave an earlier pointer dangling.
        auto cardTitled = [&](const std::string& title) -> LibraryBookCard* {
            for (auto* card : visibleCards(&view))
                if (card->card().book.title == title) return card;
            return nullptr;
        };
        // Finds a menu entry by its exact text, including the single ellipsis character, and gives
        // null when there is none.
        auto action = [&](LibraryBookCard* card, const QString& text) {
            auto* menu = named<QToolButton>(card, "bookActions")->menu();
            for (QAction* entry : menu->actions())
                if (entry->text() == text) return entry;
            return static_cast<QAction*>(nullptr);
        };

        action(cardTitled("Harbour Lights"), QStringLiteral("Rename…"))->trigger();
        QVERIFY(model->dialog());
        // The rename dialog starts from the current title, so confirming it unchanged would keep
        // the name.
        QCOMPARE(model->draftTitle(), std::string("Harbour Lights"));
        model->setDraftTitle("Harbour Light");
        model->confirmDialog(*model->dialog());
        QTRY_VERIFY(cardTitled("Harbour Light"));

        action(cardTitled("Harbour Light"), QStringLiteral("Delete…"))->trigger();
        QVERIFY(std::holds_alternative<LibraryModel::DeleteBook>(*model->dialog()));
        // The typed title must match in case as well: "harbour light" does not confirm the
        // deletion of "Harbour Light", and both books remain.
        model->setDraftTitle("harbour light");
        model->confirmDialog(*model->dialog());
        QCOMPARE(model->books().size(), size_t(2));
        QTRY_VERIFY(cardTitled("Harbour Light"));
        // The dialog is opened anew, and this time the exact title lets the deletion through.
        action(cardTitled("Harbour Light"), QStringLiteral("Delete…"))->trigger();
        model->setDraftTitle("Harbour Light");
        model->confirmDialog(*model->dialog());
        QTRY_VERIFY(!cardTitled("Harbour Light"));
        QTRY_COMPARE(visibleCards(&view).size(), 1);

        action(cardTitled("Existing"), QStringLiteral("Project settings"))->trigger();
        // The form's identity contains the book's id, which shows that the settings are those of
        // this card's book.
        QCOMPARE(model->bookForm()->identity(), "settings-" + cardTitled("Existing")->card().book.id);
        // Export opens the book's export sheet.
        action(cardTitled("Existing"), QStringLiteral("Export…"))->trigger();
        QCOMPARE(model->exportID(), std::optional(cardTitled("Existing")->card().book.id));
        // Closes the export request, so that the click below starts from the plain home.
        model->setExportID(std::nullopt);

        // A click on the card opens the book.
        auto* existing = cardTitled("Existing");
        QTest::mouseClick(existing, Qt::LeftButton, {}, QPoint(existing->width() / 2, existing->height() - 4));
        QCOMPARE(model->selectedBookID(), std::optional(existing->card().book.id));
    }

    void continueWritingOpensTheBookUntilDismissed() {
        auto model = makeModel();
        auto& library = *model->library();
        library.booksCreate({"Quiet", "en"});
        // Without the pause both books could get the same millisecond, and which of them leads
        // would be left open.
        QTest::qWait(3);  // the newest book leads by its edit time, in milliseconds
        const auto written = library.booksCreate({"Written", "en"});
        // A new book already has a first chapter, so its first row can take the text without one
        // being added.
        library.librarySaveText(library.libraryChapterRows(written.id).front().id, "The tide came in over the salt flats.");
        model->reloadBooks();
        QVERIFY(model->home()->continueWriting);
        LibraryView view(*model);
        view.show();

        auto* open = named<QAbstractButton>(&view, "quenbar-tour-continue-writing");
        QVERIFY(open);
        // The button's text comes from the model's home and is compared with it, so a change of
        // wording in the core does not break the case.
        QCOMPARE(open->text().toStdString(), model->home()->continueWriting->link);
        open->click();
        QCOMPARE(model->selectedBookID(), std::optional(model->home()->continueWriting->bookId));

        auto* dismiss = named<QAbstractButton>(&view, "dismissContinue");
        QCOMPARE(dismiss->toolTip().toStdString(), model->home()->continueWriting->dismissTooltip);
        dismiss->click();
        QVERIFY(!model->home()->continueWriting);
        // The view may either remove the panel or just hide it; both count as gone.
        QTRY_VERIFY(!named(&view, "continueWriting") || !named(&view, "continueWriting")->isVisibleTo(&view));
    }

    void searchTextComesBackFromTheModel() {
        auto model = makeModel();
        for (const char* title : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"})
            model->library()->booksCreate({title, "en"});
        model->reloadBooks();
        LibraryView view(*model);
        view.show();
        auto* search = view.findChild<QLineEdit*>("quenbar-tour-search-projects");
        QVERIFY(search && search->isVisibleTo(&view));
        search->setFocus();
        // Typed key by key, so the text goes to the model and back while the field is in use; the
        // two comparisons below show that no letter is lost or doubled on the way.
        QTest::keyClicks(search, "nothing like it");
        QCOMPARE(model->query(), std::string("nothing like it"));
        QCOMPARE(search->text(), QStringLiteral("nothing like it"));
        QVERIFY(visibleCards(&view).isEmpty());
        // No match is not the same as no books: the empty panel depends on the library and not on
        // the search.
        QVERIFY(!view.findChild<EmptyLibraryView*>());  // the library still has books
        // The message is optional in the home's record, so it is looked for on screen only when
        // the record has one.
        if (model->home()->noMatches)
            QVERIFY(labelTexts(&view).contains(QString::fromStdString(*model->home()->noMatches)));
    }

    void cardRows_data() {
        QTest::addColumn<bool>("description");
        QTest::addColumn<bool>("sample");
        QTest::addColumn<bool>("hint");
        QTest::addColumn<QString>("shownHint");
        QTest::newRow("bare card") << false << false << false << QString();
        // Sample label and start hint share one label on the card; with both present, the sample
        // text is the one shown.
        QTest::newRow("sample label wins") << true << true << true << QString("Sample");
        QTest::newRow("start hint alone") << false << false << true << QString("Start here");
    }

    void cardRows() {
        QFETCH(bool, description);
        QFETCH(bool, sample);
        QFETCH(bool, hint);
        QFETCH(QString, shownHint);
        auto model = makeModel();
        LibraryBookCard view(*model,
                             card(description ? std::optional<std::string>("About it") : std::nullopt,
                                  sample ? std::optional<std::string>("Sample") : std::nullopt,
                                  hint ? std::optional<std::string>("Start here") : std::nullopt),
                             std::nullopt);
        QCOMPARE(bool(named(&view, "description")), description);
        auto* shown = named<QLabel>(&view, "hint");
        // A missing label counts as an empty text, which is what the bare row expects.
        QCOMPARE(shown ? shown->text() : QString(), shownHint);
        QCOMPARE(named<SymbolLabel>(&view, "edited")->text(), QStringLiteral("Edited just now"));
    }

    void theAccountButtonOpensTheAccountScreen() {
        // The workspace takes over the model, so the view gets its library from the workspace and
        // not from a pointer kept here.
        AccountWorkspace account(makeModel());
        LibraryView view(account.activeLibrary());
        auto* button = named<QAbstractButton>(&view, "quenbar-tour-billing-link");
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Sign in"));
        QCOMPARE(button->accessibleName(), QStringLiteral("Sign in"));
        QCOMPARE(button->toolTip(), QStringLiteral("Sign in"));
        button->click();
        QVERIFY(account.showingAccount());
    }

    void locationRule_data() {
        // An int because the state has three values, which a bool column could not hold: -1 for
        // unknown, 0 for no and 1 for yes.
        QTest::addColumn<int>("onWeb");  // -1 absent
        QTest::addColumn<bool>("isSample");
        QTest::addColumn<QString>("text");
        QTest::newRow("device library") << -1 << false << QString("On this computer");
        QTest::newRow("on the web") << 1 << false << QString("On this computer and the web");
        // This row and the next are both off the web and differ just in being a sample, which is
        // what keeps a sample from being called an account draft.
        QTest::newRow("sample not on the web") << 0 << true << QString("On this computer");
        QTest::newRow("account draft") << 0 << false << QString("Account draft on this computer");
    }

    void locationRule() {
        QFETCH(int, onWeb);
        QFETCH(bool, isSample);
        QFETCH(QString, text);
        auto model = makeModel();
        auto record = card(std::nullopt, std::nullopt, std::nullopt);
        record.book.isSample = isSample;
        // Turns the number back into the optional: -1 becomes no value, 0 becomes false and 1
        // becomes true.
        LibraryBookCard view(*model, record, onWeb < 0 ? std::nullopt : std::optional<bool>(onWeb == 1));
        QCOMPARE(named<SymbolLabel>(&view, "location")->text(), text);
    }
};

QTEST_MAIN(LibraryHomeTest)
#include "library_home_test.moc"
