// The segmented control: choices, keyboard moves, the equal-width layout and its looks.
#include <QSettings>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QtTest>

#include "theme/Palette.h"
#include "controls/Segmented.h"
#include "theme/Theme.h"
#include "theme/SystemColorScheme.h"
#include "support/themed_test.h"

namespace {

std::vector<Segmented::Item> letters(int count) {
    std::vector<Segmented::Item> items;
    for (int i = 0; i < count; ++i) {
        const QString name(QChar('A' + i));
        items.push_back({QVariant(name), name, std::nullopt, true, QString()});
    }
    return items;
}

// A widget of a fixed ideal size, standing in for a segment.
class Sized : public QWidget {
public:
    explicit Sized(QSize size) : size_(size) {}
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

QColor pixel(QWidget& widget, QPoint at) { return widget.grab().toImage().pixelColor(at); }

}  // namespace

class SegmentedTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> themed_;
    Theme* theme_ = nullptr;

private slots:
    void initTestCase() {
        themed_ = std::make_unique<ThemeFixture>();
        theme_ = &themed_->theme;
    }

    void moves_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<int>("move");
        QTest::addColumn<QString>("expected");  // empty: the key is ignored
        using M = Segmented::Move;
        QTest::newRow("no items") << 0 << "A" << int(M::next) << "";
        QTest::newRow("no items, first") << 0 << "" << int(M::first) << "";
        QTest::newRow("one item, next") << 1 << "A" << int(M::next) << "A";
        QTest::newRow("one item, previous") << 1 << "A" << int(M::previous) << "A";
        QTest::newRow("one item, last") << 1 << "A" << int(M::last) << "A";
        QTest::newRow("next") << 3 << "A" << int(M::next) << "B";
        QTest::newRow("next wraps") << 3 << "C" << int(M::next) << "A";
        QTest::newRow("previous") << 3 << "B" << int(M::previous) << "A";
        QTest::newRow("previous wraps") << 3 << "A" << int(M::previous) << "C";
        QTest::newRow("first") << 3 << "B" << int(M::first) << "A";
        QTest::newRow("last") << 3 << "A" << int(M::last) << "C";
        QTest::newRow("unknown selection, next") << 3 << "Z" << int(M::next) << "A";
        QTest::newRow("unknown selection, previous") << 3 << "Z" << int(M::previous) << "C";
    }
    void moves() {
        QFETCH(int, count);
        QFETCH(QString, selection);
        QFETCH(int, move);
        QFETCH(QString, expected);
        Segmented control("Letters", letters(count), QVariant(selection), false, 13, 10, 5, false);
        QSignalSpy chosen(&control, &Segmented::select);
        QCOMPARE(control.moveSelection(Segmented::Move(move)), !expected.isEmpty());
        if (expected.isEmpty()) {
            QCOMPARE(chosen.count(), 0);
        } else {
            QCOMPARE(chosen.count(), 1);
            QCOMPARE(chosen.first().first().value<QVariant>(), QVariant(expected));
        }
        // The control never changes its own selection.
        QCOMPARE(control.selection(), QVariant(selection));
    }

    void keysMoveFromTheFocusedSegment() {
        Segmented control("Letters", letters(3), QVariant(QString("B")), false, 13, 10, 5, false);
        control.show();
        QVERIFY(QTest::qWaitForWindowExposed(&control));
        SegmentButton* middle = control.segments().at(1);
        middle->setFocus(Qt::TabFocusReason);
        QSignalSpy chosen(&control, &Segmented::select);
        QTest::keyClick(middle, Qt::Key_Right);
        QTest::keyClick(middle, Qt::Key_Left);
        QTest::keyClick(middle, Qt::Key_Home);
        QTest::keyClick(middle, Qt::Key_End);
        QStringList order;
        for (const auto& call : chosen) order << call.first().value<QVariant>().toString();
        QCOMPARE(order, QStringList({"C", "A", "A", "C"}));
    }

    void pressingChoosesButLeavesTheSelectionToTheOwner() {
        Segmented control("Letters", letters(2), QVariant(QString("A")), false, 13, 10, 5, false);
        control.show();
        QVERIFY(QTest::qWaitForWindowExposed(&control));
        QSignalSpy chosen(&control, &Segmented::select);
        SegmentButton* first = control.segments().at(0);
        SegmentButton* second = control.segments().at(1);
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(1, first->height() / 2));
        QTest::mouseClick(second, Qt::LeftButton);
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(chosen.at(0).first().value<QVariant>(), QVariant(QString("A")));
        QCOMPARE(chosen.at(1).first().value<QVariant>(), QVariant(QString("B")));
        QVERIFY(first->chosen());
        QVERIFY(!second->chosen());
        control.setSelection(QVariant(QString("B")));
        QVERIFY(!first->chosen());
        QVERIFY(second->chosen());
        // A selection matching no item chooses nothing.
        control.setSelection(QVariant(QString("Z")));
        QVERIFY(!first->chosen() && !second->chosen());
    }

    void noItemsDrawsOnlyTheFrame() {
        Segmented control("Empty", {}, QVariant(), false, 13, 10, 5, false);
        QCOMPARE(control.sizeHint(), QSize(4, 4));
        Segmented equal("Empty", {}, QVariant(), true, 12, 12, 5, true);
        QCOMPARE(equal.sizeHint(), QSize(4, 4));
        control.resize(40, 20);
        QCOMPARE(pixel(control, QPoint(20, 10)), Palette::light().bgSunken);
        QCOMPARE(pixel(control, QPoint(20, 0)), Palette::light().border);
    }

    void equalWidthLayout() {
        QWidget host;
        auto* layout = new EqualWidthSegments(2, &host);
        layout->setContentsMargins(0, 0, 0, 0);
        QCOMPARE(layout->sizeHint(), QSize(0, 0));
        auto* narrow = new Sized(QSize(40, 20));
        auto* wide = new Sized(QSize(60, 24));
        narrow->setParent(&host);
        wide->setParent(&host);
        layout->addWidget(narrow);
        layout->addWidget(wide);
        QCOMPARE(layout->sizeHint(), QSize(122, 24));
        layout->setGeometry(QRect(10, 0, 100, 30));
        QCOMPARE(narrow->geometry().left(), 10);
        QCOMPARE(narrow->width(), 49);
        QCOMPARE(wide->geometry().left(), 10 + 51);
        QCOMPARE(wide->width(), 49);
        // Each is centred vertically in the bounds.
        QCOMPARE(narrow->geometry().center().y(), wide->geometry().center().y());
        // Narrower than the spacing: the segments collapse rather than turn negative.
        layout->setGeometry(QRect(0, 0, 1, 30));
        QCOMPARE(narrow->width(), 0);
        QCOMPARE(wide->width(), 0);
    }

    void equalWidthsInTheControl() {
        std::vector<Segmented::Item> items{{QVariant(1), "Writer", std::nullopt, true, QString()},
                                           {QVariant(2), "Ed", std::nullopt, true, QString()}};
        Segmented control("Workspace", items, QVariant(1), true, 12, 12, 5, true);
        control.resize(control.sizeHint());
        control.show();
        QVERIFY(QTest::qWaitForWindowExposed(&control));
        const auto segments = control.segments();
        QCOMPARE(segments.at(0)->width(), segments.at(1)->width());
        QCOMPARE(segments.at(1)->x() - segments.at(0)->geometry().right() - 1, 2);
        QCOMPARE(segments.at(0)->x(), 2);
        QCOMPARE(control.height(), segments.at(0)->height() + 4);
        QVERIFY(segments.at(0)->height() >= 12 + 2 * 5);
    }

    void helpAndHiddenLabels() {
        std::vector<Segmented::Item> items{{QVariant(1), "Plan", QString("map"), false, "Plan: Shape the story"},
                                           {QVariant(2), "Draft", QString("pencil.line"), true, QString()}};
        Segmented control("Stages", items, QVariant(1), false, 13, 8, 5, false);
        const auto segments = control.segments();
        QCOMPARE(segments.at(0)->toolTip(), QString("Plan: Shape the story"));
        QVERIFY(segments.at(1)->toolTip().isEmpty());
        QCOMPARE(segments.at(0)->accessibleName(), QString("Plan"));
        QVERIFY(segments.at(0)->sizeHint().width() < segments.at(1)->sizeHint().width());
        QCOMPARE(segments.at(0)->sizeHint().width(), 12 + 2 * 8);
        QCOMPARE(control.accessibleName(), QString("Stages"));
        // Checked carries the selected trait.
        QVERIFY(segments.at(0)->isChecked());
        QVERIFY(!segments.at(1)->isChecked());
    }

    void looks_data() {
        QTest::addColumn<bool>("accented");
        QTest::newRow("plain") << false;
        QTest::newRow("accented") << true;
    }
    void looks() {
        QFETCH(bool, accented);
        const Palette& p = Palette::light();
        std::vector<Segmented::Item> items{{QVariant(1), "One", std::nullopt, true, QString()},
                                           {QVariant(2), "Two", std::nullopt, true, QString()}};
        Segmented control("Looks", items, QVariant(1), accented, 12, 12, 5, accented);
        control.resize(control.sizeHint());
        control.show();
        QVERIFY(QTest::qWaitForWindowExposed(&control));
        SegmentButton* chosen = control.segments().at(0);
        SegmentButton* other = control.segments().at(1);
        const QPoint inChosen = chosen->geometry().topLeft() + QPoint(4, chosen->height() / 2);
        const QPoint inOther = other->geometry().topLeft() + QPoint(4, other->height() / 2);
        QCOMPARE(pixel(control, inChosen), accented ? p.accent : p.surface);
        const QColor frame = accented ? p.accentSoft : p.bgSunken;
        QCOMPARE(pixel(control, inOther), frame);
        // Hovering an unchosen segment changes only its text colour, never its fill.
        hover(other, true);
        QVERIFY(other->hovering());
        QCOMPARE(pixel(control, inOther), frame);
        hover(other, false);
        QVERIFY(!other->hovering());
    }
};

QTEST_MAIN(SegmentedTest)
#include "segmented_test.moc"
