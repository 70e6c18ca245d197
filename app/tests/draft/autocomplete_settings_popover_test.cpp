// The autocomplete popover writes every choice into the writing-AI settings and shows
// only what the current choices leave open.

#include <QCheckBox>
#include <QLabel>
#include <QtTest>

#include "controls/ButtonStyles.h"
#include "draft/AutocompleteSettingsPopover.h"
#include "library/LibraryModel.h"
#include "support/themed_test.h"
#include "theme/Icons.h"
#include "writing_ai/WritingConnection.h"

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
};

QTEST_MAIN(AutocompleteSettingsPopoverTest)
#include "autocomplete_settings_popover_test.moc"
