/*
 * Turns a list of issues into a text button with a drop-down menu. Each call to setIssues rebuilds
 * the title, the items and the visibility together, and a chosen item passes its issue to the
 * reveal callback if one is set.
 */
#include "draft/ProofreadingMarksMenu.h"

#include <QLocale>
#include <QMenu>

#include "text/UiText.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

ProofreadingMarksMenu::ProofreadingMarksMenu(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("proofreading-marks"));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setAutoRaise(true);
    setFont(Type::caption());
    setMenu(new QMenu(this));
    // Stays out of sight until setIssues brings at least one issue.
    hide();
    followTheme(this, [this] { restyle(); });
}

QString ProofreadingMarksMenu::itemTitle(const quenbar::ProofreadIssue& issue) {
    QString title = QString::fromStdString(issue.label) + QStringLiteral(" · ") + QString::fromStdString(issue.explanation);
    if (issue.suggestion) title += QStringLiteral(" · ") + QString::fromStdString(*issue.suggestion);
    return title;
}

void ProofreadingMarksMenu::setIssues(const std::vector<quenbar::ProofreadIssue>& issues) {
    setText(uiFormat("{count} proofreading marks", {{"count", QLocale().toString(qulonglong(issues.size()))}}));
    QMenu* list = menu();
    // Clearing deletes the menu's old actions, and their connections go with them.
    list->clear();
    for (const quenbar::ProofreadIssue& issue : issues) {
        // Each action owns a copy of its issue, as the caller's list need not outlive this call.
        connect(list->addAction(itemTitle(issue)), &QAction::triggered, this, [this, issue] {
            if (reveal) reveal(issue);
        });
    }
    setVisible(!issues.empty());
}

void ProofreadingMarksMenu::restyle() {
    QPalette colours = palette();
    colours.setColor(QPalette::ButtonText, currentPalette().ink);
    setPalette(colours);
}
