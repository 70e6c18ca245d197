/*
 * Builds a scrolling list of check switches, a markers switch and an enable button, all driven by
 * the model's proofreading settings. A user's change copies the settings, alters the copy, saves
 * it and then calls refresh(), which sets every control from the model again. Signals for changed
 * settings or AI configuration lead to the same refresh(). Signals must be blocked while it sets
 * the switches, or showing a value would count as a user's change and be saved.
 */
#include "draft/ProofreadSettingsPopover.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "draft/ProofreadChecks.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai_service/WritingConnection.h"

ProofreadSettingsPopover::ProofreadSettingsPopover(LibraryModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("proofread-settings"));
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The panel's width is fixed, so the list is fitted to it and scrolls only vertically, once it
    // is taller than 360 pixels.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(360);
    auto* list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(Space::even(Space::m));
    rows->setSpacing(Space::s);
    // Sections in the order they first appear in the core's list.
    std::vector<std::string> sections;
    for (const auto& info : proofread_checks::all())
        if (std::find(sections.begin(), sections.end(), info.section) == sections.end()) sections.push_back(info.section);
    for (const std::string& section : sections) {
        auto* header = new QLabel(QString::fromStdString(section).toUpper(), list);
        header->setFont(Font::system(10, QFont::DemiBold));
        headers_.push_back(header);
        rows->addWidget(header);
        for (const auto& info : proofread_checks::all()) {
            if (info.section != section) continue;
            auto* toggle = new QCheckBox(QString::fromStdString(info.label), list);
            toggle->setObjectName(QString::fromStdString("check-" + info.id));
            toggle->setFont(Type::caption());
            // The handler runs long after this loop, so it captures the check by value.
            const quenbar::ProofreadCheck check = info.check;
            connect(toggle, &QCheckBox::toggled, this, [this, check](bool on) {
                // Without settings there is nothing to alter, and refresh() below clears the tick
                // again.
                if (const auto settings = model_.proofSettings())
                    proofread_checks::save(model_, proofread_checks::withCheck(*settings, check, on));
                // Runs after a failed save too, so the switch falls back to what the model holds
                // instead of showing a choice that was not stored.
                refresh();
            });
            switches_[check] = toggle;
            rows->addWidget(toggle);
        }
    }
    hideMarkers_ = new QCheckBox(uiText("Hide overview markers"), list);
    hideMarkers_->setObjectName(QStringLiteral("hide-overview-markers"));
    hideMarkers_->setFont(Type::caption());
    connect(hideMarkers_, &QCheckBox::toggled, this, [this](bool on) {
        if (auto settings = model_.proofSettings()) {
            // The settings here are a copy; the model changes only through save.
            settings->hideMarkers = on;
            proofread_checks::save(model_, *settings);
        }
        refresh();
    });
    rows->addWidget(hideMarkers_);
    rows->addStretch(1);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll);

    divider_ = new QWidget(this);
    divider_->setFixedHeight(1);
    divider_->setAutoFillBackground(true);
    column->addWidget(divider_);

    enable_ = new QPushButton(this);
    enable_->setObjectName(QStringLiteral("enable-proofread"));
    enable_->setFlat(true);
    enable_->setFont(Type::caption());
    enable_->setCursor(Qt::PointingHandCursor);
    connect(enable_, &QPushButton::clicked, this, [this] {
        if (auto settings = model_.proofSettings()) {
            // Inverts the value the model holds at the click, not the button's text.
            settings->enabled = !settings->enabled;
            proofread_checks::save(model_, *settings);
        }
        refresh();
    });
    column->addWidget(enable_);

    connect(&model_, &LibraryModel::proofSettingsChanged, this, &ProofreadSettingsPopover::refresh);
    connect(&model_.writingAI(), &WritingConnection::configurationChanged, this, &ProofreadSettingsPopover::refresh);
    // First fill of the controls; it needs the switches, the divider and the button to exist
    // already, since it also restyles them.
    refresh();
    followTheme(this, [this] { restyle(); });
}

void ProofreadSettingsPopover::refresh() {
    const auto& settings = model_.proofSettings();
    const bool aiReady = model_.writingAI().configuration().isReady();
    for (const auto& info : proofread_checks::all()) {
        // at() throws for a check without a switch; the constructor made one for every entry of
        // this same list, so each is found.
        QCheckBox* toggle = switches_.at(info.check);
        // Without this, setChecked would emit toggled, which saves and calls refresh() again.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(settings && proofread_checks::contains(*settings, info.check));
        // A check that needs AI is greyed out until the connection is ready but keeps its tick, so
        // the stored choice stays visible.
        toggle->setEnabled(!info.requiresAi || aiReady);
    }
    const QSignalBlocker quiet(hideMarkers_);
    // The markers switch and the enable button vanish while there are no settings, whereas the
    // checks stay in view, unticked.
    hideMarkers_->setVisible(settings.has_value());
    hideMarkers_->setChecked(settings && settings->hideMarkers);
    enable_->setVisible(settings.has_value());
    enable_->setText(settings && settings->enabled ? uiText("Disable Proofread") : uiText("Enable Proofread"));
    // The button's colour depends on the enabled flag, so a change of settings needs restyling as
    // much as a change of theme does.
    restyle();
}

void ProofreadSettingsPopover::restyle() {
    const Palette& colors = currentPalette();
    for (QLabel* header : headers_) setTextColor(header, colors.muted);
    // Starting from the divider's own palette changes the one role that fills it and keeps the
    // rest.
    QPalette line = divider_->palette();
    line.setColor(QPalette::Window, colors.border);
    divider_->setPalette(line);
    const auto& settings = model_.proofSettings();
    // The colour follows the action offered: danger while a click would disable proofreading,
    // accent otherwise.
    const QColor ink = settings && settings->enabled ? colors.danger : colors.accent;
    enable_->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-align: left; border: none; padding: 8px 12px; "
                                          "background: transparent; }")
                               .arg(ink.name()));
}
