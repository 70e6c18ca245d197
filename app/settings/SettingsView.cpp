/*
 * Builds a window of a fixed-width section list, a divider and one content widget that is replaced
 * when the section changes. A click on a row goes through setSection(), which records the choice,
 * to showSection(), which marks the rows and builds the new content from section_. The constructor
 * calls showSection() once itself, after the rows and the layout exist, because both are used
 * there. Only the current section's widget is kept, so switching away drops whatever state the old
 * one held.
 */
#include "settings/SettingsView.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "account/QuenbarAccountView.h"
#include "library/LibraryModel.h"
#include "account/BackupSection.h"
#include "settings/DesktopSettingsPane.h"
#include "settings/SettingsRow.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

// The order here is the order of the list, and rows_ is filled from it, so showSection() can match
// rows_[i] with sections[i]; a section left out has no row.
constexpr SettingsView::Section sections[] = {SettingsView::Section::backup, SettingsView::Section::appearance,
                                              SettingsView::Section::privacy, SettingsView::Section::updates,
                                              SettingsView::Section::support};

}  // namespace

QString SettingsView::label(Section section) {
    // Shown as they stand; the panes look their titles up themselves.
    switch (section) {
        case Section::backup: return QStringLiteral("Backup and sync");
        case Section::appearance: return QStringLiteral("Appearance and language");
        case Section::privacy: return QStringLiteral("Account and privacy");
        case Section::updates: return QStringLiteral("Updates and shortcuts");
        case Section::support: break;
    }
    return QStringLiteral("Help and support");
}

SettingsView::SettingsView(LibraryModel& model, Theme& theme, AlertPresenter& alerts, std::function<void()> quit,
                           QWidget* parent)
    : QWidget(parent), model_(model), theme_(theme), alerts_(alerts), quit_(std::move(quit)) {
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(uiText("Settings"));
    setMinimumSize(640, 400);
    resize(720, 480);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    list_ = new QWidget(this);
    list_->setObjectName(QStringLiteral("settings-sections"));
    list_->setAccessibleName(uiText("Settings sections"));
    list_->setFixedWidth(210);
    list_->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(list_);
    column->setContentsMargins(Space::sides(Space::s, Space::m));
    column->setSpacing(Space::hairline);
    for (Section section : sections) {
        auto* entry = new SettingsRow(label(section), list_);
        connect(entry, &QAbstractButton::clicked, this, [this, section] { setSection(section); });
        column->addWidget(entry);
        rows_.push_back(entry);
    }
    column->addStretch(1);
    row->addWidget(list_);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("settings-divider"));
    line->setFixedWidth(1);
    line->setAutoFillBackground(true);
    row->addWidget(line);
    followTheme(this, [this, line] {
        const Palette& colours = currentPalette();
        for (auto [widget, colour] : {std::pair<QWidget*, QColor>{this, colours.bgCanvas}, {list_, colours.bgSunken},
                                      {line, colours.border}}) {
            // The palette is copied, changed and given back, so roles other than Window keep their
            // colours.
            QPalette painted = widget->palette();
            painted.setColor(QPalette::Window, colour);
            widget->setPalette(painted);
        }
        setAutoFillBackground(true);
    });
    showSection();
}

void SettingsView::setSection(Section section) {
    // Choosing the open section again keeps its widget and its state.
    if (section == section_ && content_) return;
    section_ = section;
    showSection();
}

void SettingsView::showSection() {
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i]->setSelected(sections[i] == section_);
    // Hidden at once because deletion waits for the event loop; a hidden widget takes no room in
    // the layout beside its successor.
    if (content_) {
        // The change may come from inside the old section.
        content_->hide();
        content_->deleteLater();
    }
    // Without an account workspace the privacy section falls through to the desktop pane. The
    // label is the only argument that tells that pane's sections apart.
    AccountWorkspace* account = model_.accountWorkspace();
    if (section_ == Section::backup)
        content_ = new BackupSection(model_, alerts_, this);
    else if (section_ == Section::privacy && account)
        content_ = new QuenbarAccountView(*account, false, this);
    else
        content_ = new DesktopSettingsPane(label(section_), model_, theme_, quit_, this);
    layout()->addWidget(content_);
}
