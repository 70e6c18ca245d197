/*
 * Builds a menu from the core's command list, keeping the commands that offered() accepts and
 * remembering the action made for each. Enabling is all or nothing: refresh() applies one answer
 * from the active library to every item, and the owner has to call it again when the screen,
 * chapter or library changes.
 */
#include "draft/FormatMenu.h"

#include "FormatCommands.h"
#include "ProseTextView.h"
#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"

using quenbar::FormatCommand;

FormatMenu::FormatMenu(AccountWorkspace& account, QWidget* parent)
    : QMenu(uiText("Format"), parent), account_(account) {
    for (const quenbar::FormatCommandInfo& info : quenbar::editor::formatCommandList()) {
        const FormatCommand command = info.command;
        if (!offered(command)) continue;
        // A label is data: its ampersands are shown, never taken for mnemonics.
        QAction* item = addAction(QString::fromStdString(info.label).replace(u'&', QStringLiteral("&&")));
        item->setShortcut(quenbar::editor::formatKey(info));
        // The library is looked up when the item is chosen, so the command reaches whichever one
        // is active then.
        connect(item, &QAction::triggered, this,
                [this, command] { account_.activeLibrary().performEditorCommand(command); });
        items_[command] = item;
    }
    refresh();
}

bool FormatMenu::offered(FormatCommand command) {
    if (quenbar::editor::ProseTextView::performs(command)) return true;
    // Dictation has no system service here.
    return command == FormatCommand::findReplace || command == FormatCommand::history ||
           command == FormatCommand::focusMode || command == FormatCommand::search;
}

bool FormatMenu::enabledFor(const LibraryModel& model) {
    const auto screen = model.currentScreen();
    // The screen is tested first because there may be none to read a mode from.
    return screen && screen->mode == "write" && model.selectedChapter();
}

QAction* FormatMenu::item(FormatCommand command) const {
    // A command that was not offered has no entry and gives null.
    const auto found = items_.find(command);
    return found == items_.end() ? nullptr : found->second;
}

void FormatMenu::refresh() {
    const bool enabled = enabledFor(account_.activeLibrary());
    for (const auto& [command, item] : items_) item->setEnabled(enabled);
}
