// The book's header over a real library: the save status by state, the wide and
// compact variants, the elided title, and the buttons that leave the book, open its
// settings and change the stage.

#include <cmath>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <atomic>

#include "controls/ButtonStyles.h"
#include "theme/Font.h"
#include "library/LibraryModel.h"
#include "theme/Palette.h"
#include "workspace/ProjectHeader.h"
#include "workspace/SaveStatusView.h"
#include "controls/Segmented.h"
#include "navigation/StageBar.h"
#include "support/themed_test.h"

using SaveState = LibraryModel::SaveState;
// Lets the save state be a column of a data-driven test: addColumn and QFETCH pass values through
// Qt's meta-type system.
Q_DECLARE_METATYPE(LibraryModel::SaveState)

namespace {

// Stores through the library, or fails with a full disk while told to.
LibraryModel::SaveDocument switchableSave(std::shared_ptr<std::atomic<bool>> failing) {
    // The callback keeps its own reference to the flag, so it stays valid for as long as the model
    // holds the callback.
    return [failing](LibraryModel::Library& library, const std::string& id, const quenbar::Document& document) {
        if (*failing) throw quenbar::CoreError(quenbar::CoreError::Kind::DiskFull, "The disk is full.");
        return library.librarySaveDocument(id, document);
    };
}

// Writes a separator as "|", so one comparison checks the entries, their order and how they are
// grouped.
QStringList menuTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) texts << (action->isSeparator() ? QString("|") : action->text());
    return texts;
}

}  // namespace

// Builds a ProjectHeader over a real model and checks it as a widget of its own, without the main
// window. The theme fixture is shared by the whole run, while the folder, settings, failure flag
// and model are new for each test. Most tests open a book, show the header at a chosen width, and
// then compare geometry and text or click its buttons and read the model.
class ProjectHeaderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> themed_;
    // Declared before the settings and the model, so that at the end of the run, when members are
    // destroyed in reverse order, the folder goes after the things that use its files.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QSettings> prefs_;
    std::shared_ptr<std::atomic<bool>> failing_;
    std::unique_ptr<LibraryModel> model_;

    // A library of one book, selected.
    quenbar::ProjectSummary openBook(const std::string& title = "The Fog") {
        model_->createBook(title, "en");
        return *model_->selectedBook();
    }


    // Lists the labels the stage bar draws. In the compact header the list is empty although the
    // segments are still there, so an empty result does not mean that stages are missing.
    static QStringList shownStageLabels(const ProjectHeader& header) {
        QStringList labels;
        for (SegmentButton* segment : header.stageBar()->control()->segments())
            if (segment->item().showsLabel) labels << segment->item().label;
        return labels;
    }

