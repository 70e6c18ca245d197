// The context menu: the platform's editing items, then the format commands.
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>

#include "FormatCommands.h"
#include "ProseTextView.h"

namespace quenbar::editor {

QMenu* ProseTextView::menuForEvent(const QPoint& position) {
    QMenu* menu = createStandardContextMenu(position);
    menu->addSeparator();
    for (const FormatCommandInfo& info : formatCommandList()) {
        // Undo and redo are among the platform's items already.
        const FormatCommand command = info.command;
        if (!performs(command) || command == FormatCommand::undo || command == FormatCommand::redo) continue;
        // A label is data: its ampersands are shown, never taken for mnemonics.
        QString label = QString::fromStdString(info.label).replace(u'&', QStringLiteral("&&"));
        // The key is only shown: the Format menu's own item answers to it.
        if (const QKeySequence key = formatKey(info); !key.isEmpty()) label += u'\t' + key.toString(QKeySequence::NativeText);
        QAction* item = menu->addAction(label, this, [this, command] { performCommand(command); });
        item->setEnabled(!isReadOnly());
    }
    return menu;
}

void ProseTextView::contextMenuEvent(QContextMenuEvent* event) {
    // The platform's menu looks for a link under the pointer in document coordinates.
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QMenu* menu = menuForEvent(event->pos() + scrolled);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

}  // namespace quenbar::editor
