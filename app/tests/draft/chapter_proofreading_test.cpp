// Proofreading in the chapter editor over a real library: marks after a save and a
// pause, the explanation of a clicked mark, the ruler and the marks menu, and the
// proofreading settings popover storing what the writer switches.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextCursor>
#include <QtTest>

#include <quenbar/bindings.h>

#include "ProofreadingMarks.h"
#include "ProseEditor.h"
#include "draft/AidChip.h"
#include "draft/ChapterEditor.h"
#include "draft/DraftProgress.h"
#include "draft/ProofRuler.h"
#include "draft/ProofreadSettingsPopover.h"
#include "draft/ProofreadingMarksMenu.h"
#include "draft/StatusBar.h"
#include "draft/WritingAidSettings.h"
#include "library/LibraryModel.h"
#include "support/sql_shell.h"
#include "support/themed_test.h"
#include "theme/Icons.h"

using quenbar::ProofreadCheck;
using quenbar::editor::ProofreadingMarks;
using quenbar::editor::ProseTextView;

namespace {

// One paragraph with exactly one finding for each of the two checks the tests turn on: "She felt"
// for the filter word and "was opened" for the passive voice.
const QString sentence = QStringLiteral("She felt the cold. The door was opened by the wind.");

// The range counts characters in the plain text. With the sentence at the start of the chapter,
// "She felt" is location 0 and length 8, and "was opened" is location 28 and length 10.
QString markedText(ProseTextView& view, const ProseTextView::ProofreadingHit& hit) {
    return view.toPlainText().mid(hit.range.location, hit.range.length);
}

// Keeps the order of the hits, so the expected lists also check that marks come in text order.
QStringList markedTexts(ProseTextView& view) {
    QStringList texts;
    for (const auto& hit : view.proofreadingHits()) texts << markedText(view, hit);
    return texts;
}

}  // namespace

// A test calls openWith and then typeSentence, and waits for the marks, which come only after the
// save and the pause. The library file is shared between the model and the SQL shell, so stored
// settings can be checked apart from what the model holds in memory.
class ChapterProofreadingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<LibraryModel> model_;
    std::unique_ptr<ChapterEditor> screen_;

    QString libraryFile() const { return fixture_->dir.filePath("library.sqlite"); }
    ProseTextView& view() { return *screen_->proseEditor()->textView(); }

    // The settings are saved before the editor is built, so it starts with the wanted checks. The
    // opener reads the real document, as no test here needs a chapter that fails to open.
    void openWith(const quenbar::ProofreadSettings& settings) {
        model_ = std::make_unique<LibraryModel>(
            libraryFile().toStdString(), fixture_->prefs, std::nullopt, nullptr,
            [](LibraryModel::Library& library, const std::string& id) { return library.libraryChapterDocument(id); });
        model_->createBook("Book", "en");
        model_->saveProofSettings(settings);
        screen_ = std::make_unique<ChapterEditor>(*model_, fixture_->theme);
        screen_->resize(960, 640);
        screen_->show();
        screen_->activateWindow();
        // Keyboard focus goes to a widget only while its window is active, so the tests start from
        // an active one.
        QVERIFY(QTest::qWaitForWindowActive(screen_.get()));
    }

    void typeSentence() {
        QTextCursor cursor = view().textCursor();
        cursor.movePosition(QTextCursor::End);
        view().setTextCursor(cursor);
        view().insertText(sentence);
    }

