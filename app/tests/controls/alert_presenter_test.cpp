// The message-box presenter: texts, buttons, the typed-confirmation field, and answers.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "controls/AlertPresenter.h"

namespace {

// Runs `act` on the modal dialog once it is up.
void whenShown(std::function<void(QDialog&)> act) {
    // The timer is queued before the caller enters the presenter's blocking run(), so it fires
    // inside the dialog's own event loop. The lambda copies act because whenShown has returned by
    // then.
    QTimer::singleShot(0, [act] {
        QTRY_VERIFY(qobject_cast<QDialog*>(QApplication::activeModalWidget()));
        act(*qobject_cast<QDialog*>(QApplication::activeModalWidget()));
    });
}

// Finds a button by its exact text and gives null when none matches. Callers use the result
// directly, so the text they pass has to be one of the alert's button texts.
QPushButton* button(QDialog& box, const QString& text) {
    for (QPushButton* b : box.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Looks a label up by object name. A label that is not there reads as a null string, which lets
// the first test tell it from one with text.
QString label(QDialog& box, const char* name) {
    auto* found = box.findChild<QLabel*>(name);
    return found ? found->text() : QString();
}

}  // namespace

// Each test queues its actions with whenShown first and calls run() second. In the other order
// run() would wait for an answer that nobody gives.
class AlertPresenterTest : public QObject {
    Q_OBJECT
private slots:
    void showsTextsAndAnswersThePressedButton() {
        MessageBoxPresenter presenter;
        const Alert alert{"Quenbar is already open", "Another copy of Quenbar is using your library.",
                          {{"Close", AlertButton::Role::normal, {}}}, std::nullopt, {}};
        // Declared outside the lambda so the texts can be compared after run() returns. A QCOMPARE
        // that fails inside the lambda leaves only the lambda.
        QString title, informative;
        whenShown([&](QDialog& box) {
            title = label(box, "alert-title");
            informative = label(box, "alert-message");
            QVERIFY(label(box, "alert-title") != QString());
            button(box, "Close")->click();
        });
        // The answer is an index into the alert's button list, so the single "Close" button is 0.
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
        // Both start as true, the failing value, so the checks below pass only if the lambda
        // really read a disabled button.
        bool enabledAtFirst = true, enabledWhenWrong = true;
        whenShown([&](QDialog& box) {
            auto* field = box.findChild<QLineEdit*>();
            QVERIFY(field);
            QCOMPARE(field->placeholderText(), QString("Type \"Moonfall\" to confirm"));
            QPushButton* destroy = button(box, "Delete Forever");
            enabledAtFirst = destroy->isEnabled();
            // Differs from the wanted text only in the case of its first letter, so a match that
            // ignores case would fail here.
            field->setText("moonfall");
            enabledWhenWrong = destroy->isEnabled();
            field->setText("Moonfall");
            // click() does nothing on a disabled button, so getting an answer also shows that the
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
        whenShown([](QDialog& box) { QTest::keyClick(&box, Qt::Key_Escape); });
        const AlertAnswer answer = presenter.run(alert);
        // Escape presses no button, yet the answer is 1, the position of the cancel button in the
        // list. The field's initial text still comes back with it.
        QCOMPARE(answer.button, 1);
        QCOMPARE(answer.fieldText, QString("Moonfall"));
    }
};

QTEST_MAIN(AlertPresenterTest)
#include "alert_presenter_test.moc"
