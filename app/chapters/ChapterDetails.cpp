/*
 * Builds and runs the notes panel for one chapter, holding a copy of its row and a reference to
 * the shared list model. Typing in either text field goes straight to the model under the row's
 * id, and the model's detailsChanged signal brings stored texts back through showDetails. The word
 * target follows a separate path: beginTarget swaps the button for an entry field, then
 * commitTarget or cancelTarget swaps them back. The editingTarget_ flag ties these together and
 * keeps one entry from being stored twice.
 */
#include "chapters/ChapterDetails.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "library/ChapterListModel.h"
#include "chapters/ChapterStyle.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "chapters/NotesField.h"
#include "controls/ProgressBar.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {
QString qs(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

ChapterDetailsView::ChapterDetailsView(ChapterListModel& model, const quenbar::ChapterRow& row, QWidget* parent)
    : QWidget(parent), model_(model), row_(row) {
    const auto& texts = ChapterListTexts::shared();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::s, Space::hairline, Space::s, Space::s);
    column->setSpacing(Space::s);

    notes_ = new NotesField(texts.notesPlaceholder, this);
    column->addWidget(notes_);

    auto* summaryColumn = new QVBoxLayout;
    summaryColumn->setSpacing(Space::xs);
    summaryHeading_ = new QLabel(texts.summary.toUpper(), this);
    summaryHeading_->setFont(trackedFont(10, QFont::DemiBold, 0.4));
    summary_ = new NotesField(texts.summaryPlaceholder, this);
    summaryColumn->addWidget(summaryHeading_);
    summaryColumn->addWidget(summary_);
    column->addLayout(summaryColumn);

    auto* targetColumn = new QVBoxLayout;
    targetColumn->setSpacing(6);
    auto* targetLine = new QHBoxLayout;
    targetLine->setSpacing(6);
    scope_ = new QLabel(this);
    targetButton_ = new QPushButton(this);
    targetButton_->setFlat(true);
    targetButton_->setCursor(Qt::PointingHandCursor);
    targetButton_->setFont(Type::caption());
    targetField_ = new QLineEdit(this);
    targetField_->setPlaceholderText(texts.targetPlaceholder);
    targetField_->setFont(Type::caption());
    targetField_->setFixedWidth(110);
    // The button and the field share one place in the line; editingTarget_ decides which is
    // visible.
    targetField_->hide();
    // The filter supplies what returnPressed cannot: Escape to cancel and loss of focus to commit.
    targetField_->installEventFilter(this);
    targetLine->addWidget(scope_);
    targetLine->addWidget(targetButton_);
    targetLine->addWidget(targetField_);
    targetLine->addStretch(1);
    targetColumn->addLayout(targetLine);

    // Bar and label sit in one container so that showRow can hide both with a single call when
    // there is no target.
    progress_ = new QWidget(this);
    auto* progressColumn = new QVBoxLayout(progress_);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(3);
    bar_ = new ProgressBar(0, &Palette::accent, &Palette::border, 6, progress_);
    progressLabel_ = new QLabel(progress_);
    progressLabel_->setFont(Font::system(10));
    progressColumn->addWidget(bar_);
    progressColumn->addWidget(progressLabel_);
    targetColumn->addWidget(progress_);
    column->addLayout(targetColumn);

    // The id is read from row_ when the edit arrives, not when connecting, so a row replaced by
    // setRow needs no new connection.
    connect(notes_, &NotesField::edited, this,
            [this](const QString& text) { model_.edit(ChapterListModel::Field::notes, row_.chapter.id, text.toStdString()); });
    connect(summary_, &NotesField::edited, this,
            [this](const QString& text) { model_.edit(ChapterListModel::Field::summary, row_.chapter.id, text.toStdString()); });
    connect(targetButton_, &QPushButton::clicked, this, &ChapterDetailsView::beginTarget);
    connect(targetField_, &QLineEdit::returnPressed, this, &ChapterDetailsView::commitTarget);
    connect(&model_, &ChapterListModel::detailsChanged, this, &ChapterDetailsView::showDetails);
    followTheme(this, [this] { restyle(); });
    // No signal has reached the new view yet, so both halves are filled once by hand.
    showDetails();
    showRow();
}

