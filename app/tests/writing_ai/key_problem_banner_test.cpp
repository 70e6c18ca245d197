// The key-problem banner follows the connection and, once closed, stays away.

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "writing_ai/KeyProblemBanner.h"
#include "writing_fixture.h"

// Reports key failures to a connection and checks when the banner built on it appears, and that
// closing it is remembered by the connection.
class KeyProblemBannerTest : public QObject {
    Q_OBJECT
private slots:
    void showsAndCloses();
};

void KeyProblemBannerTest::showsAndCloses() {
    WritingFixture f;
    f.start();
    f.choose(ModelService::openAI);
    QWidget window;
    auto* banner = new KeyProblemBanner(*f.connection, &window);
    // A child widget counts as visible only once its window is shown, so without this the checks
    // for a hidden banner would prove nothing.
    window.show();
    QVERIFY(!banner->isVisible());

    const WritingFailure declined = WritingFailure::of({ModelError::Kind::rejected, 401});
    f.connection->noteKeyProblem(declined, ModelService::openAI);
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->text(), QString("OpenAI · The provider declined the API key. Check the saved key and its access."));

    banner->findChild<QToolButton*>("close-key-problem")->click();
    QVERIFY(!banner->isVisible());
    QVERIFY(f.connection->dismissedKeyProblem());
    // The same failure again: the dismissal still holds, so the banner stays away.
    f.connection->noteKeyProblem(declined, ModelService::openAI);
    QVERIFY(!banner->isVisible());

    // A 429 never raises it, nor a failure of a service no longer chosen.
    f.connection->setDismissedKeyProblem(false);
    // The dismissal was just cleared, so here it is the 429 that keeps the banner hidden, and in
    // the next call the service, since OpenAI is the chosen one.
    f.connection->noteKeyProblem(WritingFailure::of({ModelError::Kind::rejected, 429}), ModelService::openAI);
    f.connection->noteKeyProblem(declined, ModelService::anthropic);
    QVERIFY(!banner->isVisible());
}

QTEST_MAIN(KeyProblemBannerTest)
#include "key_problem_banner_test.moc"
