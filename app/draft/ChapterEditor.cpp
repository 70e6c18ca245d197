/*
 * Builds the chapter editor's page and feeds the text view from the model. Two stacks decide what
 * shows: `pages_` swaps the page for an empty state when no chapter is selected, and inside the
 * page `opening_` swaps the text for a failure notice when the selected chapter is not the open
 * one. Model and theme signals lead to `applyEditorInputs`, which gathers the inputs anew and
 * hands them to the editor in one call. Edits, selections and clicks on marks come back through
 * the callbacks set there. Proofreading results take a similar way through `showProofreading`,
 * which also fills the ruler and the marks menu.
 */
#include "draft/ChapterEditor.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "draft/ChapterContinuity.h"
#include "draft/ChapterProofreading.h"
#include "draft/CreditsNotice.h"
#include "draft/CreditsPause.h"
#include "draft/ChapterSuggestions.h"
#include "draft/ChapterTitle.h"
#include "progress/StuckStartersCard.h"
#include "settings/ManuscriptLanguagePrompt.h"
#include "draft/CopilotSheet.h"
#include "draft/DraftTools.h"
#include "draft/ProofRuler.h"
#include "draft/ProofreadingErrorRow.h"
#include "draft/ProofreadingMarksMenu.h"
#include "draft/SelectionToolbar.h"
#include "theme/EditorTheme.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "library/LibraryModel.h"
#include "ProseEditor.h"
#include "platform/UrlOpener.h"
#include "draft/StatusBar.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "text/UiText.h"

using quenbar::editor::ProseEditor;
using quenbar::editor::ProseEditorInputs;

namespace {

QString copy(quenbar::CopyKey key) { return QString::fromStdString(quenbar::bindings::copyText(key)); }


// The bar above the column: its own background with a line along the bottom.
class TopBar : public QWidget {
public:
    explicit TopBar(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("chapter-top-bar"));
        setFixedHeight(36);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(Space::s, 0, Space::s, 0);
        row->setSpacing(Space::s);
        followTheme(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Palette& colors = currentPalette();
        QPainter painter(this);
        painter.fillRect(rect(), colors.bg);
        painter.fillRect(QRect(0, height() - 1, width(), 1), colors.border);
    }
};

// Stands at the pane's edge for the text view's own bar, which stays hidden inside the
// column: both move together, and it shows only while the text can scroll.
class PaneScrollBar : public QScrollBar {
public:
    // `source` is the text view's bar and stays the authority: this bar copies its steps, range
    // and value, and passes back the value when the writer drags it.
    PaneScrollBar(QScrollBar* source, QWidget* parent) : QScrollBar(Qt::Vertical, parent), source_(source) {
        setObjectName(QStringLiteral("editor-scroll-bar"));
        connect(source_, &QScrollBar::rangeChanged, this, [this] {
            follow();
            // The view sets its page step right after the range.
            QMetaObject::invokeMethod(this, [this] { follow(); }, Qt::QueuedConnection);
        });
        // The two connections form a ring that ends by itself, because `setValue` emits
        // `valueChanged` only when the value really changes.
        connect(source_, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
        connect(this, &QScrollBar::valueChanged, source_, &QScrollBar::setValue);
        follow();
    }

    void follow() {
        setSingleStep(source_->singleStep());
        setPageStep(source_->pageStep());
        // The range has to come before the value, as `setValue` clamps to the range in force.
        setRange(source_->minimum(), source_->maximum());
        setValue(source_->value());
        // A text that fits has equal minimum and maximum, and the bar hides.
        setVisible(sourceShown_ && source_->maximum() > source_->minimum());
    }

    // While the text view is not shown (a chapter that did not open) there is nothing to scroll.
    void setSourceShown(bool shown) {
        sourceShown_ = shown;
        follow();
    }

private:
    QScrollBar* source_;
    bool sourceShown_ = true;
};

// Holds the editor column at most 720 wide, centred in all the space the bars leave,
// with the text's scroll bar along the pane's right edge over its whole height.
class CenteredColumn : public QWidget {
public:
    static constexpr int maximumWidth = 720;

