/*
 * Lays out an icon, the problem's text and two buttons in a row that is visible only while the
 * writing connection holds a key problem. The connection owns that state; refresh copies it into
 * the label, the accessible name and the visibility. The buttons change the model or the
 * connection, not the widget itself.
 */
#include "shell/KeyProblemNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "controls/PromptSurface.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai_service/WritingConnection.h"

KeyProblemNotice::KeyProblemNotice(LibraryModel& model, WritingConnection& connection, QWidget* parent)
    : QWidget(parent), connection_(connection) {
    setObjectName(QStringLiteral("key-problem-notice"));
    // Set off from the window's edges as the tour offer below it is.
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(Space::sides(Space::s, Space::xs));
    auto* surface = new PromptSurface(this);
    frame->addWidget(surface);
    symbol_ = new QLabel(surface);
    label_ = new QLabel(surface);
    auto* row = new QHBoxLayout(surface);
    row->setContentsMargins(Space::even(Space::s));
    row->setSpacing(Space::s);
    // The picture adds nothing to the text beside it, so it carries no name of its own.
    symbol_->setAccessibleName(QString());
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    label_->setObjectName(QStringLiteral("key-problem-text"));
    label_->setWordWrap(true);
    // Characters that look like markup in a problem's text are shown as they are instead of being
    // parsed.
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(Type::body());
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(label_, 1, Qt::AlignVCenter);
    auto* settings = new StyledButton(ButtonKind::secondary, uiText("Writing AI Settings…"), surface);
    settings->setObjectName(QStringLiteral("key-problem-settings"));
    row->addWidget(settings, 0, Qt::AlignVCenter);
    auto* dismiss = new StyledButton(ButtonKind::quiet, uiText("Dismiss"), surface);
    dismiss->setObjectName(QStringLiteral("key-problem-dismiss"));
    row->addWidget(dismiss, 0, Qt::AlignVCenter);
    connect(settings, &QAbstractButton::clicked, &model, [&model] { model.setShowAISettings(true); });
    connect(dismiss, &QAbstractButton::clicked, this, [this] {
        // Clearing the problem hides the strip through keyProblemChanged. The dismissal is stored
        // on the connection, so it does not depend on this widget's lifetime.
        connection_.setKeyProblem(std::nullopt);
        connection_.setDismissedKeyProblem(true);
    });
    connect(&connection_, &WritingConnection::keyProblemChanged, this, &KeyProblemNotice::refresh);
    // The pixmap has the ink colour drawn into it, so a theme change needs a new one.
    followTheme(this, [this] { symbol_->setPixmap(icons::pixmap(QStringLiteral("key"), currentPalette().ink, 14, devicePixelRatioF())); });
    // Picks up a problem set before the signal was connected, and hides the strip when there is
    // none.
    refresh();
}

QString KeyProblemNotice::text() const { return label_->text(); }

void KeyProblemNotice::refresh() {
    const auto problem = connection_.keyProblem();
    label_->setText(problem.value_or(QString()));
    // One element for assistive technology, named by the problem, with its two ways out.
    setAccessibleName(problem.value_or(QString()));
    setVisible(problem.has_value());
}
