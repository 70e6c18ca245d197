#include "CommentSheet.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

namespace quenbar::editor {

namespace {

QString translated(const char* english) { return QString::fromStdString(bindings::localizedCatalog(english)); }

}  // namespace

CommentSheet::CommentSheet(const QString& selectedText, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("comment-sheet"));
    setWindowTitle(translated("Comment on selection"));
    // A sheet of its window: it blocks that window only.
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(8);

    auto* message = new QLabel(translated("Comment on selection"), this);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    column->addWidget(message);

    // A long selection is cut short: the sheet only reminds the writer what it is about.
    constexpr int shownCharacters = 280;
    const QString shown =
        selectedText.size() > shownCharacters ? selectedText.left(shownCharacters).trimmed() + u'…' : selectedText;
    auto* quoted = new QLabel(shown, this);
    quoted->setObjectName(QStringLiteral("comment-selection"));
    quoted->setWordWrap(true);
    quoted->setTextFormat(Qt::PlainText);
    quoted->setMaximumWidth(280);
    quoted->setVisible(!selectedText.isEmpty());
    column->addWidget(quoted);

    note_ = new QLineEdit(this);
    note_->setPlaceholderText(translated("Add a note…"));
    note_->setAccessibleName(translated("Comment"));
    note_->setFixedSize(280, 26);
    column->addWidget(note_);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(translated("Cancel"), this);
    cancel->setAutoDefault(false);
    add_ = new QPushButton(translated("Add"), this);
    add_->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(add_);
    column->addSpacing(4);
    column->addLayout(buttons);
    connect(add_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    note_->setFocus(Qt::OtherFocusReason);
}

QString CommentSheet::note() const { return note_->text(); }

}  // namespace quenbar::editor
