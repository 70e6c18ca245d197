/*
 * Stacks the buttons that lead to the writing tools, with a rule and the writing-aid settings
 * beneath them. Some clicks open a sheet over the window, others hand a request to the model,
 * which is asked to show a screen or the AI settings. Nothing here is built from the chapter's
 * content, so reloading does nothing, and the selected chapter and book are read when a button is
 * pressed.
 */
#include "draft/ToolsSection.h"

#include <QFrame>
#include <QMenu>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "draft/WritingAidSettings.h"
#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "writing_ai/ChapterTitleSuggestions.h"
#include "writing_ai_service/Voices.h"
#include "writing_ai/WriterToolsSheet.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// One entry per menu item: the label passes through uiText when the menu is built, while the
// screen string goes unchanged to the model's showScreen.
const struct {
    const char* label;
    const char* screen;
} browse[] = {{QB_TEXT("Outline"), "outline:home"},
              {QB_TEXT("Characters"), "characters:home"},
              {QB_TEXT("Analysis"), "analysis:analysis"},
              {QB_TEXT("Publishing"), "publishing:home"}};

}  // namespace

ToolsSection::ToolsSection(LibraryModel& model, QWidget* parent) : DraftSection(model, parent) {
    auto* titles = new StyledButton(ButtonKind::secondary, uiText("Suggest chapter titles…"), this);
    titles->setObjectName(QStringLiteral("suggest-chapter-titles"));
    auto* settings = new StyledButton(ButtonKind::secondary, uiText("Writing AI Settings…"), this);
    settings->setObjectName(QStringLiteral("writing-ai-settings"));
    auto* tools = new StyledButton(ButtonKind::secondary, uiText("Your tools…"), this);
    tools->setObjectName(QStringLiteral("your-tools"));
    auto* menuButton = new StyledButton(ButtonKind::secondary, uiText("Browse AI tools"), this);
    menuButton->setObjectName(QStringLiteral("browse-ai-tools"));
    auto* menu = new QMenu(menuButton);
    for (const auto& item : browse) {
        // Each action captures its own copy of the string, as it runs long after this loop has
        // ended.
        const std::string screen = item.screen;
        menu->addAction(uiText(item.label), this, [this, screen] { model_.showScreen(screen); });
    }
    connect(menuButton, &QAbstractButton::clicked, this,
            [menuButton, menu] { menu->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height()))); });
    column_->addWidget(titles, 0, Qt::AlignLeft);
    column_->addWidget(settings, 0, Qt::AlignLeft);
    column_->addWidget(tools, 0, Qt::AlignLeft);
    column_->addWidget(menuButton, 0, Qt::AlignLeft);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    column_->addWidget(line);
    column_->addWidget(new WritingAidSettings(model_, this));
    connect(titles, &QAbstractButton::clicked, this, &ToolsSection::suggestChapterTitles);
    // The window's presenter opens the settings, so there is only ever one.
    connect(settings, &QAbstractButton::clicked, this, [this] { model_.setShowAISettings(true); });
    connect(tools, &QAbstractButton::clicked, this, &ToolsSection::openYourTools);
    followTheme(this, [settings, tools, line] {
        const Palette& palette = currentPalette();
        settings->setIcon(icons::icon(QStringLiteral("sparkles"), palette.ink, 14));
        tools->setIcon(icons::icon(QStringLiteral("hammer"), palette.ink, 14));
        QPalette p = line->palette();
        // A plain QFrame line is drawn in the WindowText colour, so that is the role to set.
        p.setColor(QPalette::WindowText, palette.border);
        line->setPalette(p);
    });
}

void ToolsSection::suggestChapterTitles() {
    // This check comes first, so the settings open even when no chapter is selected.
    if (!model_.writingAI().configuration().isReady()) {
        model_.setShowAISettings(true);
        return;
    }
    const auto chapter = model_.selectedChapter();
    // The order of the tests counts: the save is tried last, so nothing is written when a title
    // sheet is already open or no chapter is selected. titleSheet_ turns null once the closed
    // sheet is deleted, which lets the next click open a new one.
    if (titleSheet_ || !chapter || !model_.flushPendingSave()) return;
    titleSheet_ = new ChapterTitleSuggestions(*chapter, model_, window());
    titleSheet_->setAttribute(Qt::WA_DeleteOnClose);
    titleSheet_->setWindowModality(Qt::WindowModal);
    titleSheet_->open();
}

void ToolsSection::openYourTools() {
    const auto& library = model_.library();
    const auto& book = model_.selectedBookID();
    // An open library and a selected book are enough here; whether the writing AI is ready is not
    // checked, and its connection is handed to the sheet as it is.
    if (!library || !book) return;
    auto* sheet = new WriterToolsSheet(model_, library, *book, model_.writingAI(), window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // QDialog::open makes the sheet modal to its window, so the modality is not set separately.
    sheet->open();
}
