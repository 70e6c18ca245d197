#include "search/SearchHitRow.h"

#include <QLabel>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

SearchHitRow::SearchHitRow(const quenbar::SearchHit& hit, QWidget* parent)
    : QWidget(parent),
      hit_(hit),
      caption_(new QLabel(qs(hit.kindLabel) + u' ' + qs(hit.matchLabel), this)),
      title_(new QLabel(qs(hit.title), this)),
      excerpt_(new QLabel(qs(hit.excerpt), this)) {
    setObjectName(qs(hit.id));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    caption_->setFont(Font::system(11));
    column->addWidget(caption_);
    title_->setFont(Font::system(13, QFont::Bold));
    title_->setWordWrap(true);
    column->addWidget(title_);
    // Excerpts are the writer's own text: plain, never read as markup.
    excerpt_->setTextFormat(Qt::PlainText);
    excerpt_->setWordWrap(true);
    excerpt_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    excerpt_->setFont(Font::ui13());
    column->addWidget(excerpt_);
    caption_->setTextFormat(Qt::PlainText);
    title_->setTextFormat(Qt::PlainText);
    if (hit.chapterId) {
        go_ = new StyledButton(ButtonKind::secondary, uiText("Go to chapter"), this);
        go_->setObjectName(QStringLiteral("go-to-chapter"));
        connect(go_, &StyledButton::clicked, this, [this] { emit goToChapter(hit_); });
        column->addWidget(go_, 0, Qt::AlignLeft);
    }
    followTheme(this, [this] { restyle(); });
}

void SearchHitRow::restyle() {
    const Palette& colors = currentPalette();
    setTextColor(caption_, colors.muted);
    setTextColor(title_, colors.ink);
    setTextColor(excerpt_, colors.ink2);
}
