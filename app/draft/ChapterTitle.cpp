#include "draft/ChapterTitle.h"

#include <QFocusEvent>

#include "theme/Font.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "text/UiText.h"

ChapterTitle::ChapterTitle(const quenbar::ChapterSummary& chapter, Rename rename, QWidget* parent)
    : QLineEdit(parent), chapter_(chapter), rename_(std::move(rename)) {
    setObjectName(QStringLiteral("chapter-title"));
    setPlaceholderText(uiText("Chapter title"));
    setFrame(false);
    // A line edit keeps 2 px before its text; taking them back starts the title at the
    // body text's first character, which has no inset of its own.
    setTextMargins(-2, 0, 0, 0);
    setFont(Font::serif(32, QFont::DemiBold));
    setText(QString::fromStdString(chapter_.title));
    connect(this, &QLineEdit::textChanged, this, &ChapterTitle::draftChanged);
    // Return leaves the field, which shows the stored title again.
    connect(this, &QLineEdit::returnPressed, this, [this] { clearFocus(); });
    followTheme(this, [this] { restyle(); });
}

void ChapterTitle::setChapter(const quenbar::ChapterSummary& chapter) {
    const bool otherChapter = chapter.id != chapter_.id;
    const bool otherTitle = chapter.title != chapter_.title;
    chapter_ = chapter;
    if (otherChapter)
        setText(QString::fromStdString(chapter_.title));
    else if (otherTitle)
        showStoredTitle();
}

void ChapterTitle::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    focused_ = true;
}

void ChapterTitle::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A context menu over the field does not end the editing.
    if (event->reason() == Qt::PopupFocusReason) return;
    focused_ = false;
    showStoredTitle();
}

void ChapterTitle::draftChanged(const QString& draft) {
    if (!focused_) return;
    const std::string title = draft.trimmed().toStdString();
    if (title.empty() || title == chapter_.title) return;
    rename_(chapter_, title);
}

void ChapterTitle::showStoredTitle() {
    if (focused_) return;
    setText(QString::fromStdString(chapter_.title));
}

void ChapterTitle::restyle() {
    const Palette& colors = currentPalette();
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                      .arg(colors.ink.name(QColor::HexArgb)));
}
