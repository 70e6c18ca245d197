#include "draft/WritingAidSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

WritingAidSettings::WritingAidSettings(LibraryModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("writing-aid-settings"));
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(10);

    headline_ = new QLabel(uiText("Writing aids"), this);
    headline_->setFont(Font::system(13, QFont::DemiBold));
    column->addWidget(headline_);

    typewriter_ = new QCheckBox(uiText("Typewriter mode"), this);
    typewriter_->setObjectName(QStringLiteral("typewriter-switch"));
    connect(typewriter_, &QCheckBox::toggled, this, &WritingAidSettings::setTypewriter);
    column->addWidget(typewriter_);

    connect(&model_, &LibraryModel::typewriterChanged, this, &WritingAidSettings::refresh);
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
    refresh();
}

void WritingAidSettings::refresh() {
    const QSignalBlocker quiet(typewriter_);
    typewriter_->setChecked(model_.typewriter());
}

void WritingAidSettings::restyle() { setTextColor(headline_, currentPalette().ink); }
