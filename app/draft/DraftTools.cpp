/*
 * Builds a row of flat icon buttons that send commands to the model, and opens the writing-aid
 * settings in a popup. The constructor creates every button through addButton, which stores a
 * symbol name on it instead of setting an icon. restyle later turns those names into icons in the
 * theme's colors, while showFocusMode swaps the writing buttons for the one that leaves focus
 * mode. A guarded pointer to the popup tells whether it is open.
 */
#include "draft/DraftTools.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "FormatCommands.h"
#include "ProseTextView.h"
#include "draft/WritingAidSettings.h"
#include "library/LibraryModel.h"
#include "draft/FormatMenu.h"
#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

using quenbar::FormatCommand;

namespace {

constexpr int symbolSize = 18;

}  // namespace

const std::vector<quenbar::FormatCommandInfo>& DraftTools::commands() {
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid for callers.
    static const std::vector<quenbar::FormatCommandInfo> list = [] {
        std::vector<quenbar::FormatCommandInfo> shown;
        for (const quenbar::FormatCommandInfo& info : quenbar::editor::formatCommandList())
            if (info.toolbarGroup && FormatMenu::offered(info.command)) shown.push_back(info);
        return shown;
    }();
    return list;
}

QString DraftTools::symbol(FormatCommand command) {
    switch (command) {
    case FormatCommand::bold: return QStringLiteral("bold");
    case FormatCommand::italic: return QStringLiteral("italic");
    case FormatCommand::underline: return QStringLiteral("underline");
    case FormatCommand::highlight: return QStringLiteral("highlighter");
    case FormatCommand::heading1: return QStringLiteral("1.circle");
    case FormatCommand::heading2: return QStringLiteral("2.circle");
    case FormatCommand::heading3: return QStringLiteral("3.circle");
    case FormatCommand::blockquote: return QStringLiteral("text.quote");
    case FormatCommand::sceneBreak: return QStringLiteral("minus");
    case FormatCommand::undo: return QStringLiteral("arrow.uturn.backward");
    case FormatCommand::redo: return QStringLiteral("arrow.uturn.forward");
    case FormatCommand::dictate: return QStringLiteral("mic");
    case FormatCommand::findReplace: return QStringLiteral("text.magnifyingglass");
    case FormatCommand::history: return QStringLiteral("clock.arrow.circlepath");
    case FormatCommand::focusMode: return QStringLiteral("arrow.up.left.and.arrow.down.right");
    // These commands share the magnifying glass. Because they are listed and there is no default
    // label, a compiler can warn when a new command is missing from the switch.
    case FormatCommand::search:
    case FormatCommand::strike:
    case FormatCommand::code:
    case FormatCommand::paragraph:
    case FormatCommand::bulletList:
    case FormatCommand::orderedList:
    case FormatCommand::codeBlock:
    case FormatCommand::hardBreak: return QStringLiteral("magnifyingglass");
    }
    // Reached only by a value outside the cases above; without it such a value would run off the
    // end of the function.
    return QStringLiteral("magnifyingglass");
}

