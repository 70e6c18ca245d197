/*
 * Lays out a heading, an explanation and two buttons on a card that paints its own rounded
 * background. The buttons do no work themselves: they set flags on the library model or ask it to
 * open the sample book. The model is held by reference in the click handlers, so it must outlive
 * the card. Colours are set in one theme callback, which also asks for a repaint, and painting
 * reads the current palette each time.
 */
#include "library_screens/ContinuityCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

ContinuityCard::ContinuityCard(LibraryModel& model, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("continuityCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::even(Space::l));
    column->setSpacing(Space::s);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    auto* symbol = new QLabel(this);
    heading->addWidget(symbol);
    // The check's name stays as it is in every language.
    auto* name = new QLabel(QStringLiteral("Vididodova Vazuzovi"), this);
    name->setObjectName(QStringLiteral("continuityTitle"));
    name->setFont(Type::bodyStrong());
    heading->addWidget(name);
    heading->addStretch();
    column->addLayout(heading);

    auto* body = new QLabel(
        uiText("Check character details and timelines across a draft. Each finding links back to the manuscript."),
        this);
    body->setFont(Type::body());
    body->setWordWrap(true);
    column->addWidget(body);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(Space::m);
    auto* check = new StyledButton(ButtonKind::secondary, uiText("Import & check manuscript"), this);
    check->setObjectName(QStringLiteral("importAndCheck"));
    connect(check, &StyledButton::clicked, this, [&model] {
        // Set before the importer is shown, so that whatever reacts to the importer opening
        // already finds the flag in place.
        model.setOpenGuardianAfterImport(true);
        model.setShowImporter(true);
    });
    actions->addWidget(check);
    sample_ = new QPushButton(uiText("Try it on a sample book"), this);
    sample_->setObjectName(QStringLiteral("continuitySample"));
    sample_->setFlat(true);
    sample_->setCursor(Qt::PointingHandCursor);
    sample_->setFont(Type::body());
    sample_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; background: transparent; }"));
    sample_->setEnabled(!model.importing());
    connect(sample_, &QPushButton::clicked, this, [&model] { model.openSampleBook(true); });
    // The signal's own arguments aren't used; the state is read from the model again. The read
    // above covers a card built while an import is already running.
    connect(&model, &LibraryModel::importingChanged, sample_, [this, &model] { sample_->setEnabled(!model.importing()); });
    actions->addWidget(sample_);
    actions->addStretch();
    column->addLayout(actions);

    followTheme(this, [=, this] {
        const Palette& colors = currentPalette();
        // A pixmap has its colour drawn in, so a theme change needs a new one, not just a new text
        // colour.
        symbol->setPixmap(icons::icon(QStringLiteral("shield"), colors.ink, 14).pixmap(14, 14));
        setTextColor(name, colors.ink);
        setTextColor(body, colors.ink2);
        setTextColor(sample_, colors.accent);
        update();
    });
}

void ContinuityCard::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The one-pixel pen is centred on its path, so the path is moved in by half a pixel. On a card
    // 200 wide it runs from 0.5 to 199.5 and the border fills the first and last pixel columns
    // exactly, without being cut off or blurred.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, colors.surfaceRaised);
    painter.setPen(QPen(colors.border, 1));
    painter.drawPath(shape);
}
