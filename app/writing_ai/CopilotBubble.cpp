/*
 * Shows one chat turn as a rounded bubble around a single label. Question text goes in unchanged
 * as plain text, while an answer is first converted by answerHtml() and shown as rich text with
 * clickable links. The label's colours are set on theme changes, but the background is painted
 * from the current palette each time.
 */
#include "writing_ai/CopilotBubble.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QVBoxLayout>

#include "platform/UrlOpener.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

// Uses a temporary document to parse the Markdown, adjust block spacing and export the result. The
// loop starts at the second block, so the first gets no added margin at the top of the bubble.
QString CopilotBubble::answerHtml(const QString& markdown) {
    QTextDocument document;
    document.setDefaultFont(Font::ui14());
    // A model's reply is outside text: tags in it are shown, never interpreted.
    document.setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                                   QTextDocument::MarkdownNoHTML));
    // Paragraphs and lists stand apart; the items of one list do not.
    for (QTextBlock block = document.begin().next(); block.isValid(); block = block.next()) {
        // textList() is null outside a list, so without the first test two plain paragraphs would
        // compare equal and lose their gap. In a three-item list only the first item gets the
        // margin.
        if (block.textList() && block.textList() == block.previous().textList()) continue;
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setTopMargin(8);
        // blockFormat() returns a copy; the margin takes effect only once the cursor writes it
        // back.
        cursor.setBlockFormat(format);
    }
    return document.toHtml();
}

CopilotBubble::CopilotBubble(Kind kind, const QString& text, QWidget* parent)
    : QFrame(parent), kind_(kind), label_(new QLabel(this)) {
    setObjectName(kind == Kind::question ? QStringLiteral("copilot-question") : QStringLiteral("copilot-answer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Space::sides(Space::m, Space::s));
    layout->addWidget(label_);
    label_->setWordWrap(true);
    label_->setFont(Font::ui14());
    if (kind == Kind::question) {
        label_->setTextFormat(Qt::PlainText);
        label_->setText(text);
        label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    } else {
        label_->setTextFormat(Qt::RichText);
        label_->setText(answerHtml(text));
        // QLabel emits linkActivated only while it does not open links itself, and the handler
        // below needs that signal to route them through UrlOpener.
        label_->setOpenExternalLinks(false);
        label_->setTextInteractionFlags(Qt::TextBrowserInteraction);
        connect(label_, &QLabel::linkActivated, this, [](const QString& href) { UrlOpener::open(href); });
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    followTheme(this, [this] {
        const Palette& colors = currentPalette();
        QPalette p = label_->palette();
        p.setColor(QPalette::WindowText, colors.ink);
        p.setColor(QPalette::Text, colors.ink);
        p.setColor(QPalette::Link, colors.link);
        label_->setPalette(p);
        // Setting the label's palette does not repaint the bubble's own background, so that is
        // requested here.
        update();
    });
}

void CopilotBubble::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(shape, kind_ == Kind::question ? colors.accentSoft : colors.surfaceRaised);
}
