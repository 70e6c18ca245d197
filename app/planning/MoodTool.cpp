/*
 * Shows the mood arc of a book as bars and, under it, one row per chapter for mood, intensity and
 * note. reload() reads the board, updates the bars and passes the chapters to syncRows(), with
 * makeRow() to build a row and showRow() to refresh it. A mood or intensity the host refuses is
 * put back by redraw() from the board last read. clears_ goes along with each chapter id, so a
 * reload after clearing hands over different values than before.
 */
#include "planning/MoodTool.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "controls/LabelledBar.h"
#include "library/LibraryModel.h"
#include "planning/PlanField.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/TypeScale.h"

namespace {

QString intensityLabel(int level) {
    // The number is written in the user's locale; level 7 gives "Intensity 7" in English.
    return uiText("Intensity %u").replace(QStringLiteral("%u"), QLocale().toString(level));
}

}  // namespace

MoodTool::MoodTool(PlanningView& host) : TrackerToolPage(host, uiText("Mood"), "moodTool") {
    arcColumn_ = new QVBoxLayout;
    arcColumn_->setSpacing(Space::s);
    column_->addLayout(arcColumn_);
    column_->addLayout(rows_.column);
    clear_ = new StyledButton(ButtonKind::secondary, uiText("Clear moods"), page());
    column_->addWidget(clear_, 0, Qt::AlignLeft);
    connect(clear_, &StyledButton::clicked, this, [this] {
        // The count goes up before the question so that a reload set off by the clearing already
        // sees the new number. When confirm() returns false it is taken back.
        ++clears_;
        if (!confirm(uiText("Clear all chapter moods?"),
                     [this](Library& library) { library.chapterBoardClearMood(host_.book().id); }))
            --clears_;
    });
    connect(&host_, &PlanningView::reload, this, &MoodTool::reload);
    reload();
}

void MoodTool::reload() {
    board_.reset();
    if (const auto library = host_.model().library()) {
        try {
            board_ = library->chapterBoardMoods(host_.book().id);
        } catch (const std::exception&) {
            // A record that cannot be read shows nothing.
        }
    }
    setReadable(board_.has_value());
    if (!board_) return;
    // Bars are added but not removed: with 12 bars and an arc of 10, the loop below hides the last
    // two and keeps them for later.
    while (bars_.size() < board_->arc.size()) {
        bars_.push_back(new LabelledBar(QString(), 0, page()));
        arcColumn_->addWidget(bars_.back());
    }
    for (size_t i = 0; i < bars_.size(); ++i) {
        bars_[i]->setVisible(i < board_->arc.size());
        if (i < board_->arc.size())
            bars_[i]->setValue(QString::fromStdString(board_->arc[i].tooltip), board_->arc[i].fraction);
    }
    std::vector<std::pair<std::string, QString>> ids;
    for (const auto& row : board_->rows) ids.emplace_back(row.chapterId, QString::number(clears_));
    syncRows(
        rows_, ids, [this](size_t i) { return joined({board_->rows[i].title, board_->rows[i].words}); },
        [this](size_t i) { return makeRow(board_->rows[i]); },
        [this](size_t i, QWidget* content) { showRow(content, board_->rows[i]); });
    // With no mood set there is nothing to clear, so the button goes away.
    clear_->setVisible(board_->hasMoods);
}

