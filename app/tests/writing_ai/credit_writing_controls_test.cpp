// The credit model chooser: without an account the prices fail with Retry, which asks
// again; priced models show the chosen one or the automatic one with its price; the
// picker stays readable while a request runs; hiding the control, or a credit request
// refused as out of date, fetches prices afresh.

#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QtTest>

#include "controls/ButtonStyles.h"
#include "support/themed_test.h"
#include "writing_ai/CreditWritingControls.h"
#include "writing_ai_service/WritingConnection.h"
#include "writing_ai_service/writing_fixture.h"

namespace {

using Options = CreditWritingOptions;

// Checks the credit model chooser by giving it prices directly or by letting a fetch fail, then
// comparing its options with the texts on its visible page. Each test builds its own controls on a
// connection that `init()` starts with credits turned on. The stored model id lives in the
// connection and the price list in the controls, so the choice shown comes from combining the two.
// The list here prices the automatic model at 1 and the deep one at 3, so the price alone tells
// which was picked.
const std::vector<CreditWritingModel> priced{
    {QStringLiteral("automatic"), QStringLiteral("Auto"), 1},
    {QStringLiteral("deep"), QStringLiteral("Deep model"), 3},
};

// Reads just the stack's current page, so texts on the other pages do not count. Labels come
// before buttons whatever the layout, and the expected lists follow that order.
QStringList shownTexts(const QWidget& controls) {
    QStringList texts;
    const auto* pages = controls.findChild<QStackedWidget*>();
    for (const auto* label : pages->currentWidget()->findChildren<QLabel*>()) texts << label->text();
    for (const auto* button : pages->currentWidget()->findChildren<StyledButton*>()) texts << button->text();
    return texts;
}

}  // namespace

// Lets the test table store the model list in a QVariant and `QFETCH` read it back.
Q_DECLARE_METATYPE(std::vector<CreditWritingModel>)

class CreditWritingControlsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> theme_;
    std::unique_ptr<WritingFixture> writing_;

