// The account screen's book sections and the read-only account book, against a fake
// account service on 127.0.0.1: the rows of both libraries, copying a book into the
// account, a book beyond the plan that opens read-only and saves nothing, making it
// editable after the confirmation, and where the library home says its books live.

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "account/AccountBookLists.h"
#include "account_service/AccountKeychain.h"
#include "account/AccountReadOnlyBook.h"
#include "account_service/AccountTransport.h"
#include "library/AccountWorkspace.h"
#include "account/ReadOnlyBookPresenter.h"
#include "account/fake_account_server.h"
#include "account/shared_secret_store.h"
#include "controls/Sheet.h"
#include "library_screens/LibraryBookCard.h"
#include "library/LibraryModel.h"
#include "library_screens/LibraryView.h"
#include "platform/SecretStore.h"
#include "support/sql_shell.h"
#include "transfer/ReadText.h"
#include "transfer/ReadThroughView.h"

namespace {

// What one test needs around it: a temporary folder, preferences, a fake service and a secret
// store. Workspaces made here are given the preferences and the secrets by reference, so they have
// to be gone before their Home is.
struct Home {
    QTemporaryDir dir;
    QSettings defaults{dir.filePath("prefs.ini"), QSettings::IniFormat};
    FakeAccountServer server;
    std::unique_ptr<SecretStore> secrets = SecretStore::inMemory();

    Home() {
        // Set before the server starts. The browser callback in signedIn does nothing but answer
        // true, so the approval has to come from the server.
        server.approveAtPoll = 1;
        server.start();
    }