private slots:
    void initTestCase() { QVERIFY(icons::loadFont()); }

    void init() { fixture_ = std::make_unique<ThemeFixture>(); }

    // Qt Test calls this after a failed test too. The screen works on the model and the model on
    // the fixture's file and preferences, so they are taken down in that order.
    void cleanup() {
        screen_.reset();
        model_.reset();
        fixture_.reset();
    }

    void aSavedSentenceGetsItsMarksTheRulerAndTheMenu() {
        openWith({true, {ProofreadCheck::filterWord, ProofreadCheck::passiveVoice}, false});
        // A chapter without marks has no ruler, even though the settings allow one.
        QVERIFY(!screen_->proofRuler()->isVisible());
        typeSentence();
        // The marks are polled for up to ten seconds while the event loop runs, because the save,
        // the pause and the check all have to take place first.
        QTRY_COMPARE_WITH_TIMEOUT(markedTexts(view()), (QStringList{"She felt", "was opened"}), 10000);

        ProofreadingMarksMenu* menu = screen_->proofreadingMarksMenu();
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->text(), QStringLiteral("2 proofreading marks"));
        const auto items = menu->menu()->actions();
        QCOMPARE(items.size(), 2);
        // An entry is built as label, explanation and, where there is one, suggestion, separated
        // by middle dots. Only the beginning and the end are compared, which leaves the middle of
        // the explanation free.
        QVERIFY(items[0]->text().startsWith(QStringLiteral("Filter Word · \"She felt\" is a filter word.")));
        QVERIFY(items[0]->text().endsWith(QStringLiteral(" · Cut the filter: instead of 'she felt the cold', write "
                                                         "'Cold crept up her spine.'")));
        // No suggestion: label and explanation only.
        QVERIFY(items[1]->text().endsWith(QStringLiteral("Put them first.")));

        // One paragraph: both marks share the top row, so one marker stands for the first.
        ProofRuler* ruler = screen_->proofRuler();
        QVERIFY(ruler->isVisible());
        const auto markers = ruler->findChildren<QAbstractButton*>();
        QCOMPARE(markers.size(), 1);
        QCOMPARE(markers[0]->accessibleName(), QStringLiteral("Filter Word"));
        // Reveals are compared as a difference from this value, so the test does not depend on how
        // many happened before.
        const int64_t reveals = model_->searchRevealRevision();
        markers[0]->click();
        QCOMPARE(model_->searchRevealRevision(), reveals + 1);
        // The revision goes up within the click, but the selection in the text may follow later,
        // so it is polled.
        QTRY_COMPARE(view().textCursor().selectedText(), QStringLiteral("She felt"));
        // The same mark from the menu reveals it again.
        view().moveCursor(QTextCursor::End);
        // This is the second mark, which has no marker of its own on the ruler because the first
        // one stands for the row. The menu still reaches it.
        items[1]->trigger();
        QCOMPARE(model_->searchRevealRevision(), reveals + 2);
        QTRY_COMPARE(view().textCursor().selectedText(), QStringLiteral("was opened"));

        // Hiding the overview markers keeps the marks in the text.
        model_->saveProofSettings({true, {ProofreadCheck::filterWord, ProofreadCheck::passiveVoice}, true});
        // The last settings field is now true. It takes effect on the ruler at once, without
        // another run of the checks.
        QVERIFY(!ruler->isVisible());
        QCOMPARE(view().proofreadingHits().size(), size_t(2));
    }

    void clickingAMarkExplainsIt() {
        openWith({true, {ProofreadCheck::filterWord, ProofreadCheck::passiveVoice}, false});
        typeSentence();
        QTRY_COMPARE_WITH_TIMEOUT(view().proofreadingHits().size(), size_t(2), 10000);
        ProofreadingMarks& marks = view().proofreadingMarks();
        // Both marks lie on one line here and give one segment each, in text order: segments[0] is
        // "She felt" and segments[1] is "was opened". Their rectangles are in viewport
        // coordinates, so the clicks below go to the viewport.
        const auto segments = marks.visibleSegments();
        QCOMPARE(segments.size(), size_t(2));
        QVERIFY(marks.toolTipAt(segments[1].rect.center()).startsWith(QStringLiteral("Passive Voice\n\"was opened\"")));

        // A click that selects nothing opens the explanation with the suggestion.
        view().setFocus();
        QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, segments[0].rect.center().toPoint());
        QTRY_VERIFY(marks.popover() && marks.popover()->isVisible());
        // The popover is fetched again on each call, so this may be used only while one is open.
        auto text = [&](const char* name) {
            auto* label = marks.popover()->findChild<QLabel*>(QString::fromLatin1(name));
            return label ? label->text() : QString();
        };
        QCOMPARE(text("popover-label"), QStringLiteral("Filter Word"));
        QVERIFY(text("popover-explanation").startsWith(QStringLiteral("\"She felt\" is a filter word.")));
        QCOMPARE(text("popover-suggestion"), QStringLiteral("Cut the filter: instead of 'she felt the cold', write "
                                                            "'Cold crept up her spine.'"));
        // Closing may finish later in the event loop, so the pointer is polled until it is null.
        // The next check needs that, or it would find the old popover.
        marks.closePopover();
        QTRY_VERIFY(!marks.popover());

        // With Shift held nothing opens.
        QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::ShiftModifier, segments[1].rect.center().toPoint());
        // Something that must not happen cannot be polled for, so events run for 50 ms to give a
        // popover the time to appear.
        QTest::qWait(50);
        QVERIFY(!marks.popover());
    }

    void thePopoverSwitchesChecksAndStoresThem() {
        openWith({true, {ProofreadCheck::filterWord, ProofreadCheck::passiveVoice}, false});
        typeSentence();
        QTRY_COMPARE_WITH_TIMEOUT(view().proofreadingHits().size(), size_t(2), 10000);

        DraftProgress* progress = screen_->statusBar()->draftProgress();
        AidChip* chip = progress->proofreadChip();
        QVERIFY(chip->isVisible());
        QVERIFY(chip->on());
        QCOMPARE(chip->text(), QStringLiteral("Proofread"));
        chip->click();
        QTRY_VERIFY(progress->proofreadPopover());
        // The chip's popover is a container; the settings panel is looked up inside it.
        auto* popover = progress->proofreadPopover()->findChild<ProofreadSettingsPopover*>();
        QVERIFY(popover);
        QStringList headers;
        for (auto* label : popover->findChildren<QLabel*>()) headers << label->text();
        // The section headers are the panel's only labels, so adding another QLabel to it would
        // change this list.
        QCOMPARE(headers, (QStringList{"STYLE", "RHYTHM", "GRAMMAR", "AI CHECKS"}));
        // Without a ready writing AI the two AI checks show but cannot be switched.
        QVERIFY(!popover->checkSwitch(ProofreadCheck::cliche)->isEnabled());
        QVERIFY(popover->checkSwitch(ProofreadCheck::wordEcho)->isEnabled());

        popover->checkSwitch(ProofreadCheck::filterWord)->click();
        // Switching a check off removes its marks at once. Switching it on again needs a new run
        // over the text, which is why the count further down is polled.
        QCOMPARE(markedTexts(view()), QStringList{"was opened"});
        QCOMPARE(runSql(libraryFile(), "SELECT value FROM app_setting WHERE key = 'proofread.checks';"),
                 QStringLiteral("[\"passive_voice\"]"));
        QCOMPARE(model_->proofSettings()->checks, std::vector<ProofreadCheck>{ProofreadCheck::passiveVoice});

        // Switched on again it goes to the end of the list; stored in catalogue order.
        popover->checkSwitch(ProofreadCheck::filterWord)->click();
        // The model keeps the order of switching, passive voice and then filter word, while the
        // stored list below has them the other way round. A comparison between the two must not
        // expect the same order.
        QCOMPARE(model_->proofSettings()->checks,
                 (std::vector<ProofreadCheck>{ProofreadCheck::passiveVoice, ProofreadCheck::filterWord}));
        QCOMPARE(runSql(libraryFile(), "SELECT value FROM app_setting WHERE key = 'proofread.checks';"),
                 QStringLiteral("[\"filter_word\",\"passive_voice\"]"));
        QTRY_COMPARE_WITH_TIMEOUT(view().proofreadingHits().size(), size_t(2), 10000);

        QPushButton* enable = popover->enableButton();
        QCOMPARE(enable->text(), QStringLiteral("Disable Proofread"));
        enable->click();
        // Turning proofreading off clears the marks within the click, and the button changes its
        // text to offer the opposite.
        QVERIFY(view().proofreadingHits().empty());
        QVERIFY(!chip->on());
        QCOMPARE(enable->text(), QStringLiteral("Enable Proofread"));
        // The inner query sorts by key so that the joined text has a fixed order: checks,
        // hide_markers, on. The stored list of checks is unchanged although proofreading is off.
        QCOMPARE(runSql(libraryFile(),
                        "SELECT group_concat(key || '=' || value, ' ') FROM (SELECT * FROM app_setting "
                        "WHERE key LIKE 'proofread.%' ORDER BY key);"),
                 QStringLiteral("proofread.checks=[\"filter_word\",\"passive_voice\"] proofread.hide_markers=0 "
                                "proofread.on=0"));
    }

    void theWritingAidsRowsFollowProofreadingAsAWhole() {
        openWith({true, {ProofreadCheck::wordEcho, ProofreadCheck::cliche}, false});
        // This panel works on the model alone and is never shown; enabled and checked states can
        // be read, and switches clicked, without that.
        WritingAidSettings aids(*model_);
        QCheckBox* proofread = aids.proofreadSwitch();
        QVERIFY(proofread->isChecked());
        QVERIFY(aids.checkSwitch(ProofreadCheck::wordEcho)->isChecked());
        QVERIFY(aids.checkSwitch(ProofreadCheck::wordEcho)->isEnabled());
        // The AI checks wait for a ready writing AI.
        QVERIFY(aids.checkSwitch(ProofreadCheck::cliche)->isChecked());
        QVERIFY(!aids.checkSwitch(ProofreadCheck::cliche)->isEnabled());

        proofread->click();
        // Only the main switch is stored as off. The rows below it are disabled, but the list of
        // checks stays, which is what lets it come back later.
        QVERIFY(!model_->proofSettings()->enabled);
        QVERIFY(!aids.hideMarkersSwitch()->isEnabled());
        QVERIFY(!aids.checkSwitch(ProofreadCheck::wordEcho)->isEnabled());
        // Turned on again, the chosen checks come back as they were.
        proofread->click();
        QCOMPARE(model_->proofSettings()->checks,
                 (std::vector<ProofreadCheck>{ProofreadCheck::wordEcho, ProofreadCheck::cliche}));

        // A failed store alerts and the switch shows what the model still holds.
        QCOMPARE(runSql(libraryFile(), "CREATE TRIGGER refuse BEFORE UPDATE ON app_setting BEGIN "
                                       "SELECT RAISE(ABORT, 'refused'); END;"),
                 QString());
        // The settings rows exist since openWith saved them, so this store is an update and the
        // trigger refuses it. The filter word would have been the third check: its switch has to
        // fall back to off and the model has to stay at two.
        aids.checkSwitch(ProofreadCheck::filterWord)->click();
        QVERIFY(model_->alert());
        QVERIFY(!aids.checkSwitch(ProofreadCheck::filterWord)->isChecked());
        QCOMPARE(model_->proofSettings()->checks.size(), size_t(2));
    }
};

QTEST_MAIN(ChapterProofreadingTest)
#include "chapter_proofreading_test.moc"
