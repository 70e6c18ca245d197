// The stage bar: one segment per stage layout, its texts and symbols, and choices.
#include <QHBoxLayout>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "theme/Palette.h"
#include "controls/Segmented.h"
#include "navigation/StageBar.h"
#include "theme/Theme.h"
#include "theme/SystemColorScheme.h"
#include "support/themed_test.h"

namespace {

// Filled by position, so the order must match the struct. The remaining fields stay empty because
// these tests only look at stage, label and hint.
quenbar::StageLayout layout(quenbar::Stage stage, std::string label, std::string hint) {
    return {stage, std::move(label), std::move(hint), {}, {}, std::nullopt};
}

// The tests address segments by index, so this order matters: 0 is Plan, 1 Draft, 2 Revise and 3
// Prepare.
std::vector<quenbar::StageLayout> fourStages() {
    using quenbar::Stage;
    return {layout(Stage::plan, "Plan", "Shape the story before you write"),
            layout(Stage::draft, "Draft", "Write the chapters"),
            layout(Stage::revise, "Revise", "Read back and improve"),
            layout(Stage::prepare, "Prepare", "Get the book ready to share")};
}

}  // namespace

class StageBarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> themed_;
    Theme* theme_ = nullptr;

private slots:
    void initTestCase() {
        themed_ = std::make_unique<ThemeFixture>();
        theme_ = &themed_->theme;
    }

    void oneSegmentPerLayoutWithSymbolLabelAndHint() {
        StageBar bar(true);
        bar.setLayouts(fourStages());
        bar.setStage(quenbar::Stage::revise);
        const auto segments = bar.control()->segments();
        QCOMPARE(segments.size(), 4);
        QStringList symbols, tips, names;
        for (SegmentButton* segment : segments) {
            // A segment without a symbol adds an empty string, so it fails the comparison below
            // instead of reading an empty optional.
            symbols << segment->item().symbol.value_or(QString());
            tips << segment->toolTip();
            names << segment->accessibleName();
            QVERIFY(segment->item().showsLabel);
        }
        // The layouts built here name no symbols, so the bar has to choose them by stage.
        QCOMPARE(symbols, QStringList({"map", "pencil.line", "square.3.layers.3d", "paperplane"}));
        QCOMPARE(names, QStringList({"Plan", "Draft", "Revise", "Prepare"}));
        // The tooltip joins the label and the hint with a colon, while the accessible name is the
        // label alone.
        QCOMPARE(tips.first(), QString("Plan: Shape the story before you write"));
        QCOMPARE(tips.last(), QString("Prepare: Get the book ready to share"));
        QCOMPARE(bar.control()->accessibleName(), QString("Writing stages"));
        QVERIFY(segments.at(2)->chosen());
        QVERIFY(!segments.at(1)->chosen());
        // Laid out in the order given, not in the order of the enumeration.
        auto reversed = fourStages();
        std::reverse(reversed.begin(), reversed.end());
        bar.setLayouts(reversed);
        // The segments are fetched again, since the list taken earlier may hold buttons of the
        // previous layouts.
        QCOMPARE(bar.control()->segments().first()->accessibleName(), QString("Prepare"));
        // Revise was at index 2 and is at index 1 of the reversed four. It stays chosen without
        // another setStage, so the bar keeps the stage and not the position.
        QVERIFY(bar.control()->segments().at(1)->chosen());
    }

    void withoutLabelsTheSegmentsAreNarrowerButKeepTheirTexts() {
        StageBar labelled(true);
        StageBar bare(false);
        labelled.setLayouts(fourStages());
        bare.setLayouts(fourStages());
        SegmentButton* withText = labelled.control()->segments().first();
        SegmentButton* symbolOnly = bare.control()->segments().first();
        QVERIFY(!symbolOnly->item().showsLabel);
        QCOMPARE(symbolOnly->accessibleName(), QString("Plan"));
        QCOMPARE(symbolOnly->toolTip(), QString("Plan: Shape the story before you write"));
        // 8-point side insets around the symbol alone.
        QCOMPARE(symbolOnly->sizeHint().width(), 12 + 16);
        // The bare segment is 28 wide, so the labelled one must exceed 48. The margin makes sure
        // that a label really takes up room.
        QVERIFY(withText->sizeHint().width() > symbolOnly->sizeHint().width() + 20);
        QVERIFY(bare.sizeHint().width() < labelled.sizeHint().width());
    }

    void choosingReportsTheStageAlsoWhenItIsCurrent() {
        StageBar bar(true);
        bar.setLayouts(fourStages());
        bar.setStage(quenbar::Stage::draft);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy chosen(&bar, &StageBar::selectStage);
        // Draft is already current, and pressing it is still reported, so the owner can react to a
        // repeated choice.
        QTest::mouseClick(bar.control()->segments().at(1), Qt::LeftButton);
        QTest::mouseClick(bar.control()->segments().at(0), Qt::LeftButton);
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(chosen.at(0).first().value<quenbar::Stage>(), quenbar::Stage::draft);
        QCOMPARE(chosen.at(1).first().value<quenbar::Stage>(), quenbar::Stage::plan);
        // Only the owner's new stage moves the chosen segment.
        QVERIFY(bar.control()->segments().at(1)->chosen());
        SegmentButton* draft = bar.control()->segments().at(1);
        draft->setFocus(Qt::TabFocusReason);
        // The arrow key steps from the focused segment, Draft at index 1, to Revise at index 2,
        // and reports it through the same signal as a click.
        QTest::keyClick(draft, Qt::Key_Right);
        QCOMPARE(chosen.last().first().value<quenbar::Stage>(), quenbar::Stage::revise);
    }

    void noLayoutsShowsTheEmptyFrame() {
        StageBar bar(true);
        bar.setLayouts({});
        QVERIFY(bar.control()->segments().isEmpty());
        // With no segments, the size that remains is that of the frame itself.
        QCOMPARE(bar.sizeHint(), QSize(4, 4));
    }
};

QTEST_MAIN(StageBarTest)
#include "stage_bar_test.moc"
