/*
 * Ties a checkbox to one of three writing aids stored by the library. The constructor reads the
 * state and ticks the box before connecting it, so showing the switch stores nothing. From then on
 * a toggle runs setOn(), which either stores the change and updates on_, or shows the error and
 * puts the box back to on_.
 */
#include "settings/GuidePreference.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Theme.h"
#include "theme/TypeScale.h"

GuidePreference::GuidePreference(LibraryModel& model, quenbar::GuideToggle setting, const QString& label,
                                 QWidget* parent)
    : QWidget(parent), model_(model), setting_(setting), toggle_(new QCheckBox(label, this)), error_(new QLabel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(toggle_);
    error_->setFont(Type::caption());
    error_->setWordWrap(true);
    error_->hide();
    column->addWidget(error_);
    on_ = read();
    toggle_->setChecked(on_);
    connect(toggle_, &QCheckBox::toggled, this, &GuidePreference::setOn);
}

bool GuidePreference::read() const {
    const auto& library = model_.library();
    if (!library) return false;
    try {
        switch (setting_) {
            case quenbar::GuideToggle::proofread: return library->proofreadSettings().enabled;
            case quenbar::GuideToggle::typewriter: return library->progressTypewriter();
            case quenbar::GuideToggle::stuckNudge:
                // This aid is looked up among the Linux preference rows; if its row is absent, it
                // counts as off.
                for (const auto& row : library->prefsRows(quenbar::Platform::linux_))
                    if (row.preference == quenbar::EditorPreference::stuckNudge) return row.on;
                return false;
        }
    } catch (const std::exception&) {
        // A failed read shows the switch off, without a message.
    }
    return false;
}

void GuidePreference::setOn(bool on) {
    const auto& library = model_.library();
    try {
        if (!library) throw std::runtime_error(uiText("no library").toStdString());
        switch (setting_) {
            case quenbar::GuideToggle::proofread: {
                // The chosen checks and the marker setting stay as they are.
                quenbar::ProofreadSettings settings = library->proofreadSettings();
                settings.enabled = on;
                library->proofreadSettingsSave(settings);
                break;
            }
            case quenbar::GuideToggle::typewriter: library->progressSetTypewriter(on); break;
            // The core's setter takes "off", so the value is inverted: switching on passes false.
            case quenbar::GuideToggle::stuckNudge: library->stuckSetOff(!on); break;
        }
        // Reached only when the store did not throw, so on_ remains the state to fall back to.
        on_ = on;
        error_->hide();
    } catch (const std::exception& error) {
        error_->setText(QString::fromStdString(LibraryModel::errorMessage(error)));
        setTextColor(error_, currentPalette().danger);
        error_->show();
        // Without the blocker, putting the tick back would emit toggled and run setOn() again,
        // storing the old value and perhaps hiding the message just shown.
        const QSignalBlocker quiet(toggle_);
        toggle_->setChecked(on_);
    }
}