private slots:
    void initTestCase() { themed_ = std::make_unique<ThemeFixture>(); }

    void init() {
        // The old settings write themselves out when destroyed: before their folder goes.
        prefs_.reset();
        // Replacing the old folder deletes it together with the previous test's database.
        dir_ = std::make_unique<QTemporaryDir>();
        prefs_ = std::make_unique<QSettings>(dir_->filePath("prefs.ini"), QSettings::IniFormat);
        failing_ = std::make_shared<std::atomic<bool>>(false);
        model_ = std::make_unique<LibraryModel>(dir_->filePath("library.sqlite").toStdString(), *prefs_, std::nullopt,
                                                switchableSave(failing_), nullptr);
    }

    // Only the model is dropped here, before the settings it refers to; the settings and the
    // folder stay until the next init() replaces them.
    void cleanup() { model_.reset(); }

    // One row for each state in each variant. The column names have to match those fetched in
    // saveStatusByState(). The compact rows repeat the full ones except for showsText, which is
    // false for saved and unsaved.
    void saveStatusByState_data() {
        const Palette& colors = Palette::light();
        QTest::addColumn<SaveState>("state");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("symbolColor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("textColor");
        QTest::addColumn<bool>("showsText");
        QTest::newRow("saved") << SaveState::saved << false << "checkmark" << colors.success << "Saved" << colors.muted
                               << true;
        QTest::newRow("unsaved") << SaveState::unsaved << false << "arrow.triangle.2.circlepath" << colors.muted
                                 << "Saving…" << colors.muted << true;
        QTest::newRow("failed") << SaveState::failed << false << "exclamationmark.triangle" << colors.danger
                                << "Not saved" << colors.danger << true;
        QTest::newRow("compact saved") << SaveState::saved << true << "checkmark" << colors.success << "Saved"
                                       << colors.muted << false;
        QTest::newRow("compact unsaved") << SaveState::unsaved << true << "arrow.triangle.2.circlepath" << colors.muted
                                         << "Saving…" << colors.muted << false;
        // The exception among the compact rows: a failed save keeps its words even where space is
        // short.
        QTest::newRow("compact failed") << SaveState::failed << true << "exclamationmark.triangle" << colors.danger
                                        << "Not saved" << colors.danger << true;
    }

    void saveStatusByState() {
        QFETCH(SaveState, state);
        QFETCH(bool, compact);
        QFETCH(QString, symbol);
        QFETCH(QColor, symbolColor);
        QFETCH(QString, text);
        QFETCH(QColor, textColor);
        QFETCH(bool, showsText);
        // Start from another state, so the setter has to change what is shown.
        SaveStatusView view(compact);
        view.setState(state == SaveState::failed ? SaveState::saved : SaveState::failed);
        view.setState(state);
        QCOMPARE(view.symbol(), symbol);
        QCOMPARE(view.symbolColor(), symbolColor);
        QCOMPARE(view.text(), text);
        QCOMPARE(view.textColor(), textColor);
        QCOMPARE(view.showsText(), showsText);
        // The text is the label and the tooltip even where it is not drawn.
        QCOMPARE(view.accessibleName(), text);
        QCOMPARE(view.toolTip(), text);
        // Ideal size: the symbol alone; with text, the symbol, 4 px and the 12 px text,
        // as wide in the full header as its longest state so nothing beside it moves.
        const QFontMetrics metrics(Font::system(12));
        // In the full header the reserved width is that of the longest of the three texts,
        // whatever the state; in the compact one it is that of the text itself.
        int textWidth = metrics.horizontalAdvance(text);
        if (!compact)
            for (const char* each : {"Saved", "Saving…", "Not saved"})
                textWidth = std::max(textWidth, metrics.horizontalAdvance(QString::fromUtf8(each)));
        // So a compact "Saved" is 11 wide, a compact "Not saved" is 15 plus its own text, and all
        // full rows share one width: 15 plus the widest text.
        QCOMPARE(view.sizeHint().width(), showsText ? 11 + 4 + textWidth : 11);
        // A fixed policy keeps the layout from stretching or squeezing the status away from its
        // ideal width.
        QCOMPARE(view.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    }

    // The two widths on either side of the limit: 980 is the first wide one.
    void wideFromNineHundredEightyPixels_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("980") << 980 << true;
        QTest::newRow("979") << 979 << false;
    }

    // Checks one variant in full, then crosses the limit and checks that the header changes to the
    // other, so both directions are covered by the two rows.
    void wideFromNineHundredEightyPixels() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        const auto book = openBook();
        ProjectHeader header(*model_, themed_->theme, book);
        showHeaderAt(header, width);
        QCOMPARE(header.wide(), wide);
        StyledButton* back = header.backButton();
        // The compact button loses its visible text but keeps its icon, accessible name and
        // tooltip, so it can still be recognised without the label.
        QCOMPARE(back->text(), wide ? QString("Your Library") : QString());
        QVERIFY(!back->icon().isNull());
        QCOMPARE(back->accessibleName(), QString("Your Library"));
        QCOMPARE(back->toolTip(), QString("Back to your library"));
        QCOMPARE(back->width(), back->sizeHint().width());
        QCOMPARE(back->kind(), ButtonKind::quiet);
        QCOMPARE(shownStageLabels(header),
                 wide ? QStringList({"Plan", "Draft", "Revise", "Prepare"}) : QStringList());
        // Both variants have four segments; the compact bar drops the labels and not the stages.
        QCOMPARE(header.stageBar()->control()->segments().size(), 4);
        QCOMPARE(header.stageBar()->objectName(), QString("quenbar-tour-workspace-switcher"));
        QCOMPARE(header.settingsButton()->objectName(), QString("quenbar-tour-project-settings"));
        QCOMPARE(header.saveStatus()->compact(), !wide);
        // This equals wide only because the book has just been opened and its state is saved; a
        // failed save would show its text in the compact header too.
        QCOMPARE(header.saveStatus()->showsText(), wide);
        QVERIFY(header.findChild<QToolButton*>("manuscript-theme"));

        // Leading items in order, 10 px apart, all inside the bar.
        const QList<QWidget*> items{back, header.title(), header.settingsButton(), header.actionsButton(),
                                    header.saveStatus()};
        // Positions are mapped to the header's own coordinates, so items can be compared even if
        // they have different parents.
        auto left = [&](const QWidget* w) { return w->mapTo(&header, QPoint(0, 0)).x(); };
        // Starts at 1 because each item is compared with the one before it. It must begin past
        // that item's right edge, which rules out overlap as well as wrong order; a failure prints
        // the index.
        for (qsizetype i = 1; i < items.size(); ++i)
            QVERIFY2(left(items[i]) > left(items[i - 1]) + items[i - 1]->width(), qPrintable(QString::number(i)));
        QCOMPARE(left(header.settingsButton()) - left(header.title()) - header.title()->width(), 10);
        QVERIFY(left(header.saveStatus()) + header.saveStatus()->width() < left(header.stageBar()));

        // Crossing the line the other way switches the variant back.
        header.resize(wide ? 979 : 980, AppHeader::barHeight);
        QCoreApplication::processEvents();
        QCOMPARE(header.wide(), !wide);
        // wide still holds the starting variant, so the expectations are turned round: from 980 to
        // 979 it is true, and the status must now be compact and the labels gone.
        QCOMPARE(header.saveStatus()->compact(), wide);
        QCOMPARE(shownStageLabels(header).isEmpty(), wide);
        // The stage bar must carry the same object name after the switch, so a lookup by name
        // works in either variant.
        QCOMPARE(header.stageBar()->objectName(), QString("quenbar-tour-workspace-switcher"));
    }

    void longTitleIsElidedAndGivesWayFirst() {
        const QString title = "A Study of the Very Long Title That Never Seems to End in Any Reasonable Place";
        const auto book = openBook(title.toStdString());
        ProjectHeader header(*model_, themed_->theme, book);
        // Wide enough that the centred stage bar leaves the title its full 180 px.
        showHeaderAt(header, 1600);
        HeaderTitle* shown = header.title();
        // text() and the tooltip keep the whole title; only shownText() is cut, ending in the
        // single ellipsis character U+2026.
        QCOMPARE(shown->text(), title);
        QCOMPARE(shown->toolTip(), title);
        QCOMPARE(shown->width(), 180);
        QVERIFY(shown->shownText().endsWith(QChar(0x2026)));
        QVERIFY(shown->shownText().size() < title.size());
        QCOMPARE(shown->font().family(), Font::serif(16).family());
        QCOMPARE(shown->font().pixelSize(), 16);
        QCOMPARE(shown->font().weight(), QFont::DemiBold);

        // In a narrow window the title shrinks while every other item keeps its size. The wide
        // variant's items hold the window wider, so it first turns compact, then narrows.
        for (const int width : {640, 560}) {
            header.resize(width, AppHeader::barHeight);
            QCoreApplication::processEvents();
        }
        // Runs any layout pass still waiting, so the widths read below are the final ones.
        header.layout()->activate();
        QVERIFY(shown->width() < 180);
        // Compares with the title as elided at 180 px, to show that the text was cut again for the
        // smaller width and not merely clipped.
        QVERIFY(shown->shownText().size() < QFontMetrics(shown->font()).elidedText(title, Qt::ElideRight, 180).size());
        for (QWidget* item : {static_cast<QWidget*>(header.backButton()), static_cast<QWidget*>(header.settingsButton()),
                              static_cast<QWidget*>(header.saveStatus())})
            QCOMPARE(item->width(), item->sizeHint().width());
    }

    // Takes the positions in the saved state as the baseline and compares them after each change
    // of state. They can hold because the full header's status reserves the width of its longest
    // text.
    void aSaveInProgressMovesNothingInTheHeader() {
        const auto book = openBook("The Science of Deduction and Other Stories");
        ProjectHeader header(*model_, themed_->theme, book);
        showHeaderAt(header, 1240);
        // Lets pending events and the layout finish before reading, since a change of size would
        // otherwise not yet show in the geometry.
        const auto place = [&] {
            QCoreApplication::processEvents();
            header.layout()->activate();
            return QList<QRect>{header.title()->geometry(), header.settingsButton()->geometry(),
                                header.actionsButton()->geometry()};
        };
        const QList<QRect> saved = place();
        // Ends on saved again, so the way back from a failure is checked along with the way into
        // it.
        for (SaveState state : {SaveState::unsaved, SaveState::failed, SaveState::saved}) {
            header.saveStatus()->setState(state);
            QCOMPARE(place(), saved);
        }
    }

    void aShortTitleIsShownWhole() {
        const auto book = openBook("Fog");
        ProjectHeader header(*model_, themed_->theme, book);
        showHeaderAt(header, 1240);
        QCOMPARE(header.title()->shownText(), QString("Fog"));
        // A title below the cap takes exactly the width it asks for and is not padded out to the
        // maximum.
        QCOMPARE(header.title()->width(), header.title()->sizeHint().width());
    }

    // A title that fits under the cap is shown whole wherever the bar has room for it,
    // the stage bar moving off the middle rather than the title being cut.
    void aTitleWithRoomIsNotElided() {
        const QString title = "A Study in Scarlet";
        const auto book = openBook(title.toStdString());
        // A new header is built for each width, so the tight case, the narrowest wide header, does
        // not start from the layout of the roomy one.
        for (const int width : {1240, ProjectHeader::wideWidth}) {
            ProjectHeader header(*model_, themed_->theme, book);
            showHeaderAt(header, width);
            // Rounded up, because a text width can be fractional and losing the fraction would
            // leave too little room and elide the title.
            const int full = int(std::ceil(QFontMetricsF(header.title()->font()).horizontalAdvance(title)));
            // Makes sure the sample title is under the cap with the font in use; otherwise the
            // next two checks would not be testing a title that fits.
            QVERIFY(full <= HeaderTitle::maximumTitleWidth);
            QCOMPARE(header.title()->shownText(), title);
            QCOMPARE(header.title()->width(), full);
        }
    }

    // Right to left the back link's chevron leads its label on the right, and the
    // header's items run from the right edge in their order.
    void rightToLeftTheBackChevronLeadsItsLabel() {
        const auto book = openBook("A Study in Scarlet");
        ProjectHeader header(*model_, themed_->theme, book);
        // Set before the header is shown, so its first layout already runs from right to left.
        header.setLayoutDirection(Qt::RightToLeft);
        showHeaderAt(header, 1240);
        StyledButton* back = header.backButton();
        // The icon is swapped for a plain red square of the same size, which can be told from the
        // label by colour in the grabbed image.
        QPixmap marker(back->iconSize());
        marker.fill(Qt::red);
        back->setIcon(QIcon(marker));
        const QImage drawn = back->grab().toImage();
        // Each starts at the far end of its range, so the first match replaces it: iconLeft ends
        // as the leftmost red column and textRight as the rightmost column with text.
        int iconLeft = drawn.width(), textRight = -1;
        // Sampled near the left edge at half height and taken as the button's background. Pixels
        // count as text when their lightness, on a scale of 0 to 255, differs from it by more than
        // 60, which leaves out faint edge pixels.
        const QColor fill = drawn.pixelColor(1, drawn.height() / 2);
        for (int x = 0; x < drawn.width(); ++x)
            for (int y = 0; y < drawn.height(); ++y) {
                const QColor c = drawn.pixelColor(x, y);
                if (c == QColor(Qt::red))
                    iconLeft = std::min(iconLeft, x);
                else if (std::abs(c.lightness() - fill.lightness()) > 60)
                    textRight = std::max(textRight, x);
            }
        // Either starting value left in place means the icon or the label was not found, and the
        // comparison below would then prove nothing.
        QVERIFY(textRight >= 0 && iconLeft < drawn.width());
        QVERIFY2(textRight < iconLeft, qPrintable(QString("text ends at %1, chevron starts at %2").arg(textRight).arg(iconLeft)));
        // The back button leads the row on the right, then comes the title, then the settings
        // button, so x falls along the order of the items.
        QVERIFY(back->x() > header.title()->x());
        QVERIFY(header.title()->x() > header.settingsButton()->x());
    }

    void settingsButtonAndMenuItemOpenTheSameForm() {
        const auto book = openBook();
        ProjectHeader header(*model_, themed_->theme, book);
        showHeaderAt(header, 1240);
        const std::optional<LibraryModel::BookForm> expected = LibraryModel::BookForm::settings(book.id);
        QCOMPARE(header.settingsButton()->toolTip(), QString("Project settings"));
        QCOMPARE(header.settingsButton()->accessibleName(), QString("Project settings"));
        QTest::mouseClick(header.settingsButton(), Qt::LeftButton);
        QVERIFY(model_->bookForm() == expected);

        // Cleared so that the second check shows the menu item opening the form, and not the
        // button's earlier click.
        model_->setBookForm(std::nullopt);
        QToolButton* actions = header.actionsButton();
        QCOMPARE(actions->toolTip(), QString("Book actions"));
        QCOMPARE(actions->accessibleName(), QString("Book actions"));
        QCOMPARE(actions->popupMode(), QToolButton::InstantPopup);
        QMenu* menu = actions->menu();
        QVERIFY(menu);
        QCOMPARE(menuTexts(*menu), QStringList({"Project settings", "Rename…", "Export…", "|", "Delete…"}));
        // Triggers the action directly, without popping up the menu.
        menu->actions().first()->trigger();
        QVERIFY(model_->bookForm() == expected);
    }

    // Leaving by the back button clears both the selected book and the open chapter, so neither
    // outlives the other in the model.
    void backLeavesTheBook() {
        const auto book = openBook();
        ProjectHeader header(*model_, themed_->theme, book);
        showHeaderAt(header, 1240);
        QTest::mouseClick(header.backButton(), Qt::LeftButton);
        QCOMPARE(model_->selectedBookID(), std::nullopt);
        QCOMPARE(model_->openChapterID(), std::nullopt);
    }

    // Checks both directions in both variants: the bar shows the model's stage, and a click
    // changes the model and then the bar. The segments are fetched through the header each time,
    // because crossing the width limit makes a new bar.
    void stageBarFollowsTheModelInBothVariants() {
        const auto book = openBook();
        ProjectHeader header(*model_, themed_->theme, book);
        showHeaderAt(header, 1240);
        QCOMPARE(header.stageBar()->control()->selection().value<quenbar::Stage>(), model_->stage());
        // Segments are in the order Plan, Draft, Revise, Prepare, so index 0 is plan and index 2,
        // clicked further down, is revise.
        QTest::mouseClick(header.stageBar()->control()->segments().at(0), Qt::LeftButton);
        QCOMPARE(model_->stage(), quenbar::Stage::plan);
        QCOMPARE(header.stageBar()->control()->selection().value<quenbar::Stage>(), quenbar::Stage::plan);

        // The compact bar made on the switch shows and changes the same stage.
        header.resize(800, AppHeader::barHeight);
        QCoreApplication::processEvents();
        QCOMPARE(header.stageBar()->control()->selection().value<quenbar::Stage>(), quenbar::Stage::plan);
        QTest::mouseClick(header.stageBar()->control()->segments().at(2), Qt::LeftButton);
        QCOMPARE(model_->stage(), quenbar::Stage::revise);
        QCOMPARE(header.stageBar()->control()->selection().value<quenbar::Stage>(), quenbar::Stage::revise);
    }

    // Takes one edit through unsaved, failed and saved while watching the header's status. The
    // header is 800 wide and so compact, which makes the text appear only for the failure.
    void saveStatusFollowsTheOpenChapter() {
        const auto book = openBook();
        ProjectHeader header(*model_, themed_->theme, book);
        showHeaderAt(header, 800);
        SaveStatusView* status = header.saveStatus();
        QCOMPARE(status->state(), SaveState::saved);

        // Set before the edit is reported, so no save of it can succeed early.
        failing_->store(true);
        const quenbar::Document document = model_->document();
        // Reports typing as the editor would, under the open chapter's token. The document is
        // captured by value so that the snapshot can still be made after this statement.
        model_->noteTyping({QString::fromStdString(*model_->openToken()), "The fog lay thick.",
                            [document] { return quenbar::editor::ProseSnapshot{document}; }});
        QCOMPARE(status->state(), SaveState::unsaved);
        QVERIFY(!status->showsText());
        // Asks for the save at once instead of waiting for the pause, and returns false because
        // the save failed.
        QVERIFY(!model_->flushPendingSave());
        // In the compact header a failed save still says so in words.
        QTRY_COMPARE(status->state(), SaveState::failed);
        QVERIFY(status->showsText());
        QCOMPARE(status->text(), QString("Not saved"));

        failing_->store(false);
        // Nothing is typed in between: the failed edit was still held, so flushing again is enough
        // to store it and return true.
        QVERIFY(model_->flushPendingSave());
        QTRY_COMPARE(status->state(), SaveState::saved);
        QVERIFY(!status->showsText());
        QCOMPARE(status->accessibleName(), QString("Saved"));
    }
};

// Supplies main(); the moc include after it is needed because the Q_OBJECT class is defined in
// this source file.
QTEST_MAIN(ProjectHeaderTest)
#include "project_header_test.moc"
