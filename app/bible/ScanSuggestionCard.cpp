/*
 * Lays out one suggested entry as a card and reports what the writer does with it. The constructor
 * copies the candidate's texts into labels and keeps no reference to the candidate, so later
 * changes to it do not show. Typing and the two buttons only emit signals; storing the entry and
 * removing the card are left to whoever listens.
 */
#include "bible/ScanSuggestionCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "controls/LeadingEdge.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QLabel* plain(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    alignToLeadingEdge(label);
    return label;
}

}  // namespace

QString ScanSuggestionCard::kindLine(const quenbar::BibleCandidate& candidate) {
    // Empty parts are skipped, so doubled spaces vanish: "main  CHARACTER" in the chapter
    // "Harbour" becomes "Main Character · Harbour".
    QStringList words = qs(candidate.kind).split(u' ', Qt::SkipEmptyParts);
    for (QString& word : words) word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(u' ') + QStringLiteral(" · ") + qs(candidate.chapterTitle);
}

ScanSuggestionCard::ScanSuggestionCard(const quenbar::BibleCandidate& candidate, const QString& name, QWidget* parent)
    : QFrame(parent), name_(new QLineEdit(name, this)),
      add_(new StyledButton(ButtonKind::primary, uiText("Add to story bible"), this)),
      dismiss_(new StyledButton(ButtonKind::secondary, uiText("Dismiss"), this)) {
    setObjectName(QStringLiteral("scan-suggestion"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    auto* kind = plain(kindLine(candidate), Type::caption(), this);
    column->addWidget(kind);
    name_->setPlaceholderText(uiText("Entry name"));
    column->addWidget(name_);
    QFont italic = Type::body();
    italic.setItalic(true);
    auto* evidence = plain(qs(candidate.evidence), italic, this);
    evidence->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(evidence);
    // Facts and quotes are kept in separate lists because the theme callback gives them different
    // colours; it copies both, as they end with the constructor.
    std::vector<QLabel*> quotes;
    std::vector<QLabel*> facts;
    for (const auto& fact : candidate.facts) {
        facts.push_back(plain(qs(fact.attribute) + QStringLiteral(": ") + qs(fact.value), Type::body(), this));
        column->addWidget(facts.back());
        quotes.push_back(plain(QStringLiteral("\u201C") + qs(fact.quote) + QStringLiteral("\u201D"), Type::caption(), this));
        column->addWidget(quotes.back());
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Space::s);
    buttons->addWidget(add_);
    buttons->addWidget(dismiss_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // textEdited fires for the writer's typing only, so setting the name from code does not come
    // back as an edit.
    connect(name_, &QLineEdit::textEdited, this, &ScanSuggestionCard::nameEdited);
    connect(add_, &StyledButton::clicked, this, [this] { emit decided(true); });
    connect(dismiss_, &StyledButton::clicked, this, [this] { emit decided(false); });
    followTheme(this, [this, kind, evidence, quotes, facts] {
        const Palette& colors = currentPalette();
        setTextColor(kind, colors.muted);
        setTextColor(evidence, colors.ink);
        for (QLabel* label : facts) setTextColor(label, colors.ink);
        for (QLabel* label : quotes) setTextColor(label, colors.muted);
        // The labels repaint when their colours change, but the card's own background is drawn in
        // paintEvent() and needs this.
        update();
    });
}

// Replaces the frame's own painting, so the rounded fill is all that is drawn; the corners outside
// it show what lies behind the card.
void ScanSuggestionCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, currentPalette().bgSunken);
}
