// The keys the menus give the core's formatting commands.
#include <QTest>

#include "FormatCommands.h"

using namespace quenbar;
using namespace quenbar::editor;

class FormatCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void keysComeFromTheFirstShortcut_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("primary");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<QKeySequence>("expected");
        // Qt::CTRL is the primary modifier here, and Qt itself maps it to Command on a Mac.
        QTest::newRow("letter") << "b" << true << false << false << QKeySequence(Qt::CTRL | Qt::Key_B);
        QTest::newRow("digit with alt") << "1" << true << false << true << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1);
        QTest::newRow("primary and shift") << "8" << true << true << false << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_8);
        QTest::newRow("alt only") << "c" << false << false << true << QKeySequence(Qt::ALT | Qt::Key_C);
        QTest::newRow("no modifier") << "x" << false << false << false << QKeySequence(Qt::Key_X);
        // Return is the main key; Qt gives the one on the number pad a separate code, Key_Enter.
        QTest::newRow("enter is Return") << "enter" << false << true << false << QKeySequence(Qt::SHIFT | Qt::Key_Return);
        // Qt names letter keys by their capital, so the small é, U+00E9, becomes the key 0xC9.
        QTest::newRow("character outside ASCII") << "\u00e9" << true << false << false
                                                 << QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(0xC9)));
        // A word of several characters other than "enter" gives no key, modifiers and all.
        QTest::newRow("other word") << "Enter" << true << false << false << QKeySequence();
        // An unknown word yields an empty sequence, not the modifiers alone and not the key of its
        // first letter, which would be Ctrl+Shift+S here.
        QTest::newRow("space word") << "space" << true << true << false << QKeySequence();
        QTest::newRow("empty key") << "" << true << false << false << QKeySequence();
    }
    void keysComeFromTheFirstShortcut() {
        QFETCH(QString, key);
        QFETCH(bool, primary);
        QFETCH(bool, shift);
        QFETCH(bool, alt);
        QFETCH(QKeySequence, expected);
        FormatCommandInfo info;
        // The second shortcut is the same in every row and must never show up in the result.
        info.shortcuts = {Shortcut{key.toStdString(), primary, shift, alt}, Shortcut{"y", true, false, false}};
        QCOMPARE(formatKey(info), expected);
    }

    void theCoreListGivesLinuxKeys() {
        const auto& list = formatCommandList();
        // Compares addresses, not contents: both calls must return the same list object, so
        // references into it stay usable between calls.
        QCOMPARE(&list, &formatCommandList());  // fetched once
        // Finds the command in the list and gives its key as text. A command that is absent gives
        // "missing", which keeps it apart from one that is listed without a key.
        auto keyOf = [&](FormatCommand command) {
            for (const auto& info : list)
                if (info.command == command) return formatKey(info).toString(QKeySequence::NativeText);
            return QStringLiteral("missing");
        };
        QCOMPARE(keyOf(FormatCommand::bold), QStringLiteral("Ctrl+B"));
        QCOMPARE(keyOf(FormatCommand::heading1), QStringLiteral("Ctrl+Alt+1"));
        QCOMPARE(keyOf(FormatCommand::bulletList), QStringLiteral("Ctrl+Shift+8"));
        // Only the first of two shortcuts becomes the key.
        QCOMPARE(keyOf(FormatCommand::redo), QStringLiteral("Ctrl+Shift+Z"));
        // The core's "enter" is spelt Return in the text of the key.
        QCOMPARE(keyOf(FormatCommand::hardBreak), QStringLiteral("Shift+Return"));
        // Listed but without a key, so the text is empty; "missing" would fail here.
        QCOMPARE(keyOf(FormatCommand::sceneBreak), QString());
    }
};

QTEST_MAIN(FormatCommandsTest)
#include "format_commands_test.moc"