private slots:
    void init() {
        theme_ = std::make_unique<ThemeFixture>();
        writing_ = std::make_unique<WritingFixture>();
        writing_->start();
        writing_->connection->useCredits(true);
    }
    void cleanup() {
        writing_.reset();
        theme_.reset();
    }

    void withoutAnAccountPricesFailAndRetryAsksAgain() {
        CreditWritingControls controls(*writing_->connection, QStringLiteral("rewrite"));
        // The control counts as loading even before it is shown.
        QVERIFY(controls.options().loading());
        QCOMPARE(shownTexts(controls), QStringList{QStringLiteral("Getting credit prices…")});
        controls.show();
        QVERIFY(QTest::qWaitFor([&] { return !controls.options().loading(); }));
        QCOMPARE(controls.options(), Options{Options::Unavailable{}});
        QCOMPARE(shownTexts(controls), (QStringList{QStringLiteral("Couldn’t load credit prices."), QStringLiteral("Retry")}));

        QSignalSpy changes(&controls, &CreditWritingControls::optionsChanged);
        QTest::mouseClick(controls.findChild<StyledButton*>(), Qt::LeftButton);
        // One change to loading and one back to unavailable. The state before and after the click
        // is the same, so without the count a Retry that did nothing would pass.
        QVERIFY(QTest::qWaitFor([&] { return changes.count() == 2; }));
        QCOMPARE(controls.options(), Options{Options::Unavailable{}});

        controls.hide();
        // Hiding drops the failed result, so the control returns to loading instead of keeping the
        // old error.
        QVERIFY(controls.options().loading());
    }

    void theChosenModelAndItsPrice_data() {
        QTest::addColumn<std::vector<CreditWritingModel>>("models");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");  // the picker's entry, or empty for nothing shown
        QTest::addColumn<QString>("price");
        QTest::newRow("the stored model") << priced << "deep" << "Deep model" << "%lld credits per run";
        QTest::newRow("automatic") << priced << "automatic" << "Automatic" << "1 credit per run";
        // The stored id is not in the list, so the automatic model takes over, at 1 credit.
        QTest::newRow("an id no longer offered") << priced << "gone" << "Automatic" << "1 credit per run";
        // The list holds just the deep model, so there is neither a match nor an automatic model
        // to fall back on.
        QTest::newRow("neither") << std::vector<CreditWritingModel>{priced[1]} << "gone" << "" << "";
    }
    void theChosenModelAndItsPrice() {
        QFETCH(std::vector<CreditWritingModel>, models);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, price);
        // Set before the controls are built, as an id left over from an earlier session would be.
        writing_->connection->setCreditModelID(stored);
        CreditWritingControls controls(*writing_->connection, QStringLiteral("rewrite"));
        controls.setOptions({Options::Available{models}});
        // The model a credit request of the host runs.
        const auto selected = controls.selectedModel();
        if (shown.isEmpty()) {
            QCOMPARE(selected, std::nullopt);
            QVERIFY(shownTexts(controls).isEmpty());
            return;
        }
        auto* picker = controls.findChild<QComboBox*>();
        // The automatic model shows as "Automatic", the interface's own word, and not under the
        // name "Auto" from the list.
        QCOMPARE(picker->currentText(), shown);
        // The placeholder stands for the number, so the deep row becomes "3 credits per run". The
        // singular text has no placeholder and passes through unchanged.
        QCOMPARE(CreditWritingControls::priceText(selected->credits), QString(price).replace("%lld", "3"));
        QVERIFY(shownTexts(controls).contains(CreditWritingControls::priceText(selected->credits)));
        // The stored id is left alone until the writer picks another model.
        QCOMPARE(writing_->connection->creditModelID(), stored);
    }

    // The price counts in the interface language's digits.
    void thePriceCountsInTheInterfaceDigits() {
        // A default-constructed QLocale copies the current default, which is kept here to be put
        // back.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        const QString price = CreditWritingControls::priceText(12);
        // Restored before the checks, because a failed check returns early and would leave the
        // Arabic locale to later tests.
        QLocale::setDefault(before);
        // The two characters are the Arabic-Indic digits for 1 and 2.
        QVERIFY(price.contains(QStringLiteral("\u0661\u0662")));
        QVERIFY(!price.contains(QStringLiteral("12")));
    }

    void aCreditRequestRefusedAsOutOfDateFetchesThePricesAgain_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("account 409") << int(WritingFailure::Source::account) << 409 << true;
        QTest::newRow("account 402") << int(WritingFailure::Source::account) << 402 << false;
        QTest::newRow("signed out") << int(WritingFailure::Source::account) << 0 << false;
        // Same status as the first row but another source, which shows that the status alone does
        // not trigger a fetch.
        QTest::newRow("core") << int(WritingFailure::Source::core) << 409 << false;
    }
    void aCreditRequestRefusedAsOutOfDateFetchesThePricesAgain() {
        QFETCH(int, source);
        QFETCH(int, status);
        QFETCH(bool, reloads);
        CreditWritingControls controls(*writing_->connection, QStringLiteral("rewrite"));
        controls.setOptions({Options::Available{priced}});
        controls.show();
        // Showing the control with prices already in hand does not start a new fetch.
        QVERIFY(!controls.options().loading());
        WritingFailure failure = WritingFailure::passed(WritingFailure::Source(source), QStringLiteral("Refused."));
        failure.status = status;
        controls.requestFailed(failure);
        if (!reloads) {
            QCOMPARE(controls.options(), (Options{Options::Available{priced}}));
            return;
        }
        // The old prices are dropped within the call itself, before any event is processed.
        QVERIFY(controls.options().loading());
        // Without an account the new fetch fails in turn.
        QVERIFY(QTest::qWaitFor([&] { return !controls.options().loading(); }));
        QCOMPARE(controls.options(), Options{Options::Unavailable{}});
    }

    void whileARequestRunsThePickerKeepsItsChoice() {
        CreditWritingControls controls(*writing_->connection, QStringLiteral("rewrite"));
        controls.setOptions({Options::Available{priced}});
        auto* picker = controls.findChild<QComboBox*>();
        controls.setRunning(true);
        QVERIFY(!picker->isEnabled());
        QCOMPARE(picker->currentText(), QStringLiteral("Automatic"));
        controls.setRunning(false);
        // Qt emits `activated` for a choice made by the user, and emitting it by hand does not
        // move the combo box. The control must therefore store the id of entry 1 and select that
        // entry itself.
        emit picker->activated(1);
        QCOMPARE(writing_->connection->creditModelID(), QStringLiteral("deep"));
        QCOMPARE(picker->currentText(), QStringLiteral("Deep model"));
    }
};

QTEST_MAIN(CreditWritingControlsTest)
#include "credit_writing_controls_test.moc"
