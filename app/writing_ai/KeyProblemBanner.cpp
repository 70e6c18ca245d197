/*
 * Shows the connection's current key problem as a line of text, and hides itself when there is
 * none. The connection holds the state: the close button writes to it, and keyProblemChanged
 * brings refresh round to read it back.
 */
#include "writing_ai/KeyProblemBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "writing_ai/WritingConnection.h"

KeyProblemBanner::KeyProblemBanner(WritingConnection& connection, QWidget* parent)
    : QWidget(parent), connection_(connection), label_(new QLabel(this)), close_(new QToolButton(this)) {
    setObjectName(QStringLiteral("key-problem-banner"));
    // Without this a child widget does not paint its Window colour, so the soft warning background
    // set in restyle would not show.
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 8, 6);
    label_->setWordWrap(true);
    label_->setFont(Font::system(12));
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(label_, 1);
    close_->setText(QStringLiteral("×"));
    close_->setAutoRaise(true);
    close_->setAccessibleName(uiText("Close"));
    close_->setObjectName(QStringLiteral("close-key-problem"));
    row->addWidget(close_);
    // The click does not hide the banner itself. It clears the problem on the connection and marks
    // it dismissed; hiding is left to refresh.
    connect(close_, &QToolButton::clicked, this, [this] {
        connection_.setKeyProblem(std::nullopt);
        connection_.setDismissedKeyProblem(true);
    });
    connect(&connection_, &WritingConnection::keyProblemChanged, this, &KeyProblemBanner::refresh);
    followTheme(this, [this] { restyle(); });
    refresh();
}

QString KeyProblemBanner::text() const { return label_->text(); }

void KeyProblemBanner::refresh() {
    const auto problem = connection_.keyProblem();
    label_->setText(problem.value_or(QString()));
    setVisible(problem.has_value());
}

void KeyProblemBanner::restyle() {
    const Palette& palette = currentPalette();
    // Starts from the widget's own palette, so roles not set here keep their colours.
    QPalette p = this->palette();
    p.setColor(QPalette::Window, palette.warningSoft);
    p.setColor(QPalette::WindowText, palette.ink);
    p.setColor(QPalette::ButtonText, palette.ink);
    setPalette(p);
}
