// The message-box presenter: texts, buttons, the typed-confirmation field, and answers.
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "AlertPresenter.h"

namespace {

// Runs `act` on the modal box once it is up.
void whenShown(std::function<void(QMessageBox&)> act) {
    // The zero timer needs a running event loop, so the action is queued first and the blocking
    // run() of the presenter then delivers it from inside its own modal loop.
    QTimer::singleShot(0, [act] {
        // Keeps handling events until a message box is the active modal widget. On a timeout the
        // macro returns from the lambda, so the action never gets a null box.
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        act(*qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
    });
}

QPushButton* button(QMessageBox& box, const QString& text) {
    // The label must match exactly; a text that no button carries gives null.
    for (QAbstractButton* b : box.buttons())
        if (b->text() == text) return qobject_cast<QPushButton*>(b);
    return nullptr;
}

}  // namespace

class AlertPresenterTest : public QObject {
    Q_OBJECT
private slots:
    void showsTextsAndAnswersThePressedButton() {
        MessageBoxPresenter presenter;
        const Alert alert{"Quenbar is already open", "Another copy of Quenbar is using your library.",
                          {{"Close", AlertButton::Role::normal, {}}}, std::nullopt, {}};
        QString title, informative;
        // The texts are copied out while the box is up, and are compared only after run() has
        // returned.
        whenShown([&](QMessageBox& box) {
            title = box.text();
            informative = box.informativeText();
            button(box, "Close")->click();
        });
        // The answer is the index of the pressed button in the alert's own list, so the single
        // button gives 0.
        QCOMPARE(presenter.run(alert).button, 0);
        QCOMPARE(title, alert.title);
        QCOMPARE(informative, alert.message);
    }

    void destructiveButtonWaitsForTheExactText() {
        MessageBoxPresenter presenter;
        const Alert alert{"Delete \u201CMoonfall\u201D?", "This cannot be undone.",
                          {{"Delete Forever", AlertButton::Role::destructive,
                            [](const QString& typed) { return typed == "Moonfall"; }},
                           {"Cancel", AlertButton::Role::cancel, {}}},
                          QString("Type \"Moonfall\" to confirm"), {}};
        bool enabledAtFirst = true, enabledWhenWrong = true;
        whenShown([&](QMessageBox& box) {
            auto* field = box.findChild<QLineEdit*>();
            QVERIFY(field);
            QCOMPARE(field->placeholderText(), QString("Type \"Moonfall\" to confirm"));
            QPushButton* destroy = button(box, "Delete Forever");
            // Both states are recorded here and checked after run() returns, so the lambda still
            // reaches the click that closes the box.
            enabledAtFirst = destroy->isEnabled();
            // Differs from the wanted title only in its first letter's case, which is enough for
            // the predicate to refuse it.
            field->setText("moonfall");
            enabledWhenWrong = destroy->isEnabled();
            field->setText("Moonfall");
            // A click on a disabled button does nothing, so run() can answer 0 only because the
            // exact text enabled it.
            destroy->click();
        });
        const AlertAnswer answer = presenter.run(alert);
        QVERIFY(!enabledAtFirst);
        QVERIFY(!enabledWhenWrong);
        QCOMPARE(answer.button, 0);
        QCOMPARE(answer.fieldText, QString("Moonfall"));
    }

    void closingWithEscapeAnswersCancel() {
        MessageBoxPresenter presenter;
        const Alert alert{"Rename book", {}, {{"Rename", AlertButton::Role::normal, {}}, {"Cancel", AlertButton::Role::cancel, {}}},
                          QString("Title"), "Moonfall"};
        // Escape presses no listed button directly; the answer must be the index of the one with
        // the cancel role, here 1.
        whenShown([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
        const AlertAnswer answer = presenter.run(alert);
        QCOMPARE(answer.button, 1);
        QCOMPARE(answer.fieldText, QString("Moonfall"));
    }
};

QTEST_MAIN(AlertPresenterTest)
#include "alert_presenter_test.moc"