    // Each folder plays a computer of its own, with its own library file and backups, while the
    // service and the secret store are the same for all. Two folders therefore make two computers
    // on one account.
    std::unique_ptr<AccountWorkspace> workspace(const QString& folder, QSettings& prefs) {
        QDir().mkpath(dir.filePath(folder));
        const std::string library = dir.filePath(folder + "/library.sqlite").toStdString();
        auto device = std::make_unique<LibraryModel>(library, prefs, dir.filePath(folder + "/Backups").toStdString(),
                                                     nullptr, nullptr);
        const QUrl origin(QString::fromStdString(server.origin()));
        auto ws = std::make_unique<AccountWorkspace>(std::move(device), prefs, library,
                                                     new AccountTransport({origin, QUrl("https://web.example.test")}),
                                                     std::make_unique<SharedSecretStore>(*secrets), true);
        // Answers the probe at once with false, so the outcome does not depend on the machine that
        // runs the test.
        ws->vault().setLockProbe([](QObject*, std::function<void(bool)> done) { done(false); });
        return ws;
    }
    // Signed in, with the account's library open.
    std::unique_ptr<AccountWorkspace> signedIn(const QString& folder = "Quenbar") { return signedIn(folder, defaults); }
    // Gives null when signing in takes longer than 20 seconds, fails, or ends without an account
    // library, so callers check the pointer before they use it.
    std::unique_ptr<AccountWorkspace> signedIn(const QString& folder, QSettings& prefs) {
        auto ws = workspace(folder, prefs);
        ws->beginSignIn([](const QUrl&) { return true; });
        if (!QTest::qWaitFor([&] { return !ws->signingIn(); }, 20'000) || !ws->signedIn() || !ws->cloud()) return nullptr;
        return ws;
    }
};

// True means that the sync reported its end within 20 seconds. It does not mean that all went
// through: a sync that leaves a conflict counts as well.
bool synced(AccountWorkspace& ws) {
    bool done = false;
    ws.syncNow([&] { done = true; });
    return QTest::qWaitFor([&] { return done; }, 20'000);
}

// Finds the new book's id by its title, so a title has to be unique within its library. An empty
// id means the book is not in the list.
std::string created(LibraryModel& model, const std::string& title) {
    model.createBook(title, "en");
    for (const auto& book : model.books())
        if (book.title == title) return book.id;
    return {};
}

QString sqlite(const std::string& database, const QString& sql) { return runSql(QString::fromStdString(database), sql); }

// Builds the sections again and lets the old ones go, so lookups find only the new.
void rebuilt(AccountBookLists& lists) {
    lists.refresh();
    // With no receiver named, this carries out the pending deletions of all objects now, without
    // waiting for the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Null when the sections show no row for the book.
QWidget* row(AccountBookLists& lists, const std::string& id) {
    return lists.findChild<QWidget*>(QStringLiteral("project:") + QString::fromStdString(id));
}

// A missing parent or label gives an empty text, so a test can compare with an empty string to
// prove that a label is absent.
QString labelText(QWidget* parent, const char* name) {
    auto* label = parent ? parent->findChild<QLabel*>(name) : nullptr;
    return label ? label->text() : QString();
}

// A signed-in home whose account stores "Tide" with a chapter of text, open in the
// account's library, then put beyond the plan.
struct BeyondThePlan {
    Home home;
    // Declared after home, so it is built from a finished home and destroyed before it.
    std::unique_ptr<AccountWorkspace> ws = home.signedIn();
    std::string tide;

    // Needs two syncs: the first takes the new book up to the service, the second brings back that
    // it is no longer writable. False means that a step failed and the stage can't be used.
    bool build() {
        if (!ws) return false;
        LibraryModel& cloud = *ws->cloud();
        tide = created(cloud, "Tide");
        const auto chapter = cloud.library()->libraryAddChapter(tide, "Landfall", std::nullopt);
        cloud.library()->librarySaveDocument(
            chapter.id, quenbar::bindings::documentFromHtml("<p>The tide came in over the stones.</p>"));
        // The chapter was written straight to the library, past the model, so the model has to
        // read its books again.
        cloud.reloadBooks();
        if (!synced(*ws) || !home.server.books.count(tide)) return false;
        {
            // The block ends before the next sync, so the mutex is free again for the requests
            // that sync makes.
            std::lock_guard lock(home.server.mutex);
            home.server.books[tide].writable = false;
        }
        return synced(*ws);
    }
};

}  // namespace

// Each slot builds its own home and server, so the tests share no state and can run in any order.
class AccountBookListsTest : public QObject {
    Q_OBJECT
private slots:
    void rowsOfBothLibraries();
    void thePlanLine();
    void copyToTheAccount();
    void aBookBeyondThePlanOpensReadOnly();
    void aFailedReadThroughShowsItsMessage();
    void makeEditableAfterTheConfirmation();
    void whereTheHomeSaysBooksLive();
};

// Sets up a book for each kind of row: Tide on both sides but read-only, Far Shore on the web
// only, Notebook as a draft, and two books and a sample on the device.
void AccountBookListsTest::rowsOfBothLibraries() {
    BeyondThePlan stage;
    QVERIFY(stage.build());
    AccountWorkspace& ws = *stage.ws;
    LibraryModel& cloud = *ws.cloud();
    const std::string harbour = created(ws.device(), "Harbour Lights");
    created(ws.device(), "Salt Roads");
    bool sampled = false;
    ws.device().openSampleBook();
    // The sample is imported in the background, so the book list is complete only after this wait.
    QVERIFY(QTest::qWaitFor([&] { return !ws.device().importing(); }, 30'000));
    for (const auto& book : ws.device().books()) sampled = sampled || book.isSample;
    QVERIFY(sampled);

    // A project the account holds whose copy could not come down stays on the web only;
    // a book of the account's library beyond a plan of one stays a draft.
    created(cloud, "Notebook");
    {
        std::lock_guard lock(stage.home.server.mutex);
        stage.home.server.projectLimit = 1;
        stage.home.server.books["zzzz-web-only"] = {"r1", {{"project", {{"title", "Far Shore"}}}}, false, true};
    }
    QVERIFY(synced(ws));
    QVERIFY(ws.summary() && ws.summary()->book("zzzz-web-only"));

    AccountBookLists lists(ws);
    rebuilt(lists);
    QWidget* tide = row(lists, stage.tide);
    QVERIFY(tide);
    QCOMPARE(labelText(tide, "status"), QStringLiteral("On the web and this computer"));
    QCOMPARE(tide->findChild<QLabel*>("symbol")->property("symbol").toString(), QStringLiteral("lock"));
    QVERIFY(tide->findChild<QLabel*>("readOnly"));
    // The button's tooltip holds the address it leads to, so the link can be checked without
    // opening a browser.
    QCOMPARE(tide->findChild<QPushButton*>("read")->toolTip(),
             QStringLiteral("https://web.example.test/project/%1/read").arg(QString::fromStdString(stage.tide)));
    QVERIFY(tide->findChild<QWidget*>("makeEditable"));
    QVERIFY(tide->findChild<QToolButton*>("saveCopy"));
    QCOMPARE(tide->findChild<QToolButton*>("saveCopy")->accessibleName(), QStringLiteral("Save Tide on this computer"));
    // A book beyond the plan can be read, copied or made editable, but has no button to open it
    // for writing.
    QVERIFY(!tide->findChild<QWidget*>("open"));
    QVERIFY(tide->findChild<SymbolLabel*>("backup"));

    QWidget* far = row(lists, "zzzz-web-only");
    QVERIFY(far);
    QCOMPARE(labelText(far, "status"), QStringLiteral("Web only"));
    QCOMPARE(far->findChild<QLabel*>("symbol")->property("symbol").toString(), QStringLiteral("book"));
    // With no copy on this computer there is nothing to open, save or back up.
    QVERIFY(!far->findChild<QWidget*>("open"));
    QVERIFY(!far->findChild<QWidget*>("saveCopy"));
    QVERIFY(!far->findChild<QWidget*>("backup"));

    QStringList drafts;
    for (auto* draft : lists.findChildren<QLabel*>("draft")) drafts << draft->text();
    QVERIFY2(drafts.contains("Notebook") && !drafts.contains("Tide"), qPrintable(drafts.join(", ")));

    auto* picker = lists.findChild<QComboBox*>("localBook");
    QVERIFY(picker);
    QStringList choices;
    for (int i = 0; i < picker->count(); ++i) choices << picker->itemText(i);
    // The prompt and the two device books make three; the sample is on the device too but is not
    // among the choices.
    QCOMPARE(choices.size(), 3);
    QCOMPARE(choices.front(), QStringLiteral("Choose a book"));
    QVERIFY(choices.contains("Harbour Lights") && choices.contains("Salt Roads"));
    // The plan holds no more books in the account: copying stays off even once one is chosen.
    lists.chooseDeviceBook(harbour);
    rebuilt(lists);
    QVERIFY(!lists.findChild<QWidget*>("copy")->isEnabled());

    // Saving an account book on this computer makes an independent copy there.
    row(lists, stage.tide)->findChild<QToolButton*>("saveCopy")->click();
    QCOMPARE(ws.message(), QStringLiteral("Saved an independent copy in On this computer."));
    // Reads the database file itself, past the model. The device had no Tide before, so the count
    // of 1 is the copy just made.
    QCOMPARE(sqlite(ws.device().databasePath(), "SELECT count(*) FROM project WHERE title = 'Tide'"), QStringLiteral("1"));
}

// Syncs one home under four different limits and reads the line that the sections show for each.
void AccountBookListsTest::thePlanLine() {
    Home home;
    auto ws = home.signedIn();
    QVERIFY(ws);
    created(*ws->cloud(), "Tide");
    // A limit of 1 takes the singular, while 3 and 0 take the plural. Without a limit there is no
    // line, which labelText reports as an empty text.
    const struct {
        std::optional<int64_t> limit;
        QString line;
    } cases[] = {
        {1, "Your plan includes 1 editable personal project. Samples are free."},
        {3, "Your plan includes 3 editable personal projects. Samples are free."},
        {0, "Your plan includes 0 editable personal projects. Samples are free."},
        {std::nullopt, {}},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard lock(home.server.mutex);
            home.server.projectLimit = c.limit;
        }
        // The workspace learns the new limit through a sync, so this comes before the sections are
        // built.
        QVERIFY(synced(*ws));
        AccountBookLists lists(*ws);
        rebuilt(lists);
        QVERIFY(lists.findChild<QWidget*>("webProjects"));
        QCOMPARE(labelText(&lists, "planLine"), c.line);
    }
}

void AccountBookListsTest::copyToTheAccount() {
    Home home;
    auto ws = home.signedIn();
    QVERIFY(ws);
    const std::string harbour = created(ws->device(), "Harbour Lights");
    AccountBookLists lists(*ws);
    rebuilt(lists);
    auto* copy = lists.findChild<QWidget*>("copy");
    QVERIFY(copy && !copy->isEnabled());
    auto* picker = lists.findChild<QComboBox*>("localBook");
    // Index 0 is the prompt, so 1 is the only device book. Setting the index from code does not
    // emit activated, which Qt keeps for a choice made by the user, so the test emits it itself.
    picker->setCurrentIndex(1);
    emit picker->activated(1);
    QCOMPARE(lists.chosenDeviceBook(), harbour);
    rebuilt(lists);
    // Looked up again because the rebuild has deleted the button found before.
    copy = lists.findChild<QWidget*>("copy");
    QVERIFY(copy->isEnabled());
    qobject_cast<QAbstractButton*>(copy)->click();
    QCOMPARE(ws->message(), QStringLiteral("Copied to the account library. Sync will upload this copy."));
    // Copying also clears the choice, so a second click can't copy the same book again.
    QVERIFY(lists.chosenDeviceBook().empty());
    // The account's own file holds an independent copy, under an id of its own.
    const std::string account = ws->cloud()->databasePath();
    // A second project would add a line to the result, so this also proves that there is exactly
    // one.
    QCOMPARE(sqlite(account, "SELECT title FROM project"), QStringLiteral("Harbour Lights"));
    QVERIFY(sqlite(account, "SELECT id FROM project") != QString::fromStdString(harbour));
    QVERIFY(synced(*ws));
    // One book on the service is the copy; the original on the device is not uploaded.
    QCOMPARE(home.server.books.size(), size_t(1));
}

void AccountBookListsTest::aBookBeyondThePlanOpensReadOnly() {
    BeyondThePlan stage;
    QVERIFY(stage.build());
    LibraryModel& cloud = *stage.ws->cloud();
    // The sync closed the open book and shows it read-only.
    QVERIFY(!cloud.selectedBookID());
    QVERIFY(cloud.readOnlyBook() && cloud.readOnlyBook()->id == stage.tide);
    // Clears what the sync has shown, so that the check further down can only be met by choosing
    // the book again.
    cloud.setReadOnlyBook(std::nullopt);
    // The dump is the whole database as text, so comparing it later would reveal a change in any
    // table.
    const QString before = sqlite(cloud.databasePath(), ".dump");
    // Makes sure that the dump really holds the chapter; two empty dumps would also be equal.
    QVERIFY(before.contains("The tide came in over the stones."));

    // Choosing it again opens nothing.
    cloud.selectBook(stage.tide);
    QVERIFY(!cloud.selectedBookID());
    QVERIFY(!cloud.openToken());
    QVERIFY(cloud.readOnlyBook() && cloud.readOnlyBook()->id == stage.tide);

    QWidget window;
    ReadOnlyBookPresenter presenter(cloud, &window);
    QVERIFY(QTest::qWaitFor([&] { return presenter.sheet() != nullptr; }, 5'000));
    AccountReadOnlyBook* sheet = presenter.sheet();
    QCOMPARE(sheet->notice(), QStringLiteral("Read-only on your current plan"));
    // The sheet is there before its text, which is read in the background.
    QVERIFY(QTest::qWaitFor([&] { return sheet->manuscript() != nullptr; }, 20'000));
    ReadText* text = sheet->manuscript()->text();
    const QString shown = text->toPlainText();
    QVERIFY(shown.contains("The tide came in over the stones."));

    // Typing into it changes nothing, and nothing reaches the library.
    text->setFocus();
    QTest::keyClicks(text, "Storm");
    QTest::keyClick(text, Qt::Key_Backspace);
    QCOMPARE(text->toPlainText(), shown);
    // Goes past the text widget and reports typing straight to the model, with an empty document
    // as the new content. Had the model accepted it, the save below would have replaced the
    // chapter.
    cloud.noteTyping({QStringLiteral("Tide#1"), QStringLiteral("Storm"),
                      [] { return quenbar::editor::ProseSnapshot{quenbar::Document{}}; }});
    QVERIFY(cloud.flushPendingSave());
    // Gives a delayed save time to run before the database is compared.
    QTest::qWait(1'200);
    QCOMPARE(sqlite(cloud.databasePath(), ".dump"), before);

    // "Export…" closes it and opens the export sheet for the book.
    qobject_cast<QAbstractButton*>(sheet->findChild<QWidget*>("export"))->click();
    QVERIFY(!cloud.readOnlyBook());
    QCOMPARE(cloud.exportID(), std::optional<std::string>(stage.tide));
    // The presenter lets the sheet go through the event loop, so this waits instead of checking at
    // once.
    QVERIFY(QTest::qWaitFor([&] { return presenter.sheet() == nullptr; }, 5'000));
}

// Asks for a book id that the library does not hold, so the read fails without any help from the
// fake service.
void AccountBookListsTest::aFailedReadThroughShowsItsMessage() {
    Home home;
    auto ws = home.signedIn();
    QVERIFY(ws);
    LibraryModel& cloud = *ws->cloud();
    quenbar::ProjectSummary missing;
    missing.id = "no-such-book";
    missing.title = "Gone";
    AccountReadOnlyBook sheet(missing, cloud.library(), cloud);
    QVERIFY(QTest::qWaitFor([&] { return sheet.problem().has_value(); }, 20'000));
    QVERIFY(!sheet.problem()->isEmpty());
    QCOMPARE(sheet.findChild<QLabel*>("problem")->text(), *sheet.problem());
    // The message stands in place of the text, while exporting and closing stay possible.
    QVERIFY(!sheet.manuscript());
    QVERIFY(sheet.findChild<QWidget*>("export")->isEnabled());
    QVERIFY(sheet.findChild<QWidget*>("done")->isEnabled());
}

void AccountBookListsTest::makeEditableAfterTheConfirmation() {
    BeyondThePlan stage;
    QVERIFY(stage.build());
    AccountWorkspace& ws = *stage.ws;
    bool dismissed = false;
    // The callback is how the sections ask their surroundings to close, so the flag shows whether
    // that happened.
    AccountBookLists lists(ws, [&] { dismissed = true; });
    rebuilt(lists);
    qobject_cast<QAbstractButton*>(row(lists, stage.tide)->findChild<QWidget*>("makeEditable"))->click();
    // The click only marks the book and opens the question; the request waits for the answer.
    QVERIFY(lists.chosenActiveBook() && lists.chosenActiveBook()->id == stage.tide);
    Sheet* box = lists.confirmation();
    QVERIFY(box);
    QCOMPARE(box->titleLabel()->text(), QStringLiteral("Make this project editable?"));
    QCOMPARE(box->findChild<QLabel*>("detail")->text(), QStringLiteral("The change applies on the web and on every connected computer. "
                                                    "Projects outside your allowance stay available to read and export."));
    auto* make = box->findChild<QPushButton*>("make");
    QCOMPARE(make->text(), QStringLiteral("Make Tide editable"));
    // Cancelling first changes nothing on the service.
    QCOMPARE(stage.home.server.count("POST", "/api/desktop/account/select"), 0);
    make->click();
    // Two separate steps: first the choice is cleared, then the summary reports the book as
    // writable.
    QVERIFY(QTest::qWaitFor([&] { return !lists.chosenActiveBook(); }, 5'000));
    QVERIFY(QTest::qWaitFor([&] { return ws.summary()->book(stage.tide)->writable; }, 20'000));
    // Counted after the change has arrived, which proves that a single request was enough.
    QCOMPARE(stage.home.server.count("POST", "/api/desktop/account/select"), 1);
    QVERIFY(ws.canEditBook(stage.tide, *ws.cloud()));

    // Now editable and on this computer: "Open" switches library, selects it and closes the sheet.
    QVERIFY(QTest::qWaitFor([&] { return row(lists, stage.tide) && row(lists, stage.tide)->findChild<QWidget*>("open"); },
                            5'000));
    // The row is looked up anew, and rebuilt is not called: the sections have to follow the
    // workspace by themselves for "Open" to appear.
    qobject_cast<QAbstractButton*>(row(lists, stage.tide)->findChild<QWidget*>("open"))->click();
    QVERIFY(ws.usingCloud());
    QCOMPARE(ws.cloud()->selectedBookID(), std::optional<std::string>(stage.tide));
    QVERIFY(dismissed);
}

// Plays two computers on one account, A and B, and reads where the library home places each book
// before a sync, after it and in a conflict.
void AccountBookListsTest::whereTheHomeSaysBooksLive() {
    Home home;
    // B gets a preferences file of its own, so a choice made in one workspace does not reach the
    // other.
    QSettings otherPrefs(home.dir.filePath("other.ini"), QSettings::IniFormat);
    auto a = home.signedIn("A");
    auto b = home.signedIn("B", otherPrefs);
    QVERIFY(a && b);
    const std::string tide = created(*a->cloud(), "Tide");
    // The order matters: A takes Tide up first, so that B's sync has something to bring down.
    QVERIFY(synced(*a));
    QVERIFY(synced(*b));
    // Created after the last sync, so the service does not know it and it has to show as a draft.
    created(*b->cloud(), "Notebook");
    // Returns a copy of Tide's entry. The result of the search is used unchecked, so the model has
    // to hold the book.
    const auto bookIn = [&](const LibraryModel& model) {
        return *std::find_if(model.books().begin(), model.books().end(), [&](auto& x) { return x.id == tide; });
    };

    // Builds the library home for a model and collects its location texts: "header" for the whole
    // library, and one entry for each card under its title button's accessible name, such as "Open
    // Tide". The texts are copied, as the view is gone on return.
    const auto places = [](LibraryModel& model) {
        LibraryView view(model);
        view.resize(1100, 800);
        QMap<QString, QString> out;
        out["header"] = view.findChild<QLabel*>("location")->text();
        for (auto* card : view.findChildren<LibraryBookCard*>())
            out[card->findChild<QToolButton*>("title")->accessibleName()] = card->findChild<SymbolLabel*>("location")->text();
        return out;
    };
    b->useAccountLibrary(true);
    auto shown = places(*b->cloud());
    // Only the end is compared, so the header may begin with other words.
    QVERIFY(shown["header"].endsWith("Quenbar web library"));
    QCOMPARE(shown["Open Tide"], QStringLiteral("On this computer and the web"));
    QCOMPARE(shown["Open Notebook"], QStringLiteral("Account draft on this computer"));

    // Edited on both computers: the second to sync has a conflict to review.
    a->cloud()->renameBook(bookIn(*a->cloud()), "Tide North");
    b->cloud()->renameBook(bookIn(*b->cloud()), "Tide South");
    QVERIFY(synced(*a));
    QVERIFY(synced(*b));
    // The sync itself came to an end; the disagreement is kept for the writer to settle.
    QVERIFY(b->conflicts().count(tide));
    shown = places(*b->cloud());
    // B's card still carries B's own title, so the conflict has not overwritten the local change.
    QCOMPARE(shown["Open Tide South"], QStringLiteral("Sync needs review"));

    // This computer's own library says only where it is, whatever the account reports.
    b->useAccountLibrary(false);
    created(b->device(), "Harbour Lights");
    shown = places(b->device());
    QVERIFY(shown["header"].endsWith("On this computer"));
    QCOMPARE(shown["Open Harbour Lights"], QStringLiteral("On this computer"));
}

// Supplies the main function, with the QApplication that the widgets need. The include after it is
// required because a Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(AccountBookListsTest)
#include "account_book_lists_test.moc"
