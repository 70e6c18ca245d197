// The autocomplete popover writes every choice into the writing-AI settings and shows
// only what the current choices leave open.

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QtTest>

#include "controls/ButtonStyles.h"
#include "draft/AutocompleteSettingsPopover.h"
#include "library/LibraryModel.h"
#include "support/themed_test.h"
#include "theme/Icons.h"
#include "writing_ai_service/WritingConnection.h"

class AutocompleteSettingsPopoverTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<LibraryModel> model_;

    QStringList shownTexts(QWidget& popover) {
        QStringList texts;
        for (auto* label : popover.findChildren<QLabel*>())
            if (label->isVisibleTo(&popover) && !label->text().isEmpty()) texts << label->text();
        return texts;
    }

private slots:
    void initTestCase() { QVERIFY(icons::loadFont()); }

    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        model_ = std::make_unique<LibraryModel>(
            fixture_->dir.filePath("library.sqlite").toStdString(), fixture_->prefs, std::nullopt, nullptr,
            [](LibraryModel::Library& library, const std::string& id) { return library.libraryChapterDocument(id); });
    }
    void cleanup() {
        model_.reset();
        fixture_.reset();
    }

    void choicesAreStoredAndNarrowWhatShows() {
        AutocompleteSettingsPopover popover(*model_);
        popover.show();
        QVERIFY(popover.suggestToggle()->isChecked());
        QVERIFY(popover.automaticToggle()->isChecked());
        QVERIFY(shownTexts(popover).contains("After a short pause"));
        // The writing AI is not set up: the way to its settings shows.
        QVERIFY(!model_->writingAI().configuration().isReady());
        QVERIFY(popover.findChild<StyledButton*>()->isVisible());

        popover.chooseSpeed(2);
        QCOMPARE(model_->writingAI().configuration().delay, 1600);
        QVERIFY(popover.speedRows()[2]->isChecked());

        popover.automaticToggle()->click();
        QCOMPARE(model_->writingAI().configuration().automatic, false);
        QVERIFY(!shownTexts(popover).contains("Only when I stop"));
        QVERIFY(shownTexts(popover).contains("Press Alt+\\ any time you want a suggestion right away."));

        popover.suggestToggle()->click();
        QCOMPARE(model_->writingAI().configuration().autocomplete, false);
        QVERIFY(!popover.automaticToggle()->isVisible());
        QVERIFY(!shownTexts(popover).contains("Press Alt+\\ any time you want a suggestion right away."));
        // Turning it on again shows the stored choices as they were.
        popover.suggestToggle()->click();
        QVERIFY(!popover.automaticToggle()->isChecked());
        QCOMPARE(model_->writingAI().configuration().delay, 1600);
    }

    void theSwitchAndTheSpeedRowsAreNamedAndWorkFromTheKeyboard() {
        AutocompleteSettingsPopover popover(*model_);
        popover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        const auto spoken = [](QWidget* widget, QAccessible::Text kind) {
            return QAccessible::queryAccessibleInterface(widget)->text(kind);
        };
        QCOMPARE(spoken(popover.suggestToggle(), QAccessible::Name), QStringLiteral("Suggest as I write"));
        QCOMPARE(spoken(popover.suggestToggle(), QAccessible::Description),
                 QStringLiteral("Faded text appears when you pause. Press Tab to keep it, keep typing to ignore it."));
        const QList<QAbstractButton*>& rows = popover.speedRows();
        QCOMPARE(rows.size(), 3);
        const QStringList names{"Quickly", "After a short pause", "Only when I stop"};
        const QStringList hints{"almost as soon as you pause", "waits a beat before offering",
                                "stays quiet unless you really pause"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(spoken(rows[i], QAccessible::Name), names[i]);
            QCOMPARE(spoken(rows[i], QAccessible::Description), hints[i]);
            QCOMPARE(QAccessible::queryAccessibleInterface(rows[i])->state().checked, i == 1);
            QVERIFY(rows[i]->focusPolicy() & Qt::TabFocus);
        }

        // Space on a row chooses it; pressing the chosen row again keeps it chosen.
        popover.activateWindow();
        rows[0]->setFocus();
        QTest::keyClick(rows[0], Qt::Key_Space);
        QCOMPARE(model_->writingAI().configuration().delay, 400);
        QVERIFY(rows[0]->isChecked());
        QVERIFY(!rows[1]->isChecked());
        QTest::keyClick(rows[0], Qt::Key_Space);
        QVERIFY(rows[0]->isChecked());
        // A screen reader presses it like any button.
        QAccessible::queryAccessibleInterface(rows[2])->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(model_->writingAI().configuration().delay, 1600);

        // The switch itself turns with Space.
        popover.suggestToggle()->setFocus();
        QTest::keyClick(popover.suggestToggle(), Qt::Key_Space);
        QCOMPARE(model_->writingAI().configuration().autocomplete, false);
    }
};

QTEST_MAIN(AutocompleteSettingsPopoverTest)
#include "autocomplete_settings_popover_test.moc"
