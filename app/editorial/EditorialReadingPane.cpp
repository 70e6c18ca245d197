/*
 * Shows one chapter with its highlights, optional findings panel, search and selection actions.
 * The desk owns the current chapter and selection: the widgets here only send requests to it, and
 * its chapterChanged and selectionChanged signals bring the result back through loadChapter and
 * showSelection. Settings are read once, on construction, and a failed read falls back to
 * defaults. The actions turn the desk's selection into a passage or quote using content_, so
 * content_ must belong to the chapter on display.
 */
#include "editorial/EditorialReadingPane.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include <quenbar/bindings.h>

#include "controls/LeadingEdge.h"
#include "editorial/EditorialDesk.h"
#include "editorial/ManualFindingForm.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/TypeScale.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Used as the text's minimum width and again in arrange to decide whether the panel fits beside
// it.
constexpr int textMinimumWidth = 330;

}  // namespace

EditorialReadingPane::EditorialReadingPane(EditorialDesk& desk, LibraryModel& model, quenbar::ReviewHeader header,
                                           State& state, QString& query,
                                           EditorialChapterFindings::OpenFinding openFinding, QWidget* parent)
    : QWidget(parent), desk_(desk), model_(model), header_(std::move(header)) {
    auto library = model_.library();
    try {
        // On failure settings_ stays empty. The pane then shows the chapter picker, limits the
        // text width, uses the normal text size and has no findings panel.
        settings_ = library->editorialCatalogSettings().settings;
    } catch (const std::exception&) {
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::m);

    auto* shortcuts = new QHBoxLayout;
    auto* runTools = new QPushButton(uiText("Run tools"), this);
    runTools->setObjectName(QStringLiteral("readingRunTools"));
    // No pin id is given here, unlike the pinned buttons below, which each pass their own.
    connect(runTools, &QPushButton::clicked, this, [this] { desk_.runChapterTools(std::nullopt); });
    shortcuts->addWidget(runTools, 0, Qt::AlignVCenter);
    std::vector<quenbar::PinButton> pins;
    try {
        // A failed read only leaves the pinned buttons out.
        pins = library->editorialCatalogPinButtons(quenbar::PinSurface::chapter);
    } catch (const std::exception&) {
    }
    for (const auto& pin : pins) {
        auto* button = new QPushButton(qs(pin.name), this);
        connect(button, &QPushButton::clicked, this, [this, id = pin.pinId] { desk_.runChapterTools(id); });
        shortcuts->addWidget(button, 0, Qt::AlignVCenter);
    }
    shortcuts->addStretch(1);
    column->addLayout(shortcuts);

    if (!settings_ || settings_->chapters) {
        picker_ = new QComboBox(this);
        picker_->setAccessibleName(uiText("Chapter"));
        for (const auto& chapter : header_.chapters) picker_->addItem(qs(chapter.title), qs(chapter.id));
        // findData returns -1 for a chapter the header does not list, which leaves the box without
        // a selection.
        picker_->setCurrentIndex(picker_->findData(qs(desk_.chapter())));
        picker_->setMaximumWidth(420);
        // Only a user's choice emits activated. The chapterChanged handler below also sets the
        // index, and that must not ask the desk to change chapter again.
        connect(picker_, &QComboBox::activated, this,
                [this](int row) { desk_.setChapter(picker_->itemData(row).toString().toStdString()); });
        column->addWidget(picker_, 0, Qt::AlignLeft);
    }

    // Everything that depends on an open chapter sits in here, so a failed load hides it as a
    // whole while the shortcuts and the picker stay for choosing another.
    reading_ = new QWidget(this);
    auto* reading = new QVBoxLayout(reading_);
    reading->setContentsMargins(0, 0, 0, 0);
    reading->setSpacing(10);
    title_ = new QLabel(reading_);
    title_->setFont(Type::sectionTitle());
    title_->setWordWrap(true);
    alignToLeadingEdge(title_);
    // Chapter titles are manuscript data, so markup in them is shown as typed rather than
    // rendered.
    title_->setTextFormat(Qt::PlainText);
    reading->addWidget(title_);

    // A plain box layout, because arrange switches its direction between stacked and side by side.
    textArea_ = new QBoxLayout(QBoxLayout::TopToBottom);
    textArea_->setSpacing(Space::l);
    text_ = new EditorialText(reading_);
    text_->setObjectName(QStringLiteral("quenbar-tour-editor-read"));
    text_->setMinimumHeight(230);
    text_->setMinimumWidth(textMinimumWidth);
    text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (!settings_ || settings_->readingWidth != quenbar::ReadingWidth::wide) text_->setMaximumWidth(620);
    textArea_->addWidget(text_, 1, Qt::AlignTop);
    // The panel exists only when the settings were read, so a non-null findings_ means settings_
    // has a value. arrange relies on this.
    if (settings_ && settings_->inspector) {
        findings_ = new EditorialChapterFindings(library, header_.projectId, state.findings,
                                                 settings_->density == quenbar::Density::compact,
                                                 std::move(openFinding), reading_);
        // A finding picked in the panel goes to the desk like a selection made in the text, so
        // both reach showSelection by the same way.
        connect(findings_, &EditorialChapterFindings::selectRequested, this,
                [this](EditorialText::Range range) { desk_.setSelection(range); });
        textArea_->addWidget(findings_, 0, Qt::AlignTop);
    }
    reading->addLayout(textArea_);

    auto* actions = new QHBoxLayout;
    comment_ = new QPushButton(uiText("Comment on selection"), reading_);
    connect(comment_, &QPushButton::clicked, this, &EditorialReadingPane::commentOnSelection);
    finding_ = new QPushButton(uiText("Add finding from selection"), reading_);
    connect(finding_, &QPushButton::clicked, this, &EditorialReadingPane::addFindingFromSelection);
    actions->addWidget(comment_);
    actions->addWidget(finding_);
    actions->addStretch(1);
    reading->addLayout(actions);

    find_ = new EditorialFind(library, header_.projectId, query, state.find,
                              [this](const quenbar::Passage& passage) { desk_.requestPassage(passage); }, reading_);
    find_->setMaximumWidth(620);
    reading->addWidget(find_);
    column->addWidget(reading_);

    connect(text_, &EditorialText::selectionMoved, this, [this](EditorialText::Range range) { desk_.setSelection(range); });
    connect(&desk_, &EditorialDesk::selectionChanged, this, &EditorialReadingPane::showSelection);
    connect(&desk_, &EditorialDesk::chapterChanged, this, [this] {
        if (picker_) picker_->setCurrentIndex(picker_->findData(qs(desk_.chapter())));
        loadChapter();
    });
    // Comes after all the widgets are built, since it fills the title, text and findings and sets
    // the action buttons.
    loadChapter();
}

