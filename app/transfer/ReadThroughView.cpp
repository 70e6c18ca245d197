/*
 * Builds a header with a chapter picker above a ReadText holding the whole document. A block
 * number links the two: each picker item stores the block its chapter starts at, and setChapter()
 * passes that number to the text. Choices by the user and the opening position both go through
 * setChapter(), which keeps the picker, its accessible description and the scroll position
 * together.
 */
#include "transfer/ReadThroughView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "transfer/ReadText.h"

ReadThroughView::ReadThroughView(quenbar::ReadThrough read, QWidget* parent) : QWidget(parent), read_(std::move(read)) {
    setObjectName("readThrough");
    setWindowTitle(QString::fromStdString(read_.windowTitle));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout();
    header->setContentsMargins(Space::even(Space::m));
    header->setSpacing(Space::m);
    auto* title = new QLabel(QString::fromStdString(read_.title), this);
    title->setFont(Type::sectionTitle());
    auto* words = new QLabel(QString::fromStdString(read_.wordsLabel), this);
    words->setFont(Type::body());
    auto* jump = new QLabel(QString::fromStdString(read_.jumpLabel), this);
    jump->setFont(Type::body());
    picker_ = new QComboBox(this);
    picker_->setObjectName("read-through-chapters");
    picker_->setMaximumWidth(350);
    // The visible text joins number and title, while the item's data holds the block that
    // setChapter() looks up.
    for (const auto& chapter : read_.chapters) {
        picker_->addItem(QString::fromStdString(chapter.numberLabel + " " + chapter.title),
                         static_cast<int>(chapter.block));
    }
    header->addWidget(title);
    header->addWidget(words);
    header->addStretch(1);
    header->addWidget(jump);
    header->addWidget(picker_);
    column->addLayout(header);
    text_ = new ReadText(read_.document, this);
    column->addWidget(text_, 1);

    // Only a user's choice fires activated, so the setCurrentIndex call in setChapter() does not
    // call back into it.
    connect(picker_, &QComboBox::activated, this, [this](int index) { setChapter(picker_->itemData(index).toInt()); });
    followTheme(this, [words, jump] {
        const QString muted = QStringLiteral("color: %1;").arg(currentPalette().muted.name());
        words->setStyleSheet(muted);
        jump->setStyleSheet(muted);
    });
    // A new window starts at the first block, at the top of the text.
    setChapter(0);
}

// Takes a block, not a chapter index. With chapters at blocks 0 and 40, passing 40 selects the
// second item; passing 41 finds nothing, so the index becomes -1 and the picker shows no choice,
// but the text still moves to block 41.
void ReadThroughView::setChapter(int block) {
    chapter_ = block;
    // No chapter starting at the block shows (and reads out) no title.
    picker_->setCurrentIndex(picker_->findData(block));
    QString name;
    for (const auto& chapter : read_.chapters)
        if (static_cast<int>(chapter.block) == block) name = QString::fromStdString(chapter.title);
    picker_->setAccessibleDescription(name);
    text_->showBlock(block);
}
