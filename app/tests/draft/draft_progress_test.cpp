// The word-count bar's aid chips follow the model and the writing-AI settings, the
// typewriter chip switches the stored mode, and a bar too narrow folds the aids to symbols.

#include <QAccessible>
#include <QtTest>

#include "draft/AidChip.h"
#include "draft/AutocompleteSettingsPopover.h"
#include "draft/DraftProgress.h"
#include "draft/StatusBar.h"
#include "library/LibraryModel.h"
#include "support/themed_test.h"
#include "theme/Icons.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// Asks through the accessibility interface, so the tests see what a screen reader is given and not
// what the widget paints.
QString spoken(QWidget* widget, QAccessible::Text kind) {
    return QAccessible::queryAccessibleInterface(widget)->text(kind);
}

}  // namespace

// The chips are checked from both sides: what they show and speak, and what the model or library
// holds after a click. Each test builds its bar on a fresh library and lets it go before cleanup
// resets the model.
class DraftProgressTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<LibraryModel> model_;

private slots:
    void initTestCase() { QVERIFY(icons::loadFont()); }

    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        model_ = std::make_unique<LibraryModel>(
            fixture_->dir.filePath("library.sqlite").toStdString(), fixture_->prefs, std::nullopt, nullptr,
            [](LibraryModel::Library& library, const std::string& id) { return library.libraryChapterDocument(id); });
    }
    void cleanup() {
        // The model goes first because it uses the fixture's preferences and the database in its
        // folder.
        model_.reset();
        fixture_.reset();
    }

    void autocompleteIsOffUntilTheWritingAIIsReady() {
        DraftProgress row(*model_);
        row.show();
        // Autocomplete is on in a new configuration, but the writing AI is not ready, so the chip
        // must say off. It needs both.
        QVERIFY(model_->writingAI().configuration().autocomplete);
        QVERIFY(!model_->writingAI().configuration().isReady());
        QVERIFY(!row.autocompleteChip()->on());
        QCOMPARE(spoken(row.autocompleteChip(), QAccessible::Value), QStringLiteral("off"));
        QCOMPARE(spoken(row.autocompleteChip(), QAccessible::Description),
                 QStringLiteral("Autocomplete settings. Option-Backslash asks for a suggestion now."));
        QCOMPARE(row.autocompleteChip()->text(), QStringLiteral("Autocomplete"));
        row.autocompleteChip()->click();
        QVERIFY(row.autocompletePopover());
        QVERIFY(row.autocompletePopover()->findChild<AutocompleteSettingsPopover*>());
        // A second click while it shows opens no second popover.
        QFrame* first = row.autocompletePopover();
        // Called directly in place of a second click; the same frame must come back, not a new
        // one.
        row.openAutocompleteSettings();
        QCOMPARE(row.autocompletePopover(), first);
        first->close();
    }

    void theTypewriterChipSwitchesTheStoredMode() {
        DraftProgress row(*model_);
        row.show();
        AidChip* chip = row.typewriterChip();
        QVERIFY(!chip->on());
        QCOMPARE(chip->toolTip(), QStringLiteral("Enable typewriter mode (cursor stays centered)"));
        chip->click();
        // Read from the library, so the click is known to have been stored and not merely shown on
        // the chip.
        QVERIFY(model_->library()->progressTypewriter());
        QVERIFY(chip->on());
        QCOMPARE(spoken(chip, QAccessible::Value), QStringLiteral("on"));
        QCOMPARE(chip->toolTip(), QStringLiteral("Disable typewriter mode"));
        chip->click();
        QVERIFY(!model_->library()->progressTypewriter());
        QVERIFY(!chip->on());
        // Screen readers press it like any button; the sprint's clock reads as its name alone.
        QAccessible::queryAccessibleInterface(chip)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(chip->on());
        QCOMPARE(spoken(row.sprintChip(), QAccessible::Name), QStringLiteral("Writing sprint"));
        // An empty value, where the other chips speak "on" or "off".
        QCOMPARE(spoken(row.sprintChip(), QAccessible::Value), QString());
    }

    void aNarrowBarFoldsTheAidsButKeepsTheSprintClock() {
        StatusBar bar(*model_);
        bar.show();
        DraftProgress* row = bar.draftProgress();
        // Both widths are read before the first resize, so they can serve as the measure for every
        // pass.
        const int full = row->typewriterChip()->fullWidth();
        const int sprint = row->sprintChip()->sizeHint().width();
        // Wide, narrow, then wide again: the last pass proves that folding is undone when the room
        // returns.
        for (const auto& [width, folded] : {std::pair{1400, false}, std::pair{300, true}, std::pair{1400, false}}) {
            bar.resize(width, bar.height());
            // Lets the resize and the layout that follows it run before the widths are read.
            QCoreApplication::processEvents();
            // Folded means narrower than the full width, so the comparison must be true at 300 and
            // false at 1400.
            QCOMPARE(row->typewriterChip()->sizeHint().width() < full, folded);
            QCOMPARE(row->sprintChip()->sizeHint().width(), sprint);
            // The name must stay the full label even when only the symbol is drawn, or a folded
            // chip would be nameless to a screen reader.
            QCOMPARE(row->typewriterChip()->accessibleName(), row->typewriterChip()->text());
        }
    }
};

QTEST_MAIN(DraftProgressTest)
#include "draft_progress_test.moc"