ChapterDetailsView::~ChapterDetailsView() {
    // A field that disappears while typing keeps its entry; write it once the views have settled.
    if (!editingTarget_) return;
    // The id and the draft are copied into the timer because this view and its field are gone when
    // it fires. The model is the timer's context, so the call is dropped if the model dies first.
    QPointer<ChapterListModel> model(&model_);
    QTimer::singleShot(0, &model_, [model, id = row_.chapter.id, draft = targetField_->text().toStdString()] {
        if (model) model->setTarget(id, draft);
    });
}

// An equal row returns early and avoids restyling. A changed row leaves an open target entry
// alone, since showRow updates the hidden button's label and not the field's text.
void ChapterDetailsView::setRow(const quenbar::ChapterRow& row) {
    if (row == row_) return;
    row_ = row;
    showRow();
}

void ChapterDetailsView::showDetails() {
    const auto& details = model_.details();
    // Details that are absent clear both fields, so texts of an earlier chapter do not linger. The
    // summary is optional by itself and also falls back to empty.
    notes_->setText(details ? qs(details->notes) : QString());
    summary_->setText(details && details->summary ? qs(*details->summary) : QString());
}

void ChapterDetailsView::showRow() {
    targetButton_->setText(qs(row_.targetLabel));
    progress_->setVisible(row_.target.has_value());
    if (row_.target) {
        progressLabel_->setText(qs(row_.target->label));
        bar_->setFraction(row_.target->fraction);
        bar_->setFill(row_.target->reached ? &Palette::successSolid : &Palette::accent);
    }
    restyle();
}

void ChapterDetailsView::restyle() {
    const Palette& colors = currentPalette();
    setTextColor(summaryHeading_, colors.muted);
    setTextColor(targetButton_, colors.muted);
    setTextColor(progressLabel_, colors.muted);
    // The icon's colour is baked into its pixels, so it must be drawn again for each palette, at
    // the screen's pixel ratio to stay sharp.
    scope_->setPixmap(icons::pixmap(QStringLiteral("scope"), colors.muted, 10, devicePixelRatioF()));
    targetButton_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; color: %1; }")
                                     .arg(colors.muted.name(QColor::HexArgb)));
    targetField_->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 5px; padding: 3px 6px; }")
            .arg(colors.surface.name(QColor::HexArgb), colors.ink.name(QColor::HexArgb),
                 withAlpha(colors.accent, 0.6).name(QColor::HexArgb)));
}

void ChapterDetailsView::beginTarget() {
    const auto& target = row_.chapter.targetWordCount;
    // The field starts from the bare number and not the button's formatted label: a target of 1500
    // gives "1500", and no target gives an empty field with its placeholder.
    targetField_->setText(target ? QString::number(*target) : QString());
    editingTarget_ = true;
    targetButton_->hide();
    targetField_->show();
    QTimer::singleShot(0, targetField_, [field = targetField_] { field->setFocus(Qt::OtherFocusReason); });
}

void ChapterDetailsView::commitTarget() {
    if (!editingTarget_) return;
    // The flag drops before the field is hidden, because hiding a focused field sends FocusOut,
    // which calls commitTarget again through the filter. That second call then stops at the guard.
    editingTarget_ = false;
    targetField_->hide();
    targetButton_->show();
    // The model's reload may rebuild this view: take copies first.
    const std::string id = row_.chapter.id;
    const std::string draft = targetField_->text().toStdString();
    model_.setTarget(id, draft);
}

// Nothing reaches the model here. The abandoned text may stay in the hidden field, but beginTarget
// overwrites it from row_ next time.
void ChapterDetailsView::cancelTarget() {
    if (!editingTarget_) return;
    editingTarget_ = false;
    targetField_->hide();
    targetButton_->show();
}

bool ChapterDetailsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == targetField_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancelTarget();
            return true;
        }
        // Switching to another window also sends FocusOut and so commits the entry. The event
        // still goes on to the field, which needs it to finish its own focus handling.
        if (event->type() == QEvent::FocusOut) commitTarget();
    }
    return QWidget::eventFilter(watched, event);
}
