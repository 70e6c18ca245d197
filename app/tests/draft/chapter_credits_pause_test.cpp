// The chapter editor while the account's credits are used up, against a fake account
// service on 127.0.0.1: in the account's library the credits notice replaces the AI
// help, suggestions are off and no proofreading request goes out; the library on this
// computer, with the same settings, shows no notice.

#include <QAbstractButton>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "InlineCompletion.h"
#include "ProseEditor.h"
#include "ProseTextView.h"
#include "account_service/AccountKeychain.h"
#include "account_service/AccountTransport.h"
#include "library/AccountWorkspace.h"
#include "account/fake_account_server.h"
#include "account/shared_secret_store.h"
#include "draft/ChapterEditor.h"
#include "draft/ChapterProofreading.h"
#include "draft/CreditsNotice.h"
#include "draft/ProofreadingErrorRow.h"
#include "library/LibraryModel.h"
#include "platform/SecretStore.h"
#include "support/themed_test.h"
#include "theme/Icons.h"
#include "writing_ai_service/WritingConnection.h"

using quenbar::ProofreadCheck;

namespace {

// Account credits with autocomplete and an AI proofreading check, in one library.
void useCredits(LibraryModel& model) {
    WritingConfiguration config = model.writingAI().configuration();
    config.enabled = true;
    config.service = ModelService::quenbar;
    config.allowedCloudService = ModelService::quenbar;
    config.setModel(QStringLiteral("automatic"));
    config.autocomplete = true;
    model.writingAI().setConfiguration(config);
    model.saveProofSettings({true, {ProofreadCheck::cliche}, false});
}

bool bookOpen(LibraryModel& model) {
    if (!QTest::qWaitFor([&] { return !model.books().empty(); }, 20'000)) return false;
    model.selectBook(model.books().front().id);
    return QTest::qWaitFor([&] { return model.openToken().has_value(); }, 20'000);
}

}  // namespace

class ChapterCreditsPauseTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(icons::loadFont()); }

    void theNoticeStandsInForTheAIHelpOnlyInTheAccountLibrary() {
        ThemeFixture fixture;
        FakeAccountServer server;
        server.credits = 0;
        server.suggestAllowance = 0;
        server.start();
        std::unique_ptr<SecretStore> secrets = SecretStore::inMemory();
        QDir().mkpath(fixture.dir.filePath("Quenbar"));
        const std::string library = fixture.dir.filePath("Quenbar/library.sqlite").toStdString();
        auto device = std::make_unique<LibraryModel>(library, fixture.prefs,
                                                     fixture.dir.filePath("Quenbar/Backups").toStdString(), nullptr, nullptr);
        const QUrl origin(QString::fromStdString(server.origin()));
        AccountWorkspace ws(std::move(device), fixture.prefs, library, new AccountTransport({origin, origin}),
                            std::make_unique<SharedSecretStore>(*secrets), true);
        ws.vault().setLockProbe([](QObject*, std::function<void(bool)> done) { done(false); });
        ws.beginSignIn([](const QUrl&) { return true; });
        QVERIFY(QTest::qWaitFor([&] { return !ws.signingIn(); }, 20'000));
        QVERIFY(ws.signedIn());
        QVERIFY(QTest::qWaitFor([&] { return !ws.busy(); }, 20'000));
        QVERIFY(ws.creditsExhausted());

        LibraryModel& cloud = *ws.cloud();
        cloud.createBook("Tide", "en");
        QVERIFY(bookOpen(cloud));
        useCredits(cloud);
        ChapterEditor screen(cloud, fixture.theme);
        screen.resize(960, 640);
        screen.show();
        CreditsNotice* notice = screen.creditsNotice();
        QVERIFY(notice->isVisibleTo(&screen));
        QVERIFY(!quenbar::editor::InlineCompletion::of(*screen.proseEditor()->textView()).options().enabled);
        // Longer than the AI pass would wait after a save: nothing is asked of the account.
        screen.proseEditor()->textView()->insertText(
            QStringLiteral("At the end of the day, the old house by the sea stood quiet under a heavy grey sky."));
        QTest::qWait(ChapterProofreading::aiDelayMs + 1000);
        QCOMPARE(server.count("POST", "/api/desktop/account/writing"), 0);
        QVERIFY(!screen.proofreadingErrorRow()->isVisibleTo(&screen));

        notice->settingsButton()->click();
        QVERIFY(cloud.showAISettings());

        // Turning both AI features off ends the pause.
        WritingConfiguration config = cloud.writingAI().configuration();
        config.autocomplete = false;
        cloud.writingAI().setConfiguration(config);
        cloud.saveProofSettings({true, {ProofreadCheck::filterWord}, false});
        QTRY_VERIFY(!notice->isVisibleTo(&screen));

        // The same settings in the library on this computer pause nothing.
        LibraryModel& mine = ws.device();
        mine.createBook("Harbour", "en");
        QVERIFY(bookOpen(mine));
        useCredits(mine);
        ChapterEditor local(mine, fixture.theme);
        QVERIFY(!local.creditsNotice()->isVisibleTo(&local));
        QVERIFY(quenbar::editor::InlineCompletion::of(*local.proseEditor()->textView()).options().enabled);
    }
};

QTEST_MAIN(ChapterCreditsPauseTest)
#include "chapter_credits_pause_test.moc"