void EditorialReadingPane::loadChapter() {
    // Cleared first, so a failed read leaves no chapter rather than the previous one.
    chapter_.reset();
    try {
        chapter_ = model_.library()->editorialTextOpen(header_.projectId, desk_.chapter());
    } catch (const std::exception&) {
    }
    reading_->setVisible(chapter_.has_value());
    if (!chapter_) return;
    title_->setText(qs(chapter_->title));
    // Set before the text and the findings panel are filled, as both take their data from it: the
    // text itself and the offsets that go with the highlights.
    content_ = EditorialText::content(chapter_->document);
    text_->display(content_, chapter_->highlights, settings_ && settings_->textSize == quenbar::TextSize::large);
    if (findings_) findings_->load(desk_.chapter(), chapter_->highlights, content_.offsets);
    // The text was just replaced, so the desk's selection has to be applied to it again.
    showSelection();
}

// Puts the desk's selection into the text and allows the two actions only when it covers at least
// one character.
void EditorialReadingPane::showSelection() {
    const EditorialText::Range range = desk_.selection();
    text_->select(range);
    comment_->setEnabled(range.length > 0);
    finding_->setEnabled(range.length > 0);
}

void EditorialReadingPane::commentOnSelection() {
    const EditorialText::Range range = desk_.selection();
    std::optional<quenbar::Passage> passage;
    try {
        // The selection counts in the displayed text, so both ends are converted to the core's
        // positions first. A location of 5 with length 3 converts 5 and 8, the second being the
        // end just past the selection.
        passage = model_.library()->editorialTextSelect(header_.projectId, desk_.chapter(),
                                                        EditorialText::position(content_.text, range.location),
                                                        EditorialText::position(content_.text, range.location + range.length));
    } catch (const std::exception& error) {
        model_.setAlert(LibraryModel::errorMessage(error));
        return;
    }
    // No passage without an error means there is nothing to comment on, and the click ends
    // quietly.
    if (passage) desk_.commentOn(*passage, header_.revision);
}

void EditorialReadingPane::addFindingFromSelection() {
    const EditorialText::Range range = desk_.selection();
    // mid would silently shorten a range that runs past the end, and the finding would quote the
    // wrong text. With 10 characters, location 8 and length 4 reach 12, so nothing opens.
    if (range.location < 0 || range.location + range.length > content_.text.size()) return;
    const QString quote = content_.text.mid(range.location, range.length);
    auto* form = new ManualFindingForm(
        quote,
        [library = model_.library(), project = header_.projectId, chapter = desk_.chapter(), quote,
         desk = &desk_](const QString& title, const QString& description) {
            library->editorialFindingCreate(project, quenbar::ManualFinding{title.toStdString(),
                                                                            description.toStdString(), chapter,
                                                                            quote.toStdString()});
            // Reached only when the create call did not throw.
            desk->refresh();
        },
        &desk_);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->open();
}

void EditorialReadingPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

// Puts the findings beside the text when both fit, otherwise below it. A normal panel needs 340 +
// 330 = 670 pixels plus the layout spacing, and a wide one 750 plus spacing.
void EditorialReadingPane::arrange() {
    if (!findings_) return;
    const int panel = settings_->inspectorWidth == quenbar::PanelWidth::wide ? 420 : 340;
    if (width() >= panel + textArea_->spacing() + textMinimumWidth) {
        findings_->setFixedWidth(panel);
        // The text was added first and the findings second, so reversing the direction is what
        // moves the panel to the start side.
        textArea_->setDirection(settings_->inspectorSide == quenbar::PanelSide::start ? QBoxLayout::RightToLeft
                                                                                      : QBoxLayout::LeftToRight);
    } else {
        // setFixedWidth set both limits, so both are released here; otherwise the stacked panel
        // would keep its side-by-side width.
        findings_->setMinimumWidth(0);
        findings_->setMaximumWidth(QWIDGETSIZE_MAX);
        textArea_->setDirection(QBoxLayout::TopToBottom);
    }
}
