#include "transfer/ReadText.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>

#include "AttributedDocument.h"
#include "TextRestyler.h"
#include "text/UiText.h"
#include "theme/Theme.h"

ReadText::ReadText(const quenbar::Document& document, QWidget* parent)
    // The system's choice resolved as the app resolves it, so a dark desktop reads dark.
    : QTextEdit(parent),
      theme_(EditorTheme::named(Theme::app() ? Theme::app()->editorThemeName() : QStringLiteral("light")).proseTheme()) {
    setObjectName("readText");
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAcceptDrops(false);
    setAccessibleName(uiText("Read-through manuscript"));
    setFrameShape(QFrame::NoFrame);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, theme_.background);
    colours.setColor(QPalette::Text, theme_.ink);
    setPalette(colours);
    quenbar::editor::AttributedDocument::load(*this->document(), document, theme_);
    QTextFrameFormat inset = this->document()->rootFrame()->frameFormat();
    inset.setLeftMargin(24);
    inset.setRightMargin(24);
    inset.setTopMargin(16);
    inset.setBottomMargin(16);
    this->document()->rootFrame()->setFrameFormat(inset);
    restyler_ = new quenbar::editor::TextRestyler(this->document(), &theme_);
    // Loading leaves the cursor at the end, where the view would follow it.
    setTextCursor(QTextCursor(this->document()));
}

ReadText::~ReadText() = default;

void ReadText::showBlock(int block) {
    if (index_ == block) return;
    // Each document block is one paragraph of the text; past the last, the end.
    QTextBlock paragraph = document()->begin();
    for (int i = 0; i < block && paragraph.isValid(); ++i) paragraph = paragraph.next();
    QTextCursor cursor(document());
    if (paragraph.isValid()) {
        cursor.setPosition(paragraph.position());
    } else {
        cursor.movePosition(QTextCursor::End);
    }
    setTextCursor(cursor);
    // Put the paragraph at the top, as a jump should, not just anywhere in sight.
    const QRect at = cursorRect(cursor);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + at.top());
    index_ = block;
}
