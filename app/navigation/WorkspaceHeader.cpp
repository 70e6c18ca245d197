/*
 * Fills the app header with the brand and section tabs on the leading side, and the import
 * indicator, workspace switch and theme menu on the trailing side. A tab click only emits
 * chooseLibrarySection(); the selection moves when setLibrarySection() is called. Tabs are found
 * by position, through an order shared with the sections array. setWorkspace() decides whether the
 * tabs are visible at all.
 */
#include "navigation/WorkspaceHeader.h"

#include <QHBoxLayout>
#include <QLabel>

#include "theme/Font.h"
#include "controls/NavTab.h"
#include "controls/QuenbarMark.h"
#include "controls/Spinner.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeMenu.h"
#include "theme/ThemeObserver.h"
#include "text/UiText.h"
#include "navigation/WorkspaceSwitch.h"
#include "theme/TypeScale.h"

namespace {

using Section = LibraryModel::LibrarySection;
// The order of the tabs and the key to them: tabs_[i] belongs to sections[i], as
// setLibrarySection() and tab() assume. A new entry also needs a label in sectionLabel().
constexpr Section sections[] = {Section::library, Section::series, Section::sprints};


}  // namespace

WorkspaceHeader::WorkspaceHeader(Theme& theme, QWidget* parent) : AppHeader(parent) {
    leading()->setSpacing(10);
    trailing()->setSpacing(10);

    brand_ = new QWidget(this);
    brand_->setAccessibleName(uiText("Quenbar"));
    auto* brandRow = new QHBoxLayout(brand_);
    brandRow->setContentsMargins(0, 0, 0, 0);
    brandRow->setSpacing(Space::s);
    auto* mark = new QuenbarMark(20, brand_);
    brandRow->addWidget(mark, 0, Qt::AlignVCenter);
    QFont serif(QStringLiteral("Georgia"));
    serif.setStyleHint(QFont::Serif);
    serif.setPixelSize(16);
    serif.setWeight(QFont::DemiBold);
    brandName_ = new QLabel(uiText("Quenbar"), brand_);
    brandName_->setFont(serif);
    brandName_->setTextFormat(Qt::PlainText);
    // The name never shrinks, wraps or truncates, however narrow the window.
    brandName_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Measured after the font is set, since the size hint depends on it.
    brandName_->setMinimumWidth(brandName_->sizeHint().width());
    brandRow->addWidget(brandName_, 0, Qt::AlignVCenter);
    brand_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    leading()->addWidget(brand_, 0, Qt::AlignVCenter);

    sectionTabs_ = new QWidget(this);
    sectionTabs_->setObjectName(QStringLiteral("quenbar-tour-library-tabs"));
    sectionTabs_->setAccessibleName(uiText("Writing workspace"));
    auto* tabRow = new QHBoxLayout(sectionTabs_);
    tabRow->setContentsMargins(Space::xs, 0, 0, 0);
    tabRow->setSpacing(Space::hairline);
    for (Section section : sections) {
        auto* tab = new NavTab(sectionLabel(section), section == section_, 13, 6, 7, false, sectionTabs_);
        // The section is captured by value because the loop variable is gone when the click comes.
        connect(tab, &NavTab::clicked, this, [this, section] { emit chooseLibrarySection(section); });
        tabRow->addWidget(tab, 0, Qt::AlignVCenter);
        tabs_.append(tab);
    }
    leading()->addWidget(sectionTabs_, 0, Qt::AlignVCenter);

    importIndicator_ = new QWidget(this);
    auto* importRow = new QHBoxLayout(importIndicator_);
    importRow->setContentsMargins(0, 0, 0, 0);
    importRow->setSpacing(10);
    importRow->addWidget(new Spinner(importIndicator_), 0, Qt::AlignVCenter);
    auto* importing = new QLabel(uiText("Importing…"), importIndicator_);
    importing->setFont(Type::body());
    importRow->addWidget(importing, 0, Qt::AlignVCenter);
    // Hidden until setImporting(true), and takes no room in the trailing row meanwhile.
    importIndicator_->hide();
    trailing()->addWidget(importIndicator_, 0, Qt::AlignVCenter);

    switch_ = new WorkspaceSwitch(this);
    connect(switch_, &WorkspaceSwitch::chooseWorkspace, this, &WorkspaceHeader::chooseWorkspace);
    trailing()->addWidget(switch_, 0, Qt::AlignVCenter);
    trailing()->addWidget(new ThemeMenu(theme, this), 0, Qt::AlignVCenter);

    // The mark and the importing label are not members, so the callback captures their pointers by
    // value; both descend from this header, which owns them.
    followTheme(this, [this, mark, importing] {
        const Palette& colors = currentPalette();
        QPalette markColors = mark->palette();
        markColors.setColor(QPalette::WindowText, colors.accent);
        mark->setPalette(markColors);
        setTextColor(brandName_, colors.ink);
        setTextColor(importing, colors.muted);
    });
}

// The sections belong to the writer workspace, so the tabs are hidden in any other one, while
// section_ keeps its value for the return.
void WorkspaceHeader::setWorkspace(LibraryModel::Workspace workspace) {
    switch_->setWorkspace(workspace);
    sectionTabs_->setVisible(workspace == LibraryModel::Workspace::writer);
}

// Emits nothing itself, so the owner can call it in answer to chooseLibrarySection().
void WorkspaceHeader::setLibrarySection(LibraryModel::LibrarySection section) {
    section_ = section;
    for (int i = 0; i < tabs_.size(); ++i) tabs_[i]->setSelected(sections[i] == section_);
}

// Gives null for a section that is not in the sections array, so the result needs a check when the
// section comes from elsewhere.
NavTab* WorkspaceHeader::tab(LibraryModel::LibrarySection section) const {
    for (int i = 0; i < tabs_.size(); ++i)
        if (sections[i] == section) return tabs_[i];
    return nullptr;
}

void WorkspaceHeader::setImporting(bool importing) { importIndicator_->setVisible(importing); }

QString WorkspaceHeader::sectionLabel(LibraryModel::LibrarySection section) {
    switch (section) {
        case Section::library: return uiText("Your Library");
        case Section::series: return uiText("Series");
        case Section::sprints: return uiText("Writing sprints");
    }
    return {};
}
