#pragma once
// The Format menu: one item per format command the app can carry out, in the core's
// order, each answering to the key of its first shortcut. Every item is enabled only
// on a write screen with a chapter selected; choosing one hands the command to the
// active library model, which routes it to itself or to the window's editor.

#include <QMenu>
#include <map>

#include <quenbar/records.h>

class AccountWorkspace;
class LibraryModel;

class FormatMenu : public QMenu {
    Q_OBJECT
public:
    FormatMenu(AccountWorkspace& account, QWidget* parent = nullptr);

    // The editor's own commands and the model's that lead somewhere yet.
    static bool offered(quenbar::FormatCommand command);
    static bool enabledFor(const LibraryModel& model);

    QAction* item(quenbar::FormatCommand command) const;
    // Follows the active model's screen and chapter.
    void refresh();

private:
    AccountWorkspace& account_;
    std::map<quenbar::FormatCommand, QAction*> items_;
};
