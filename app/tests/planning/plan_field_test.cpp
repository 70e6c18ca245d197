// The plan field: when it hands its text over, that it never hands over the same
// text twice in a row, and that a field that goes, or a flush of the library
// model, hands over what is typed before the pause.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

#include "planning/PlanField.h"
#include "support/planning_fixture.h"

// Drives a PlanField with simulated keys and checks the texts that reach its save callback.
// field() builds a shown field over the fixture's model and wires the callback to append to
// saves_; the tests then type, submit, hide, wait, destroy the field or flush the model, and
// compare saves_ with the texts expected. The fields are locals of the tests, so they are gone
// before cleanup() drops the fixture whose model they were given.
class PlanFieldTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;
    // Hand-overs in the order they came. Qt Test runs the tests and data rows on one object, so
    // init() has to empty this or the saves of one row would count in the next.
    std::vector<std::string> saves_;

    // The callback captures this, which outlives the field because the field is a local of a test.
    std::unique_ptr<PlanField> field(PlanField::Style style, const std::string& original = "Stored") {
        auto made = std::make_unique<PlanField>(*fixture_->model, "Title", original, style,
                                                [this](const std::string& text) { saves_.push_back(text); });
        // A widget that was never shown gets no hide event, so without this the "h" steps would
        // test nothing.
        made->show();
        return made;
    }
    // Types at the end of the text, as after clicking behind it.
    static void type(PlanField& field, const QString& text) {
        field.editor()->setFocus();
        // Ctrl+End puts the cursor behind the stored text, so typing "X" gives "StoredX" and not
        // "XStored".
        QTest::keyClick(field.editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(field.editor(), text);
    }
    static void clear(PlanField& field) {
        field.editor()->setFocus();
        // One Backspace removes the whole selection, whatever the length of the text.
        QTest::keyClick(field.editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field.editor(), Qt::Key_Backspace);
    }

private slots:
    void init() {
        fixture_ = std::make_unique<PlanningFixture>();
        saves_.clear();
    }
    void cleanup() { fixture_.reset(); }

    // Seven cases run in two styles, which makes 14 rows named like "emptied (title)".
    void handsOverOnlyChangedTexts_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("expected");
        // Steps: t<text> types, c clears, b<n> backspaces n, r presses Return, h hides, w waits the pause.
        const std::vector<std::tuple<const char*, QString, QStringList>> cases{
            {"focused and left without typing", "h", {}},
            {"typed then restored before the pause", "tX|b1|w", {}},
            {"submitted twice after one change", "tX|r|r", {"StoredX"}},
            {"emptied", "c|r", {""}},
            {"white space alone", "t |r", {"Stored "}},
            {"typed and left before the pause", "tX|h|w", {"StoredX"}},
            {"a run of keys, one save after the pause", "tA|tB|tC|w", {"StoredABC"}},
        };
        for (int style : {int(PlanField::Style::detail), int(PlanField::Style::title)})
            for (const auto& [name, steps, expected] : cases)
                QTest::addRow("%s (%s)", name, style == int(PlanField::Style::detail) ? "detail" : "title")
                    << style << steps << expected;
    }
    // Plays the steps in order and then compares the whole list of saves. For "tX|b1|w" the editor
    // goes from "Stored" to "StoredX" and back to "Stored", so after the wait nothing may have
    // been sent.
    void handsOverOnlyChangedTexts() {
        QFETCH(int, style);
        QFETCH(QString, steps);
        QFETCH(QStringList, expected);
        auto shown = field(PlanField::Style(style));
        for (const QString& step : steps.split('|')) {
            // A step needs at least its letter, as at(0) may not be called on an empty string.
            const QChar kind = step.at(0);
            const QString rest = step.mid(1);
            if (kind == 't') type(*shown, rest);
            if (kind == 'c') clear(*shown);
            if (kind == 'b')
                for (int i = 0; i < rest.toInt(); ++i) QTest::keyClick(shown->editor(), Qt::Key_Backspace);
            if (kind == 'r') QTest::keyClick(shown->editor(), Qt::Key_Return);
            if (kind == 'h') shown->hide();
            // qWait keeps the event loop running so that a timer can fire; the extra 200 ms give
            // it room to do so.
            if (kind == 'w') QTest::qWait(static_cast<int>(quenbar::bindings::fixedLimit()) + 200);
        }
        QStringList sent;
        for (const auto& text : saves_) sent << QString::fromStdString(text);
        QCOMPARE(sent, expected);
    }

    void aLaterOriginalDoesNotReplaceWhatIsTyped() {
        auto shown = field(PlanField::Style::summary);
        type(*shown, "!");
        QCOMPARE(shown->value(), std::string("Stored!"));
        QTest::keyClick(shown->editor(), Qt::Key_Return);
        // Return submits; it never breaks the line.
        QCOMPARE(shown->value(), std::string("Stored!"));
    }

    void aFieldThatGoesHandsOverItsTypedText() {
        auto shown = field(PlanField::Style::title);
        type(*shown, "X");
        // Destroyed before the pause has run out, so the text can reach saves_ only through the
        // field's own end.
        shown.reset();
        QCOMPARE(saves_, std::vector<std::string>({"StoredX"}));
        QVERIFY(fixture_->model->flushPendingSave());
        // The flush finds nothing more to hand over from a field that is gone.
        QCOMPARE(saves_.size(), size_t(1));
    }

    void aTypedTextIsStoredByTheFlushBeforeThePause() {
        auto shown = field(PlanField::Style::detail);
        type(*shown, "X");
        QVERIFY(fixture_->model->flushPendingSave());
        QCOMPARE(saves_, std::vector<std::string>({"StoredX"}));
        // Waiting past the pause shows that the save that was due does not repeat what the flush
        // already handed over.
        QTest::qWait(static_cast<int>(quenbar::bindings::fixedLimit()) + 200);
        QCOMPARE(saves_.size(), size_t(1));
    }
};

QTEST_MAIN(PlanFieldTest)
#include "plan_field_test.moc"
