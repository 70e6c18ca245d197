/*
 * Fetches the core's command list on first use and turns a command's first shortcut into a Qt key
 * sequence for menus.
 */
#include "FormatCommands.h"

#include <QList>
#include <QString>

#include <quenbar/bindings.h>

namespace quenbar::editor {

const std::vector<FormatCommandInfo>& formatCommandList() {
    static const std::vector<FormatCommandInfo> list = bindings::formatCommands(Platform::linux_);
    return list;
}

QKeySequence formatKey(const FormatCommandInfo& command) {
    if (command.shortcuts.empty()) return {};
    const Shortcut& shortcut = command.shortcuts.front();
    Qt::KeyboardModifiers modifiers;
    // The primary modifier maps to Control, so primary with "b" gives Ctrl+B.
    if (shortcut.primary) modifiers |= Qt::ControlModifier;
    if (shortcut.alt) modifiers |= Qt::AltModifier;
    if (shortcut.shift) modifiers |= Qt::ShiftModifier;
    if (shortcut.key == "enter") return QKeySequence(QKeyCombination(modifiers, Qt::Key_Return));
    // Counting code points rather than UTF-16 units lets a character stored as a surrogate pair
    // still count as one.
    const QList<uint> characters = QString::fromStdString(shortcut.key).toUcs4();
    if (characters.size() != 1) return {};
    // Qt names a character key by its upper-case form.
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(QChar::toUpper(characters.front()))));
}

}  // namespace quenbar::editor
