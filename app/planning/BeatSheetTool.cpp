/*
 * Shows the beat sheet as the library reports it: reload() fetches a fresh copy into sheet_, then
 * syncs the chapter rows, the template picker and the beat rows with it. Edits do not change
 * sheet_; they go to the library through host_ or confirm(). Each row is described by a key and a
 * second string, which changes when the row's content has to be made again by makeChapter() or
 * makeBeat().
 */
#include "planning/BeatSheetTool.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "planning/PlanField.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

// Returns a reference into the row, valid only as long as the row is. Goal leaves the switch for
// the last return, which also serves a value outside the enum.
const std::string& fieldValue(const quenbar::BeatChapterRow& row, quenbar::BeatField field) {
    switch (field) {
        case quenbar::BeatField::conflict: return row.conflict;
        case quenbar::BeatField::outcome: return row.outcome;
        case quenbar::BeatField::emotionShift: return row.emotionShift;
        case quenbar::BeatField::goal: break;
    }
    return row.goal;
}

}  // namespace

BeatSheetTool::BeatSheetTool(PlanningView& host) : TrackerToolPage(host, uiText("Beat Sheet"), "beatSheet") {
    column_->addLayout(rows_.column);
    auto* line = new QHBoxLayout;
    auto* caption = new QLabel(uiText("Structure template"), page());
    caption->setFont(Type::body());
    template_ = new QComboBox(page());
    template_->setAccessibleName(caption->text());
    // activated comes only from the user's choice, so filling the picker in reload() does not
    // store a template.
    connect(template_, &QComboBox::activated, this, [this](int index) {
        const uint32_t chosen = template_->itemData(index).toUInt();
        // When run() returns false, the reload puts the picker back on the template the library
        // has selected.
        if (!host_.run([&](Library& library) { library.storyTrackPickTemplate(host_.book().id, chosen); })) reload();
    });
    line->addWidget(caption);
    line->addWidget(template_);
    line->addStretch(1);
    column_->addLayout(line);
    beats_ = rowSet();
    column_->addLayout(beats_.column);
    clear_ = new StyledButton(ButtonKind::secondary, uiText("Clear template notes"), page());
    column_->addWidget(clear_, 0, Qt::AlignLeft);
    connect(clear_, &StyledButton::clicked, this, [this] {
        // Raised before confirm(), so a reload set off by the clearing already sees the new count:
        // beats marked "0" become "1" and their note fields are made again. When confirm() returns
        // false, the count goes back.
        ++clears_;
        if (!confirm(uiText("Clear notes for this template?"),
                     [this](Library& library) { library.storyTrackBeatsUpdate(host_.book().id); }))
            --clears_;
    });
    connect(&host_, &PlanningView::reload, this, &BeatSheetTool::reload);
    // Comes last, because reload() uses the picker and the beat rows made above.
    reload();
}

void BeatSheetTool::reload() {
    // Emptied first, so that with no library, or after an exception, the page is marked unreadable
    // instead of showing the old sheet.
    sheet_.reset();
    if (const auto library = host_.model().library()) {
        try {
            sheet_ = library->storyTrackBeatSheet(host_.book().id);
        } catch (const std::exception&) {
            // A record that cannot be read shows nothing.
        }
    }
    setReadable(sheet_.has_value());
    if (!sheet_) return;
    std::vector<std::pair<std::string, QString>> chapters;
    // The second string is the number of fields, "4" for four, so a change in that number renews a
    // chapter's content while an edited text alone does not.
    for (const auto& row : sheet_->chapters) chapters.emplace_back(row.chapterId, QString::number(sheet_->fields.size()));
    syncRows(
        rows_, chapters, [this](size_t i) { return joined({sheet_->chapters[i].title, sheet_->chapters[i].words}); },
        [this](size_t i) { return makeChapter(sheet_->chapters[i]); }, [](size_t, QWidget*) {});

    {
        const QSignalBlocker quiet(template_);
        template_->clear();
        uint32_t chosen = 0;
        bool found = false;
        for (const auto& choice : sheet_->templates) {
            template_->addItem(QString::fromStdString(choice.label), choice.index);
            // The first template marked as selected wins, should several be.
            if (choice.selected && !found) {
                chosen = choice.index;
                found = true;
            }
        }
        // chosen holds the template's own index, not its place in the list, so it is looked up by
        // item data. If no item carries it, findData() gives -1 and max() turns that into the
        // first item.
        template_->setCurrentIndex(std::max(0, template_->findData(chosen)));
    }

    // Beats are kept by title: templates that share a title share its note.
    std::vector<std::pair<std::string, QString>> beats;
    for (const auto& beat : sheet_->beats) beats.emplace_back(beat.title, QString::number(clears_));
    syncRows(
        beats_, beats, [this](size_t i) { return joined({sheet_->beats[i].number, sheet_->beats[i].title}); },
        [this](size_t i) { return makeBeat(sheet_->beats[i]); },
        [this](size_t i, QWidget* content) {
            // Content that is kept gets the current hint here, as another template may have a beat
            // with the same title but a different hint. The label is found by the object name set
            // in makeBeat(), so the two names must match.
            content->findChild<QLabel*>("hint")->setText(QString::fromStdString(sheet_->beats[i].hint));
        });
}

QWidget* BeatSheetTool::makeChapter(const quenbar::BeatChapterRow& row) {
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setSpacing(Space::s);
    // Copied because the save function outlives this call, while row points into sheet_, which the
    // next reload replaces.
    const std::string chapter = row.chapterId;
    for (const auto& info : sheet_->fields) {
        const quenbar::BeatField field = info.field;
        auto save = host_.textSave([this, chapter, field](Library& library, const std::string& text) {
            library.storyTrackSetChapterBeat(host_.book().id, chapter, text, field);
        });
        stack->addWidget(new PlanField(host_.model(), QString::fromStdString(info.label), fieldValue(row, field),
                                       PlanField::Style::labeled, std::move(save), {}, content));
    }
    return content;
}

QWidget* BeatSheetTool::makeBeat(const quenbar::BeatRow& beat) {
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setSpacing(Space::s);
    auto* hint = new QLabel(QString::fromStdString(beat.hint), content);
    hint->setObjectName("hint");
    hint->setWordWrap(true);
    hint->setFont(Type::body());
    followTheme(hint, [hint] { setTextColor(hint, currentPalette().muted); });
    stack->addWidget(hint);
    // The title is the key the note is stored under, and is copied for the same reason as the
    // chapter id.
    const std::string title = beat.title;
    auto save = host_.textSave([this, title](Library& library, const std::string& text) {
        library.storyTrackSetBeatNote(host_.book().id, title, text);
    });
    stack->addWidget(
        new PlanField(host_.model(), uiText("Note"), beat.note, PlanField::Style::labeled, std::move(save), {}, content));
    return content;
}
