/*
 * Builds a dialog from a celebration's texts and figures, all in the constructor. Nothing is
 * updated afterwards: the labels and the share text are copies, so the caller's celebration need
 * not outlive the call. The sheet only closes itself; whoever opens it listens for finished to
 * clear the pending celebration.
 */
#include "workspace/ChapterCelebrationSheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "text/UiText.h"
#include "theme/TypeScale.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ChapterCelebrationSheet::ChapterCelebrationSheet(const quenbar::Celebration& celebration, QWidget* parent)
    : QDialog(parent),
      headline_(new QLabel(qs(celebration.headline), this)),
      copy_(new StyledButton(ButtonKind::secondary, uiText("Copy"), this)),
      done_(new StyledButton(ButtonKind::primary, uiText("Done"), this)) {
    setWindowTitle(qs(celebration.headline));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::even(Space::xl));
    column->setSpacing(Space::m);

    auto* title = new QHBoxLayout;
    title->setSpacing(Space::s);
    auto* symbol = new QLabel(this);
    // Colour and pixel ratio are read once, as the sheet is built.
    symbol->setPixmap(icons::pixmap(QStringLiteral("party.popper.fill"), currentPalette().warning, 22,
                                    devicePixelRatioF()));
    headline_->setFont(Type::sectionTitle());
    title->addWidget(symbol);
    title->addWidget(headline_, 1);
    column->addLayout(title);

    auto* line = new QLabel(qs(celebration.line), this);
    line->setWordWrap(true);
    column->addWidget(line);
    for (const auto& stat : celebration.stats) {
        auto* row = new QLabel(qs(stat.label) + QStringLiteral(" · ") + qs(stat.value), this);
        // The label doubles as the object name, so a row can be found by its figure.
        row->setObjectName(qs(stat.label));
        column->addWidget(row);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(copy_);
    buttons->addWidget(done_);
    column->addLayout(buttons);

    // Copying leaves the sheet open; only Done (or any other dismissal) closes it.
    const QString share = qs(celebration.shareText);
    // The text is captured by value, because the celebration is only a reference and may be gone
    // by the time of the click.
    connect(copy_, &QAbstractButton::clicked, this, [share] {
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(share);
    });
    connect(done_, &QAbstractButton::clicked, this, &QDialog::accept);
    // Return and the keypad's Enter are separate keys in Qt. Shortcuts are matched before the
    // focused widget gets the key, so either one closes the sheet even while Copy has the focus.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, &QDialog::accept);
}