QWidget* MoodTool::makeRow(const quenbar::MoodRow& row) {
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setSpacing(Space::s);
    // The row belongs to board_, which reload() replaces, so the handlers keep a copy of the
    // chapter id.
    const std::string chapter = row.chapterId;

    auto* moodLine = new QHBoxLayout;
    auto* moodCaption = new QLabel(uiText("Mood"), content);
    moodCaption->setFont(Type::body());
    auto* picker = new QComboBox(content);
    picker->setObjectName("mood");
    picker->setAccessibleName(uiText("Mood"));
    // Tag 0 marks the entry without a mood; showRow() looks up the same 0 for a chapter that has
    // none.
    picker->addItem(uiText("Choose\u2026"), 0);
    for (const auto& info : board_->moods)
        picker->addItem(QString::fromStdString(info.emoji + " " + info.label), static_cast<int>(info.mood));
    // activated follows user choices alone, so showRow() can set the index without saving
    // anything.
    connect(picker, &QComboBox::activated, this, [this, chapter, content, picker](int index) {
        const int tag = picker->itemData(index).toInt();
        // "Choose…" removes nothing: one chapter's mood is not taken back here.
        if (tag == 0) return;
        if (!host_.run([&](Library& library) {
                library.chapterBoardSetMood(host_.book().id, chapter, static_cast<quenbar::Mood>(tag));
            }))
            redraw(chapter, content);
    });
    moodLine->addWidget(moodCaption);
    moodLine->addWidget(picker);
    moodLine->addStretch(1);
    stack->addLayout(moodLine);

    auto* intensityLine = new QHBoxLayout;
    auto* caption = new QLabel(content);
    caption->setObjectName("intensityLabel");
    caption->setFont(Type::body());
    auto* stepper = new QSpinBox(content);
    stepper->setObjectName("intensity");
    // Set before the connection below: a new spin box stands at 0, and this range lifts it to 1,
    // which would otherwise be saved as a change.
    stepper->setRange(1, 10);
    // valueChanged fires for changes made by code too, which is why showRow() blocks it. The range
    // of 1 to 10 keeps the value within uint8_t.
    connect(stepper, &QSpinBox::valueChanged, this, [this, chapter, content](int level) {
        if (!host_.run([&](Library& library) {
                library.chapterBoardSetMoodIntensity(host_.book().id, chapter, static_cast<uint8_t>(level));
            }))
            redraw(chapter, content);
    });
    intensityLine->addWidget(caption);
    intensityLine->addWidget(stepper);
    intensityLine->addStretch(1);
    stack->addLayout(intensityLine);

    auto save = host_.textSave([this, chapter](Library& library, const std::string& text) {
        library.chapterBoardSetMoodNote(host_.book().id, chapter, text);
    });
    auto* note = new PlanField(host_.model(), uiText("Note"), row.note, PlanField::Style::labeled, std::move(save), {},
                               content);
    note->setObjectName("note");
    stack->addWidget(note);
    // Runs after the picker, stepper, caption and note have been named, because showRow() finds
    // them by those names.
    showRow(content, row);
    return content;
}

void MoodTool::showRow(QWidget* content, const quenbar::MoodRow& row) {
    auto* picker = content->findChild<QComboBox*>("mood");
    // A mood missing from the picker gives -1 from findData(), which becomes the "Choose…" entry.
    picker->setCurrentIndex(std::max(0, picker->findData(row.mood ? static_cast<int>(*row.mood) : 0)));
    auto* stepper = content->findChild<QSpinBox*>("intensity");
    {
        // Without the blocker, showing a stored intensity would write it back to the library.
        const QSignalBlocker quiet(stepper);
        stepper->setValue(row.intensity);
    }
    content->findChild<QLabel*>("intensityLabel")->setText(intensityLabel(row.intensity));
    const bool hasMood = row.mood.has_value();
    // Intensity and note are locked until the chapter has a mood. The picker stays enabled, as it
    // is the way to set the first one.
    stepper->setEnabled(hasMood);
    content->findChild<QLabel*>("intensityLabel")->setEnabled(hasMood);
    content->findChild<PlanField*>("note")->setEnabled(hasMood);
}

void MoodTool::redraw(const std::string& chapterId, QWidget* content) {
    // A reload during the refused change may have left no board, and then there are no values to
    // go back to. An id that is not on the board changes nothing.
    if (!board_) return;
    for (const auto& row : board_->rows)
        if (row.chapterId == chapterId) showRow(content, row);
}
