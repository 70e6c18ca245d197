/*
 * Shows the writing-aid switches and keeps them equal to what the model holds. A click does not
 * count as the new state: it is stored through the library or the proofreading helper, and refresh
 * then sets the boxes from the model again. The same refresh runs when the model or the AI
 * connection reports a change, so edits made elsewhere show up here too. Signals are blocked while
 * the boxes are set, which keeps this from turning into a loop of saves.
 */
#include "draft/WritingAidSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "draft/ProofreadChecks.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai_service/WritingConnection.h"

WritingAidSettings::WritingAidSettings(LibraryModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("writing-aid-settings"));
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    // The margin comes from the widget style, so the panel matches the platform's usual layout.
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(10);

    headline_ = new QLabel(uiText("Writing aids"), this);
    headline_->setFont(Type::bodyStrong());
    column->addWidget(headline_);

    typewriter_ = new QCheckBox(uiText("Typewriter mode"), this);
    typewriter_->setObjectName(QStringLiteral("typewriter-switch"));
    connect(typewriter_, &QCheckBox::toggled, this, &WritingAidSettings::setTypewriter);
    column->addWidget(typewriter_);

    // Each proofreading switch stores the settings it was drawn with, one field changed.
    auto change = [this](auto edit) {
        // This is a copy of the model's settings, so the edit touches nothing shared until it is
        // saved. Without settings nothing is stored, and the refresh below puts the clicked switch
        // back.
        if (auto settings = model_.proofSettings()) {
            edit(*settings);
            proofread_checks::save(model_, *settings);
        }
        refresh();
    };
    proofread_ = new QCheckBox(uiText("Proofread"), this);
    proofread_->setObjectName(QStringLiteral("proofread-switch"));
    connect(proofread_, &QCheckBox::toggled, this,
            [change](bool on) { change([on](quenbar::ProofreadSettings& s) { s.enabled = on; }); });
    column->addWidget(proofread_);
    for (const quenbar::ProofreadCheckInfo& info : proofread_checks::all()) {
        auto* toggle = new QCheckBox(QString::fromStdString(info.label), this);
        toggle->setObjectName(QString::fromStdString("aid-check-" + info.id));
        const quenbar::ProofreadCheck check = info.check;
        connect(toggle, &QCheckBox::toggled, this, [change, check](bool on) {
            // Capturing by reference is enough for the inner function, because change runs it
            // before returning.
            change([&](quenbar::ProofreadSettings& s) { s = proofread_checks::withCheck(s, check, on); });
        });
        // refresh looks each check up with at(), which throws for a missing key, so both loops
        // have to go over the same list.
        checks_[check] = toggle;
        column->addWidget(toggle);
    }
    hideMarkers_ = new QCheckBox(uiText("Hide overview markers"), this);
    hideMarkers_->setObjectName(QStringLiteral("aid-hide-overview-markers"));
    connect(hideMarkers_, &QCheckBox::toggled, this,
            [change](bool on) { change([on](quenbar::ProofreadSettings& s) { s.hideMarkers = on; }); });
    column->addWidget(hideMarkers_);

    aiSettings_ = new StyledButton(ButtonKind::secondary, uiText("Writing AI settings…"), this);
    aiSettings_->setObjectName(QStringLiteral("aid-writing-ai-settings"));
    connect(aiSettings_, &StyledButton::clicked, &model_, [this] { model_.setShowAISettings(true); });
    column->addWidget(aiSettings_, 0, Qt::AlignLeft);

    connect(&model_, &LibraryModel::typewriterChanged, this, &WritingAidSettings::refresh);
    connect(&model_, &LibraryModel::proofSettingsChanged, this, &WritingAidSettings::refresh);
    connect(&model_.writingAI(), &WritingConnection::configurationChanged, this, &WritingAidSettings::refresh);
    // The first refresh comes after all the boxes exist, since it touches every one of them.
    refresh();
    followTheme(this, [this] { restyle(); });
}

// The value goes as chosen, then the model reads the flag back, so the switch ends up
// showing what the library holds; a failed store leaves the model's value.
void WritingAidSettings::setTypewriter(bool on) {
    model_.runAlerting([&] {
        if (const auto library = model_.library()) library->progressSetTypewriter(on);
        model_.reloadWritingSettings();
    });
    // Outside the alerting call, so the switch is set back from the model after a failed store as
    // well.
    refresh();
}

void WritingAidSettings::refresh() {
    // toggled also fires for setChecked, so without the blockers each refresh that changes a box
    // would store the value again. They last until the end of their scope.
    const QSignalBlocker quiet(typewriter_);
    typewriter_->setChecked(model_.typewriter());
    const auto& settings = model_.proofSettings();
    // Missing settings count as proofreading switched off.
    const bool on = settings && settings->enabled;
    const bool aiReady = model_.writingAI().configuration().isReady();
    for (QCheckBox* row : {proofread_, hideMarkers_}) row->setVisible(settings.has_value());
    const QSignalBlocker quietProofread(proofread_);
    proofread_->setChecked(on);
    const QSignalBlocker quietMarkers(hideMarkers_);
    hideMarkers_->setChecked(settings && settings->hideMarkers);
    // The box keeps showing its stored value while proofreading is off; it just cannot be changed.
    hideMarkers_->setEnabled(on);
    for (const quenbar::ProofreadCheckInfo& info : proofread_checks::all()) {
        QCheckBox* toggle = checks_.at(info.check);
        const QSignalBlocker quietCheck(toggle);
        toggle->setVisible(settings.has_value());
        toggle->setChecked(settings && proofread_checks::contains(*settings, info.check));
        // Ticked and enabled are separate: with proofreading on, a stored check that needs AI
        // while none is ready gives true && (false || false), so it stays ticked but greyed out. A
        // check that needs no AI depends on the main switch alone.
        toggle->setEnabled(on && (!info.requiresAi || aiReady));
    }
}

void WritingAidSettings::restyle() { setTextColor(headline_, currentPalette().ink); }