DraftTools::DraftTools(LibraryModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("draft-tools"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    for (const quenbar::FormatCommandInfo& info : commands()) {
        QToolButton* button = addButton(QString::fromStdString(info.label), symbol(info.command));
        button->setToolTip(QString::fromStdString(info.tooltip));
        // The click handler keeps its own copy of the command and so does not depend on the loop
        // variable.
        const FormatCommand command = info.command;
        connect(button, &QToolButton::clicked, this, [this, command] { model_.performEditorCommand(command); });
        // Buttons in this list disappear in focus mode. The leave button and the aids button are
        // left out of it on purpose of showFocusMode, which treats the first separately and never
        // hides the second.
        writingButtons_.push_back(button);
    }
    QToolButton* comment = addButton(uiText("Comment"), QStringLiteral("text.bubble"));
    connect(comment, &QToolButton::clicked, this, [] {
        // The editor is looked up at each click rather than once at construction; without one the
        // click does nothing.
        if (quenbar::editor::ProseTextView* editor = LibraryModel::keyWindowEditor()) editor->promptForComment();
    });
    writingButtons_.push_back(comment);

    leaveFocus_ = addButton(uiText("Leave focus mode"), QStringLiteral("arrow.down.right.and.arrow.up.left"));
    connect(leaveFocus_, &QToolButton::clicked, this,
            [this] { model_.performEditorCommand(FormatCommand::focusMode); });

    aids_ = addButton(uiText("Writing aids"), QStringLiteral("slider.horizontal.3"));
    aids_->setToolTip(uiText("Writing aids and proofreading"));
    connect(aids_, &QToolButton::clicked, this, [this] { showAids(); });

    row->addStretch(1);

    connect(&model_, &LibraryModel::focusModeChanged, this, &DraftTools::showFocusMode);
    // The signal reports only later changes, so the starting state is applied here; otherwise the
    // writing buttons and the leave button would show together.
    showFocusMode();
    // Comes after the last addButton, since restyle reaches only buttons that already exist.
    followTheme(this, [this] { restyle(); });
}

QToolButton* DraftTools::addButton(const QString& label, const QString& symbol) {
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAccessibleName(label);
    // restyle reads this property each time it draws the icon, so a change of theme needs no table
    // of buttons and symbols.
    button->setProperty("symbol", symbol);
    button->setIconSize(QSize(symbolSize, symbolSize));
    button->setFocusPolicy(Qt::NoFocus);  // the caret stays in the text
    layout()->addWidget(button);
    // The cast relies on the constructor having installed a QHBoxLayout before the first call.
    static_cast<QHBoxLayout*>(layout())->setAlignment(button, Qt::AlignVCenter);
    return button;
}

void DraftTools::showFocusMode() {
    const bool focus = model_.focusMode();
    for (QToolButton* button : writingButtons_) button->setVisible(!focus);
    leaveFocus_->setVisible(focus);
}

void DraftTools::showAids() {
    if (popover_) return;
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(QStringLiteral("writing-aids-popover"));
    // Closing a widget normally only hides it. Deleting it is what clears `popover_`; without
    // that, the check at the top would block every later opening.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    const Palette& colors = currentPalette();
    // The selector names this one frame, so the border does not spread to frames inside the
    // settings, labels among them.
    popover->setStyleSheet(QStringLiteral("QFrame#writing-aids-popover { background: %1; border: 1px solid %2; }")
                               .arg(colors.surfaceRaised.name(), colors.border.name()));
    auto* column = new QVBoxLayout(popover);
    // Leaves room for the one-pixel border around the settings.
    column->setContentsMargins(1, 1, 1, 1);
    column->addWidget(new WritingAidSettings(model_, popover));
    // The popup must have its size before it is placed, because the centering below uses its
    // width.
    popover->adjustSize();
    // Below the button, the toolbar being at the top of the draft.
    const QPoint anchor = aids_->mapToGlobal(QPoint(aids_->width() / 2, aids_->height()));
    // Centers the popup under the button with a gap of 4 pixels: an anchor at x 500 and a width of
    // 300 put its left edge at 350.
    popover->move(anchor.x() - popover->width() / 2, anchor.y() + 4);
    // A click outside closes it; the pointer clears itself however it goes.
    popover_ = popover;
    popover->show();
}

void DraftTools::restyle() {
    const Palette& colors = currentPalette();
    setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 5px; padding: 4px; background: transparent; }"
                                 "QToolButton:hover { background: %1; }"
                                 "QToolButton:pressed { background: %2; }")
                      .arg(colors.bgSunken.name(), colors.border.name()));
    // Direct children only: tool buttons inside the open popup lie deeper and carry no symbol from
    // addButton, so their icons are left alone.
    for (QToolButton* button : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        button->setIcon(icons::icon(button->property("symbol").toString(), colors.ink2, symbolSize));
}
