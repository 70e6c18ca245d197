/*
 * Shows one search result from its own copy of the hit, with a button if the hit names a chapter.
 * The constructor sets the caption and title once, while the excerpt gets its text in restyle,
 * because the highlight's colors are written into its HTML. A theme change therefore rebuilds the
 * excerpt as well as recoloring the labels. The button passes the hit on through goToChapter and
 * opens nothing itself.
 */
#include "search/SearchHitRow.h"

#include <QLabel>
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

}  // namespace

SearchHitRow::SearchHitRow(const quenbar::SearchHit& hit, QWidget* parent)
    : QWidget(parent),
      hit_(hit),
      caption_(new QLabel(qs(hit.kindLabel) + u' ' + qs(hit.matchLabel), this)),
      title_(new QLabel(qs(hit.title), this)),
      excerpt_(new QLabel(this)) {
    setObjectName(qs(hit.id));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::hairline);
    caption_->setFont(Type::footnote());
    column->addWidget(caption_);
    title_->setFont(Type::bodyStrong());
    title_->setWordWrap(true);
    column->addWidget(title_);
    // Rich text only for the mark on the match; the writer's text is escaped.
    excerpt_->setTextFormat(Qt::RichText);
    excerpt_->setWordWrap(true);
    excerpt_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    excerpt_->setFont(Type::body());
    column->addWidget(excerpt_);
    caption_->setTextFormat(Qt::PlainText);
    title_->setTextFormat(Qt::PlainText);
    for (QLabel* label : {caption_, title_, excerpt_}) alignToLeadingEdge(label);
    if (hit.chapterId) {
        go_ = new StyledButton(ButtonKind::secondary, uiText("Go to chapter"), this);
        go_->setObjectName(QStringLiteral("go-to-chapter"));
        // Sends the row's own copy, since the constructor's reference may be gone by the time of a
        // click.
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
    excerpt_->setText(markedExcerpt(colors));
}

// The excerpt with its first match on the search highlight; a range that does not
// fit the excerpt marks nothing.
QString SearchHitRow::markedExcerpt(const Palette& colors) const {
    const QString excerpt = qs(hit_.excerpt);
    const auto& range = hit_.highlight;
    // The offsets count QString's UTF-16 units. An absent, empty or reversed range fails; an end
    // equal to the excerpt's size still fits.
    const bool fits = range && range->start < range->end && range->end <= uint32_t(excerpt.size());
    // Escapes before adding the breaks, or the tags would be escaped too and show as text.
    auto escaped = [](const QString& text) { return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")); };
    if (!fits) return escaped(excerpt);
    // With "the red door" and a range of 4 to 7 the pieces are "the ", "red" and " door". Each is
    // cut before it is escaped, because escaping can lengthen the text and shift the offsets.
    const auto start = qsizetype(range->start), length = qsizetype(range->end - range->start);
    return escaped(excerpt.left(start)) + QStringLiteral("<span style=\"background-color:%1; color:%2;\">")
                                              .arg(colors.hlSelected.name(), colors.ink.name()) +
           escaped(excerpt.mid(start, length)) + QStringLiteral("</span>") + escaped(excerpt.mid(start + length));
}