    // Takes both the column and the new bar as children and places them by hand in `resizeEvent`,
    // without a layout.
    CenteredColumn(QWidget* column, QScrollBar* textBar, QWidget* parent)
        : QWidget(parent), column_(column), bar_(new PaneScrollBar(textBar, this)) {
        column_->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // A wide hint from the column is cut to 720, while the height passes through unchanged.
    QSize sizeHint() const override { return column_->sizeHint().boundedTo(QSize(maximumWidth, QWIDGETSIZE_MAX)); }
    QSize minimumSizeHint() const override { return column_->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The bar's place stays reserved, so the column never shifts when it appears.
        const int barWidth = bar_->sizeHint().width();
        const int room = std::max(0, width() - barWidth);
        const int w = std::min(room, maximumWidth);
        // Centres the column in the full width, but moves it left where it would run under the
        // bar. With a bar of 16, a width of 1000 gives room 984, w 720 and x = min(140, 264) =
        // 140. A width of 740 gives room 724, w 720 and x = min(10, 4) = 4. At 730 the column
        // shrinks to 714 and starts at 0.
        column_->setGeometry(std::min((width() - w) / 2, room - w), 0, w, height());
        bar_->setGeometry(width() - barWidth, 0, barWidth, height());
        bar_->raise();
    }
    // The margins beside the column scroll the text as well.
    void wheelEvent(QWheelEvent* event) override { QCoreApplication::sendEvent(bar_, event); }

private:
    QWidget* column_;
    PaneScrollBar* bar_;
};

}  // namespace

// The order matters. `pause_` comes first because `proofreading_` takes it, and both must exist
// before `makeChapterPage`, which reads the pause state and connects to it. The pages are built
// before the signals are connected, as the slots use their widgets without checking for them.
ChapterEditor::ChapterEditor(LibraryModel& model, Theme& theme, QWidget* parent)
    : QWidget(parent), model_(model), theme_(theme) {
    setObjectName(QStringLiteral("chapter-editor"));
    // Needed for the window colour that `restyle` puts in the palette to be painted.
    setAutoFillBackground(true);
    pause_ = new CreditsPause(model_, this);
    proofreading_ = new ChapterProofreading(model_, *pause_, this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    pages_ = new QStackedWidget(this);
    emptyState_ = makeEmptyState();
    chapterPage_ = makeChapterPage();
    pages_->addWidget(emptyState_);
    pages_->addWidget(chapterPage_);
    root->addWidget(pages_);

    connect(&model_, &LibraryModel::selectedChapterIDChanged, this, &ChapterEditor::showSelection);
    connect(&model_.chapterList(), &ChapterListModel::chaptersChanged, this, &ChapterEditor::showSelection);
    connect(&model_, &LibraryModel::openChapterIDChanged, this, &ChapterEditor::showOpening);
    connect(&model_, &LibraryModel::openTokenChanged, this, &ChapterEditor::showOpening);
    connect(&model_, &LibraryModel::wordCountChanged, this, &ChapterEditor::showEmptyChapterHint);
    connect(&model_, &LibraryModel::focusModeChanged, this, &ChapterEditor::showEmptyChapterHint);
    // The editor's other inputs; applying them again is cheap when nothing changed.
    connect(&model_, &LibraryModel::documentRevisionChanged, this, &ChapterEditor::applyEditorInputs);
    connect(&model_, &LibraryModel::smartTypographyChanged, this, &ChapterEditor::applyEditorInputs);
    connect(&model_, &LibraryModel::typewriterChanged, this, &ChapterEditor::applyEditorInputs);
    connect(&model_, &LibraryModel::inputSettingsChanged, this, &ChapterEditor::applyEditorInputs);
    connect(&model_, &LibraryModel::selectedBookIDChanged, this, &ChapterEditor::applyEditorInputs);
    connect(&model_, &LibraryModel::booksChanged, this, &ChapterEditor::applyEditorInputs);
    connect(&model_, &LibraryModel::searchRevealRevisionChanged, this, &ChapterEditor::applyEditorInputs);
    connect(&theme_, &Theme::changed, this, &ChapterEditor::applyEditorInputs);

    // The issues reach the ruler, the menu and the text through one slot. A change of the proof
    // settings uses it as well, since those settings can hide the ruler.
    connect(proofreading_, &ChapterProofreading::issuesChanged, this, &ChapterEditor::showProofreading);
    connect(&model_, &LibraryModel::proofSettingsChanged, this, &ChapterEditor::showProofreading);
    connect(proofreading_, &ChapterProofreading::busyChanged, this, &ChapterEditor::showProofreadingActivity);
    connect(proofreading_, &ChapterProofreading::errorChanged, this, &ChapterEditor::showProofreadingActivity);

    // The signals report only later changes, so the state the model already has is shown here
    // once.
    showSelection();
    showEmptyChapterHint();
    followTheme(this, [this] { restyle(); });
    // Starts last, when the slots for its issues, activity and errors are connected.
    proofreading_->start();
}

QWidget* ChapterEditor::makeEmptyState() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("chapter-empty-state"));
    auto* column = new QVBoxLayout(page);
    column->setSpacing(Space::m);
    column->addStretch(1);
    auto* title = new QLabel(uiText("This book has no chapters"), page);
    title->setObjectName(QStringLiteral("empty-title"));
    title->setFont(Font::serif(20, QFont::DemiBold));
    // `restyle` colours the labels in this list, so a label added to the page needs to be in it or
    // in `mutedLabels_` to follow the theme.
    inkLabels_.append(title);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* add = new StyledButton(ButtonKind::primary, uiText("New chapter"), page);
    add->setObjectName(QStringLiteral("new-chapter"));
    // The icon is drawn in the label's colour and has to be made again when the theme changes.
    // Tying this to the button rather than the editor keeps the callback with the widget it uses.
    followTheme(add, [add] { add->setIcon(icons::icon(QStringLiteral("plus"), add->currentLook().label, 14)); });
    connect(add, &StyledButton::clicked, this, [this] { model_.addChapter(); });
    column->addWidget(add, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

// Lays the page out from top to bottom: the top bar, the centred column with title, hint and text,
// then the cards, notices and status bar. It also fills the members that the `show...` methods
// rely on, so it must run before any of them.
QWidget* ChapterEditor::makeChapterPage() {
    auto* page = new QWidget(this);
    auto* rows = new QVBoxLayout(page);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* topBar = new TopBar(page);
    // The toolbar scrolls sideways when the column is narrower than its buttons.
    auto* tools = new QScrollArea(topBar);
    tools->setFrameShape(QFrame::NoFrame);
    tools->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tools->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tools->setWidgetResizable(true);
    // Lets the background painted by `TopBar` show through the scroll area and its viewport.
    tools->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    tools->setObjectName(QStringLiteral("quenbar-tour-editor-toolbar"));
    tools->setWidget(new DraftTools(model_, tools));
    tools_ = tools;
    topBar->layout()->addWidget(tools);
    auto* copilot = new StyledButton(ButtonKind::quiet, uiText("Copilot"), topBar);
    copilot->setObjectName(QStringLiteral("focus-copilot"));
    // The button belongs to focus mode only. It is set once here for the mode at the start, and
    // the connection below follows later changes.
    copilot->setVisible(model_.focusMode());
    connect(&model_, &LibraryModel::focusModeChanged, copilot, [this, copilot] { copilot->setVisible(model_.focusMode()); });
    connect(copilot, &StyledButton::clicked, this, [this] { CopilotSheet::open(model_, QString(), window()); });
    followTheme(copilot, [copilot] { copilot->setIcon(icons::icon(QStringLiteral("sparkles"), copilot->currentLook().label, 14)); });
    topBar->layout()->addWidget(copilot);
    continuity_ = new ChapterContinuity(model_, topBar);
    // The marks are part of the editor's inputs, so new findings go in with a full
    // `applyEditorInputs`.
    connect(continuity_, &ChapterContinuity::marksChanged, this, &ChapterEditor::applyEditorInputs);
    topBar->layout()->addWidget(continuity_);
    marksMenu_ = new ProofreadingMarksMenu(topBar);
    // The menu and the ruler hand the chosen issue to the same `revealIssue`, so both lead to the
    // text in the same way.
    marksMenu_->reveal = [this](const quenbar::ProofreadIssue& issue) { proofreading_->revealIssue(issue); };
    topBar->layout()->addWidget(marksMenu_);
    rows->addWidget(topBar);

    auto* column = new QWidget(page);
    column->setObjectName(QStringLiteral("editor-column"));
    auto* columnRows = new QVBoxLayout(column);
    columnRows->setContentsMargins(28, 16, 28, 12);
    columnRows->setSpacing(Space::m);

    // The row starts without a title, because `showSelection` creates that when the first chapter
    // is known.
    titleRow_ = new QWidget(column);
    auto* titleLayout = new QHBoxLayout(titleRow_);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    columnRows->addWidget(titleRow_);

    hint_ = makeEmptyChapterHint(column);
    columnRows->addWidget(hint_);
    columnRows->addWidget(new ManuscriptLanguagePrompt(model_, column));

    // Holds the text view and the failure notice in the same place; `showOpening` picks one. Other
    // methods ask for its current widget to learn whether the text is showing.
    opening_ = new QStackedWidget(column);
    editor_ = new ProseEditor(opening_);
    editor_->setObjectName(QStringLiteral("quenbar-tour-editor-surface"));
    // The proofreading and continuity marks are drawn in the text itself.
    editor_->textView()->setObjectName(QStringLiteral("quenbar-tour-review-marks"));
    editor_->textView()->linkOpener = [](const QUrl& url) { UrlOpener::open(url.toString(QUrl::FullyEncoded)); };
    ruler_ = new ProofRuler(editor_);
    ruler_->reveal = [this](const quenbar::ProofreadIssue& issue) { proofreading_->revealIssue(issue); };
    // Stays hidden until `showProofreading` has issues to put in it.
    ruler_->hide();
    failed_ = makeFailedState(opening_);
    opening_->addWidget(editor_);
    opening_->addWidget(failed_);
    columnRows->addWidget(opening_, 1);

    // Two bars serve the same text view. This one is a child of the viewport, so that it can be
    // moved next to the selection; `rowBar_` sits in the title row for a selection that leaves no
    // place for the floating one. `placeSelectionBar` shows at most one of them.
    floatingBar_ = new SelectionToolbar(model_, editor_->textView(), editor_->textView()->viewport());
    floatingBar_->hide();
    rowBar_ = new SelectionToolbar(model_, editor_->textView(), titleRow_);
    rowBar_->hide();
    titleLayout->addWidget(rowBar_, 0, Qt::AlignVCenter);
    storyBible_ = new StyledButton(ButtonKind::quiet, uiText("Story bible"), titleRow_);
    storyBible_->hide();
    connect(storyBible_, &StyledButton::clicked, this,
            [this] { SelectionToolbar::openLookUp(model_, editor_->textView(), storyBible_); });
    titleLayout->addWidget(storyBible_, 0, Qt::AlignVCenter);
    // Both decide whether the "Story bible" button is needed, and neither has to come with a new
    // selection, so the placing is run for them directly.
    for (auto changed : {&LibraryModel::focusModeChanged, &LibraryModel::stageChanged})
        connect(&model_, changed, this, &ChapterEditor::placeSelectionBar);
    followTheme(storyBible_, [this] {
        storyBible_->setIcon(icons::icon(QStringLiteral("book"), storyBible_->currentLook().label, 14));
    });

    // Only hides the view's own bar. The bar object keeps its range and value, which
    // `PaneScrollBar` follows.
    editor_->textView()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The stretch gives the column the height that the bars and cards leave.
    rows->addWidget(new CenteredColumn(column, editor_->textView()->verticalScrollBar(), page), 1);
    rows->addWidget(new StuckStartersCard(model_, page));
    creditsNotice_ = new CreditsNotice(model_, page);
    creditsNotice_->setVisible(pause_->aiPaused());
    rows->addWidget(creditsNotice_);
    // Created before the status bar because the rows are added from top to bottom. It gets the
    // status bar through `setStatusBar` once that exists.
    auto* suggestions = new ChapterSuggestions(model_, *pause_, *editor_->textView(), page);
    rows->addWidget(suggestions);

    errorRow_ = new ProofreadingErrorRow(page);
    errorRow_->hide();
    // A pause affects two rows: the notice appears, and the proofreading error gives way to it.
    // The second call also brings an error back when the pause ends.
    connect(pause_, &CreditsPause::changed, this, [this] {
        creditsNotice_->setVisible(pause_->aiPaused());
        showProofreadingActivity();
    });
    connect(errorRow_, &ProofreadingErrorRow::retry, this, [this] { proofreading_->retryAI(); });
    rows->addWidget(errorRow_);

    statusBar_ = new StatusBar(model_, page);
    rows->addWidget(statusBar_);
    suggestions->setStatusBar(statusBar_);
    return page;
}

QWidget* ChapterEditor::makeEmptyChapterHint(QWidget* parent) {
    auto* hint = new QWidget(parent);
    hint->setObjectName(QStringLiteral("empty-chapter-hint"));
    auto* column = new QVBoxLayout(hint);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::xs);
    auto* title = new QLabel(copy(quenbar::CopyKey::emptyChapterTitle), hint);
    // The words may be wider than a narrow column, so both labels of the hint wrap.
    title->setFont(Type::bodyStrong());
    title->setWordWrap(true);
    inkLabels_.append(title);
    column->addWidget(title);
    auto* body = new QLabel(copy(quenbar::CopyKey::emptyChapterBody), hint);
    body->setFont(Type::footnote());
    body->setWordWrap(true);
    inkLabels_.append(body);
    column->addWidget(body);
    return hint;
}

QWidget* ChapterEditor::makeFailedState(QWidget* parent) {
    auto* failed = new QWidget(parent);
    failed->setObjectName(QStringLiteral("chapter-failed"));
    auto* column = new QVBoxLayout(failed);
    // No margin but a small one on the left; the stretch at the end keeps the two lines at the
    // top, where the text would begin.
    column->setContentsMargins(5, 0, 0, 0);
    column->setSpacing(6);
    auto* title = new QLabel(uiText("This chapter couldn't be opened."), failed);
    title->setFont(Font::serif(18, QFont::Normal));
    inkLabels_.append(title);
    column->addWidget(title);
    auto* again = new QLabel(uiText("Click it in the list to try again."), failed);
    again->setFont(Type::body());
    mutedLabels_.append(again);
    column->addWidget(again);
    column->addStretch(1);
    return failed;
}

// Runs for a new selection and for a changed chapter list, so a rename reaches the title too.
// Without a chapter the title keeps its last content, which is out of sight on the hidden page.
void ChapterEditor::showSelection() {
    const std::optional<quenbar::ChapterSummary> chapter = model_.selectedChapter();
    pages_->setCurrentWidget(chapter ? chapterPage_ : emptyState_);
    if (chapter) {
        // `ChapterTitle` needs a chapter to be built, so it is made with the first one and
        // afterwards only given the next.
        if (!title_) {
            // Renames the chapter the title hands back instead of asking the model for the
            // selection, which may have moved on by then.
            title_ = new ChapterTitle(*chapter, [this](const quenbar::ChapterSummary& renamed, const std::string& text) {
                model_.renameChapter(renamed, text);
            }, titleRow_);
            // The title leads the row; the selection bar or the "Story bible" button ends it.
            static_cast<QHBoxLayout*>(titleRow_->layout())->insertWidget(0, title_, 1);
        } else {
            title_->setChapter(*chapter);
        }
    }
    // Also needed without a chapter, as it turns off the toolbar and the scroll bar.
    showOpening();
}

void ChapterEditor::showOpening() {
    const std::optional<quenbar::ChapterSummary> chapter = model_.selectedChapter();
    // A selected chapter counts as open only when the model has a token and its open chapter is
    // this very one. With chapter A open and B selected, the text of A is not shown under B's
    // title.
    const bool open = chapter && model_.openToken() && model_.openChapterID() == chapter->id;
    // The switch has to come first, because `showEmptyChapterHint` and `applyEditorInputs` below
    // both read the current widget.
    opening_->setCurrentWidget(open ? static_cast<QWidget*>(editor_) : failed_);
    // A chapter that did not open has no text to format or paste into.
    tools_->setEnabled(open);
    // `PaneScrollBar` has no `Q_OBJECT` of its own, so it is looked up by object name as a plain
    // `QScrollBar` and then cast. No other scroll bar in the editor may carry this name.
    if (auto* bar = findChild<QScrollBar*>(QStringLiteral("editor-scroll-bar")))
        static_cast<PaneScrollBar*>(bar)->setSourceShown(open);
    showEmptyChapterHint();
    if (open) applyEditorInputs();
}

void ChapterEditor::showEmptyChapterHint() {
    // A failed chapter can have a word count of 0 as well, so the last condition keeps the hint
    // away from the failure notice.
    hint_->setVisible(!model_.focusMode() && model_.wordCount() == 0 && opening_->currentWidget() == editor_);
}

// Collects the complete set of inputs on every call instead of passing on the single change. This
// is why so many different signals can share the slot, and why a new input needs only a field here
// and a signal in the constructor.
void ChapterEditor::applyEditorInputs() {
    // Without an opening there is nothing to show: a later token loads the text afresh.
    if (!model_.openToken() || opening_->currentWidget() != editor_) return;
    ProseEditorInputs inputs;
    // The id is the opening's token and not the chapter's id, so opening the same chapter again
    // under a new token counts as a new text.
    inputs.id = QString::fromStdString(*model_.openToken());
    inputs.document = model_.document();
    inputs.theme = EditorTheme::named(theme_.editorThemeName()).proseTheme();
    inputs.editorSettings = model_.inputSettings();
    inputs.smartTypography = model_.smartTypography();
    inputs.typewriter = model_.typewriter();
    const std::optional<quenbar::ProjectSummary> book = model_.selectedBook();
    // "und" is the standard language tag for an undetermined language and stands in when no book
    // is selected.
    inputs.manuscriptLanguage = book ? QString::fromStdString(book->manuscriptLanguage) : QStringLiteral("und");
    inputs.reveal = model_.searchReveal();
    inputs.revealRevision = static_cast<int>(model_.searchRevealRevision());
    // The revision of the document goes in with the marks, as their sources refer to places in
    // that document.
    inputs.guardianRevision = static_cast<int>(model_.documentRevision());
    inputs.guardianAnnotations = continuity_->findingMarks();
    // The click brings back the key set in `findingMarks`, which opens the popover on that
    // finding.
    inputs.onGuardianClick = [this](const QString& key) { continuity_->setGuardianKey(key); };
    inputs.proofIssues = proofreading_->combinedIssues();
    inputs.proofRevision = proofreading_->proofRevision();
    inputs.placeholder = uiText("Set the scene, introduce a character, or start in the middle of the action…");
    inputs.onEdit = [this](const quenbar::editor::ProseEdit& edit) { model_.noteTyping(edit); };
    // The selection is kept in `selection_` so that the bars can be placed again later, when the
    // mode or the stage changes without a new selection. An empty value means nothing is selected
    // and hides both bars.
    inputs.onSelectionAnchor = [this](std::optional<quenbar::editor::ProseSelection> selection) {
        selection_ = selection;
        placeSelectionBar();
    };
    editor_->apply(inputs);
    // The rail's contents can change with the same signals that lead here, so the button and bars
    // are checked even if the selection stayed the same.
    placeSelectionBar();
}

// Decides between three things that share the space around the text: the floating bar, the bar in
// the title row and the "Story bible" button. A selection shows exactly one of the bars and hides
// the button.
void ChapterEditor::placeSelectionBar() {
    if (!floatingBar_) return;
    // An empty result means there is no place for the floating bar at this selection, and the
    // title row's bar takes over. A result of 0 is still a place, since the optional is tested and
    // not its number.
    const auto top = SelectionToolbar::toolbarTop(selection_);
    floatingBar_->setVisible(selection_ && top);
    rowBar_->setVisible(selection_ && !top);
    if (selection_ && top) {
        // `barLeft` works with the bar's width, so the size has to be settled before it is read.
        floatingBar_->adjustSize();
        const qreal left = SelectionToolbar::barLeft(selection_->bounds.center().x(), floatingBar_->width(),
                                                     floatingBar_->parentWidget()->width());
        // The bar is a child of the viewport, so the position is in the viewport's coordinates.
        floatingBar_->move(QPointF(left, *top).toPoint());
        floatingBar_->raise();
    }
    const auto rail = model_.currentLayout().rail;
    const bool railHasBible = std::find(rail.begin(), rail.end(), quenbar::RailPanel::bible) != rail.end();
    // The button makes up for a missing bible panel: it shows in focus mode, or when the current
    // layout's rail has none. With the panel in the rail and focus mode off it stays hidden.
    storyBible_->setVisible(!selection_ && (model_.focusMode() || !railHasBible));
}

// Brings one list of issues to three places: the menu, the ruler and, through `applyEditorInputs`,
// the marks in the text. That last step collects the issues again for itself.
void ChapterEditor::showProofreading() {
    const std::vector<quenbar::ProofreadIssue> issues = proofreading_->combinedIssues();
    marksMenu_->setIssues(issues);
    // The marks in the text stay whatever the overview setting; only the ruler hides.
    const auto& settings = model_.proofSettings();
    // Without loaded settings the ruler stays hidden, as it does with markers turned off or no
    // issues.
    const bool ruler = settings && !settings->hideMarkers && !issues.empty();
    // The number of blocks goes along with the issues. While hidden the ruler keeps its old
    // issues, so it must be filled before it is shown.
    if (ruler) ruler_->setIssues(issues, static_cast<int>(model_.document().blocks.size()));
    ruler_->setVisible(ruler);
    applyEditorInputs();
}

void ChapterEditor::showProofreadingActivity() {
    const auto& error = proofreading_->proofError();
    // The message is set even during a pause, when the row stays hidden, so it is right as soon as
    // the pause ends.
    if (error) errorRow_->setMessage(*error);
    // While the AI is paused the credits notice is on show, and the error row would only stand
    // beside it.
    errorRow_->setVisible(error.has_value() && !pause_->aiPaused());
    // The suggestion's own activity, when it shows, is left in place.
    const QString checking = uiText("Checking this passage…");
    // The status bar has one activity line, shared with the suggestions, and its owner is known by
    // its text alone. Setting and comparing must therefore use the same `checking` string; with
    // two different ones the line would stay after the check had ended.
    if (proofreading_->proofBusy())
        statusBar_->setSuggesting(checking);
    else if (statusBar_->suggesting() == checking)
        statusBar_->setSuggesting(std::nullopt);
}

void ChapterEditor::restyle() {
    const Palette& colors = currentPalette();
    // Starts from the present palette, so only the window colour changes and the other roles stay.
    QPalette page = palette();
    page.setColor(QPalette::Window, colors.bgCanvas);
    setPalette(page);
    // The lists were filled while the pages were built, so this reaches the labels of the empty
    // state and the failure notice even while they are hidden.
    for (QLabel* label : inkLabels_) setTextColor(label, colors.ink);
    for (QLabel* label : mutedLabels_) setTextColor(label, colors.muted);
}
