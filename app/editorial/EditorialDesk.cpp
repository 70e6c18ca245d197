/*
 * Shows either the list of manuscripts or the review of one of them in a single centred, scrolling
 * column. The choice rests on project_: when it is set and its review header can be read, the
 * review is built, otherwise the list. Handlers that change what is shown set members such as
 * project_, section_ or group_ and then queue rebuild() with a zero timer, which deletes content_
 * and fills a new one from the library. Chapter and selection changes take a lighter path: they
 * emit signals and leave the widgets standing. Comments on passages and new client versions go
 * through sheets parented to the desk, so a rebuild does not take them away.
 */
#include "editorial/EditorialDesk.h"

#include <QComboBox>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/LeadingEdge.h"
#include "editorial/EditorialComparisonSheet.h"
#include "editorial/EditorialHandoff.h"
#include "editorial/EditorialIntake.h"
#include "editorial/EditorialRevisions.h"
#include "editorial/EditorialSettings.h"
#include "editorial/EditorialToolsCatalogue.h"
#include "editorial/EditorialToolsPanel.h"
#include "editorial/EditorialWorkbenchForm.h"
#include "editorial/PassageCommentSheet.h"
#include "controls/DisclosureGroup.h"
#include "controls/TourSpotlight.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The muted colour is written into the label's own style sheet when it is made, so the label does
// not follow a later theme change by itself. The desk's theme handler rebuilds the content for
// that reason.
QLabel* secondary(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(currentPalette().muted.name()));
    alignToLeadingEdge(label);
    return label;
}

QLabel* largeTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Type::pageTitle());
    label->setWordWrap(true);
    alignToLeadingEdge(label);
    return label;
}

}  // namespace

// An id must match the strings compared in buildReview() and passed to setSection() letter for
// letter. Changing one here without the others sends that section to the overview branch.
const QStringList& EditorialDesk::sections() {
    // English ids: the desk compares them; the picker shows them translated.
    static const QStringList names{QB_TEXT("Read"),        QB_TEXT("Overview"),
                                   QB_TEXT("Findings"),    QB_TEXT("Tools and workflows"),
                                   QB_TEXT("Style sheet"), QB_TEXT("Revisions"),
                                   QB_TEXT("Client handoff"), QB_TEXT("Manuscript settings")};
    return names;
}

// Builds the fixed frame once: the scroll area, the page and column_. What rebuild() replaces
// later is only the content_ widget inside column_.
EditorialDesk::EditorialDesk(LibraryModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll_ = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(28, 28, 28, 28);
    auto* holder = new QWidget(page);
    holder->setMaximumWidth(960);
    column_ = new QVBoxLayout(holder);
    column_->setContentsMargins(0, 0, 0, 0);
    // The holder takes nearly all the width until it reaches its maximum, and the two stretches
    // then share the rest. With 1200 pixels inside the margins, it stops at 960 and about 120
    // remain on each side.
    centring->addStretch(1);
    centring->addWidget(holder, 100);
    centring->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll);
    // Colours come through the palette: a style sheet here would hand every control of the
    // desk, scroll bars included, to Qt's style-sheet drawing instead of the app's style.
    setAutoFillBackground(true);
    // This has to come after setWidget(), which turns automatic background filling on for the
    // page. Left on, the page would paint over the canvas colour of the desk.
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    followTheme(this, [this] {
        // Starting from the current palette keeps the roles that are not set here. The rebuild
        // then renews colours that were fixed when labels and lines were created.
        QPalette colours = palette();
        colours.setColor(QPalette::Window, currentPalette().bgCanvas);
        colours.setColor(QPalette::WindowText, currentPalette().ink);
        setPalette(colours);
        rebuild();
    });
}

// Deletes the old content with all its children at once and builds the new one. A handler of a
// widget inside content_ must therefore queue this call, since calling it directly would destroy
// the sender while its signal is still running.
void EditorialDesk::rebuild() {
    // Rebuilds run from the event loop, never inside a click on the content they replace.
    delete content_;
    // The new widget is stored in content_ before any build method runs, because they use it as
    // the parent of what they create.
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    std::optional<quenbar::ReviewHeader> header;
    if (model_.library() && project_) {
        try {
            // A header that cannot be read leaves the optional empty, so the list is built even
            // though project_ is still set. Without a library neither view is built and the column
            // holds only its stretch.
            header = model_.library()->editorialReviewHeader(*project_);
        } catch (const std::exception&) {
        }
    }
    if (model_.library()) {
        if (header)
            buildReview(column, *header);
        else
            buildList(column);
    }
    column->addStretch(1);
    column_->addWidget(content_);
    emit rebuilt();
}

TourSpotlight* EditorialDesk::spotlight() const { return spotlight_; }

// Does nothing while a tour is already running. The end callback clears spotlight_, which is what
// lets the tour be started again.
void EditorialDesk::startTour() {
    if (spotlight_) return;
    spotlight_ = new TourSpotlight(*scroll_, quenbar::bindings::helpGuideSlides(project_.has_value()), [this](bool) {
        // deleteLater() leaves the spotlight alive until the call that reported its end has
        // returned.
        if (spotlight_) spotlight_->deleteLater();
        spotlight_ = nullptr;
    });
}

// Puts the heading, buttons and tools catalogue in place before it reads the manuscripts, so these
// stay usable when that read fails and the method returns early.
void EditorialDesk::buildList(QVBoxLayout* column) {
    auto* top = new QHBoxLayout;
    top->addWidget(largeTitle(uiText("Editor desk"), content_));
    top->addStretch(1);
    auto* tour = new QPushButton(uiText("Quick tour"), content_);
    connect(tour, &QPushButton::clicked, this, &EditorialDesk::startTour);
    top->addWidget(tour);
    auto* add = new QPushButton(uiText("New manuscript"), content_);
    add->setObjectName(QStringLiteral("quenbar-tour-editor-new-review"));
    connect(add, &QPushButton::clicked, this, &EditorialDesk::openIntake);
    top->addWidget(add);
    column->addLayout(top);
    auto* catalogue = new EditorialToolsCatalogue(model_, content_);
    connect(catalogue, &EditorialToolsCatalogue::changed, this, &EditorialDesk::refresh);
    column->addWidget(new DisclosureGroup(uiText("Tools and workflows"), catalogue, content_));

    quenbar::Desk desk;
    try {
        desk = model_.library()->editorialManuscriptDesk(search_.toStdString(), group_);
    } catch (const std::exception&) {
        return;
    }
    if (desk.subtitle) {
        auto* subtitle = secondary(qs(*desk.subtitle), content_);
        subtitle->setObjectName(QStringLiteral("quenbar-tour-editor-manuscripts"));
        column->addWidget(subtitle);
    }
    auto* tabs = new QHBoxLayout;
    for (const auto& tab : desk.tabs) {
        auto* button = new QPushButton(qs(tab.label) + QStringLiteral(" (") + QLocale().toString(tab.count) + u')', content_);
        // The tab's group is copied into the handler, because desk is a local that is gone by the
        // time the button is clicked.
        connect(button, &QPushButton::clicked, this, [this, group = tab.group] {
            group_ = group;
            QTimer::singleShot(0, this, &EditorialDesk::rebuild);
        });
        tabs->addWidget(button);
    }
    tabs->addStretch(1);
    column->addLayout(tabs);
    // The field appears with more than five manuscripts, and stays whenever a search is set so
    // that it can be cleared again. With a total of 3 and an empty search it is left out; with a
    // total of 3 and "abc" typed it is shown.
    if (desk.total > 5 || !search_.isEmpty()) {
        auto* field = new QLineEdit(search_, content_);
        field->setPlaceholderText(uiText("Search manuscripts"));
        field->setObjectName(QStringLiteral("deskSearch"));
        // The rebuild replaces the very field being typed in. The queued step therefore finds the
        // new one by its object name, gives it the focus and puts the cursor after the last
        // character, so typing can go on.
        connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
            search_ = text;
            QTimer::singleShot(0, this, [this] {
                rebuild();
                if (auto* again = content_->findChild<QLineEdit*>(QStringLiteral("deskSearch"))) {
                    again->setFocus();
                    again->setCursorPosition(static_cast<int>(search_.size()));
                }
            });
        });
        column->addWidget(field);
    }
    // A total of zero asks for a first import. A total above zero with no rows means that
    // manuscripts exist but not in this view.
    if (desk.rows.empty())
        column->addWidget(secondary(desk.total == 0 ? uiText("Import a client manuscript to begin a review.")
                                                    : uiText("No manuscripts in this view."),
                                    content_));
    for (const auto& row : desk.rows) {
        auto* open = new QPushButton(qs(row.title), content_);
        open->setFlat(true);
        open->setFont(Type::headline());
        connect(open, &QPushButton::clicked, this, [this, id = row.projectId] { openManuscript(id); });
        column->addWidget(open, 0, Qt::AlignLeft);
        column->addWidget(secondary(qs(row.meta) + QStringLiteral(" · ") + qs(row.statusLabel), content_));
        // Only the first missing item is offered. A row with neither client nor deadline shows
        // "Add client"; once it has a client it shows "Set due date", and with both there is no
        // button.
        const QString follow = !row.client ? uiText("Add client") : !row.deadline ? uiText("Set due date") : QString();
        if (!follow.isEmpty()) {
            auto* button = new QPushButton(follow, content_);
            connect(button, &QPushButton::clicked, this, [this, id = row.projectId] {
                // The order matters: openManuscript() picks the landing section, and setSection()
                // then overrides it. Both only queue their rebuilds, so the settings are already
                // chosen when the first one runs.
                openManuscript(id);
                setSection(QStringLiteral("Manuscript settings"));
            });
            column->addWidget(button, 0, Qt::AlignLeft);
        }
        auto* line = new QFrame(content_);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(currentPalette().border.name()));
        column->addWidget(line);
    }
}

// Adds the heading and the controls shared by all sections, then the one panel that section_
// names. The header belongs to the running rebuild(), so handlers that need it later capture a
// copy.
void EditorialDesk::buildReview(QVBoxLayout* column, const quenbar::ReviewHeader& header) {
    auto* back = new QPushButton(uiText("Editor desk"), content_);
    connect(back, &QPushButton::clicked, this, &EditorialDesk::showList);
    column->addWidget(back, 0, Qt::AlignLeft);
    column->addWidget(largeTitle(qs(header.title), content_));
    column->addWidget(secondary(qs(header.subtitle) + QStringLiteral(" · ") + qs(header.decidedLabel), content_));
    auto* picker = new QComboBox(content_);
    picker->setAccessibleName(uiText("Review workspace"));
    picker->setObjectName(QStringLiteral("quenbar-tour-editor-handoff"));
    for (const QString& name : sections()) picker->addItem(uiText(name), name);
    // findData() gives -1 for an id that is not in the picker, and the maximum turns that into the
    // first entry.
    picker->setCurrentIndex(std::max(0, picker->findData(section_)));
    picker->setMaximumWidth(330);
    // activated comes from a choice by the user and not from setCurrentIndex(), so setting the
    // picker up cannot queue another rebuild. The handler reads the English id from the item data,
    // not the translated label.
    connect(picker, &QComboBox::activated, this,
            [this, picker](int index) { setSection(picker->itemData(index).toString()); });
    column->addWidget(picker, 0, Qt::AlignLeft);
    auto* customize = new QPushButton(uiText("Customize workspace"), content_);
    customize->setObjectName(QStringLiteral("quenbar-tour-editor-layout"));
    connect(customize, &QPushButton::clicked, this, [this] {
        auto* form = new EditorialWorkbenchForm(model_.library(), this);
        connect(form, &EditorialWorkbenchForm::saved, this, &EditorialDesk::refresh);
        form->open();
    });
    column->addWidget(customize, 0, Qt::AlignLeft);
    auto* tour = new QPushButton(uiText("Quick tour"), content_);
    connect(tour, &QPushButton::clicked, this, &EditorialDesk::startTour);
    column->addWidget(tour, 0, Qt::AlignLeft);

    if (section_ == QStringLiteral("Read")) {
        // reading_ and query_ are members of the desk, so they outlast the pane, which is
        // destroyed with each rebuild.
        column->addWidget(new EditorialReadingPane(
            *this, model_, header, reading_, query_,
            [this, header](const std::string& findingId) { openFinding(header, findingId); }, content_));
    } else if (section_ == QStringLiteral("Revisions")) {
        auto* revisions = new EditorialRevisions(model_.library(), header, content_);
        // A manuscript is open here, so openIntake() passes its header on and the import is taken
        // as a next version instead of a new manuscript.
        connect(revisions, &EditorialRevisions::importRevision, this, &EditorialDesk::openIntake);
        connect(revisions, &EditorialRevisions::failed, this,
                [this](const QString& message) { model_.setAlert(message.toStdString()); });
        connect(revisions, &EditorialRevisions::compared, this, [this](const quenbar::ChapterComparison& comparison) {
            auto* sheet = new EditorialComparisonSheet(comparison, this);
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->open();
        });
        column->addWidget(revisions);
    } else if (section_ == QStringLiteral("Client handoff")) {
        auto* handoff = new EditorialHandoff(model_.library(), header, content_);
        connect(handoff, &EditorialHandoff::changed, this, [this] { QTimer::singleShot(0, this, &EditorialDesk::rebuild); });
        column->addWidget(handoff);
    } else if (section_ == QStringLiteral("Manuscript settings")) {
        buildSettings(column, header);
    } else if (section_ == QStringLiteral("Findings")) {
        buildQueue(column, header);
    } else if (section_ == QStringLiteral("Style sheet")) {
        buildStyleSheet(column, header);
    } else if (section_ == QStringLiteral("Tools and workflows")) {
        auto* tools = new EditorialToolsPanel(model_, header, tools_, chapter_, query_, content_);
        connect(tools, &EditorialToolsPanel::changed, this, &EditorialDesk::refresh);
        connect(tools, &EditorialToolsPanel::reviewFindings, this,
                [this] { showQueue(quenbar::QueueStatus{quenbar::QueueStatus::all{}}); });
        column->addWidget(tools);
    } else {
        buildOverview(column, header);
    }
}

// Reads the settings and hands the form its save and delete actions. When the read fails nothing
// is added, and the review shows only its heading and controls.
void EditorialDesk::buildSettings(QVBoxLayout* column, const quenbar::ReviewHeader& header) {
    quenbar::ManuscriptSettings settings;
    try {
        settings = model_.library()->editorialProjectSettings(header.projectId);
    } catch (const std::exception&) {
        return;
    }
    auto library = model_.library();
    const std::string project = header.projectId;
    column->addWidget(new EditorialSettings(
        std::move(settings),
        [this, library, project](const quenbar::ManuscriptChanges& changes) {
            // An exception from the library leaves this callback before the rebuild is queued, so
            // it reaches the form that called and the form is not replaced. The same holds for the
            // deletion below, which returns to the list only after it has succeeded.
            library->editorialSaveProjectSettings(project, changes);
            QTimer::singleShot(0, this, &EditorialDesk::rebuild);
        },
        [this, library, project](const std::string& typed) {
            library->editorialManuscriptDelete(project, typed);
            showList();
        },
        EditorialSettings::buildLinks(), content_));
}

// Makes a manuscript the open one and resets what belonged to the previous one: chapter, section,
// search text and selection. The header is read first, so an id that cannot be read leaves the
// desk as it was.
void EditorialDesk::openManuscript(const std::string& id) {
    quenbar::ReviewHeader header;
    try {
        header = model_.library()->editorialReviewHeader(id);
    } catch (const std::exception&) {
        return;
    }
    project_ = id;
    std::optional<quenbar::ReadingPosition> position;
    try {
        position = model_.library()->editorialTextReadingState(id);
    } catch (const std::exception&) {
    }
    // The stored reading position wins, then the first chapter, and a manuscript without chapters
    // gets an empty id. The member is set directly because setChapter() would store a new position
    // at offset 0 over the one just read.
    chapter_ = position                   ? position->chapterId
               : header.chapters.empty() ? std::string()
                                         : header.chapters.front().id;
    // Reading is the default, and it also stands when the catalogue settings cannot be read. Only
    // the overview landing changes it.
    section_ = QStringLiteral("Read");
    try {
        if (model_.library()->editorialCatalogSettings().settings.landing == quenbar::Landing::overview)
            section_ = QStringLiteral("Overview");
    } catch (const std::exception&) {
    }
    query_.clear();
    selection_ = {};
    QTimer::singleShot(0, this, &EditorialDesk::rebuild);
}

void EditorialDesk::refresh() { QTimer::singleShot(0, this, &EditorialDesk::rebuild); }

// The steps run in a fixed order: the old selection is dropped, the position is stored, listeners
// hear of the new chapter, and only then is a waiting passage selected. Selecting it earlier would
// let the clearing step remove it or reach listeners still on the old chapter.
void EditorialDesk::setChapter(const std::string& id) {
    if (id == chapter_) return;
    chapter_ = id;
    setSelection({});
    if (model_.library() && project_) {
        try {
            model_.library()->editorialTextSetPosition(*project_, quenbar::ReadingPosition{chapter_, 0});
        } catch (const std::exception& error) {
            // A position that cannot be stored is reported, but the change of chapter still goes
            // through.
            model_.setAlert(LibraryModel::errorMessage(error));
        }
    }
    emit chapterChanged();
    revealRequestedPassage();
}

// An unchanged range emits nothing, so a listener that writes the same selection back does not
// start a loop.
void EditorialDesk::setSelection(EditorialText::Range range) {
    if (range == selection_) return;
    selection_ = range;
    emit selectionChanged();
}

void EditorialDesk::requestPassage(const quenbar::Passage& passage) {
    requestedPassage_ = passage;
    // For the chapter already open, setChapter() would return at once and never reach the reveal,
    // so that case calls it directly.
    if (passage.chapterId != chapter_)
        setChapter(passage.chapterId);
    else
        revealRequestedPassage();
}

// Returns without dropping the request while another chapter is open, so the passage can still be
// selected when its own chapter comes.
void EditorialDesk::revealRequestedPassage() {
    if (!requestedPassage_ || requestedPassage_->chapterId != chapter_ || !model_.library() || !project_) return;
    const quenbar::Passage passage = *requestedPassage_;
    // The request is cleared before the lookup, so a passage that is not found or fails to load is
    // tried once and not again at the next chapter change.
    requestedPassage_.reset();
    try {
        const auto spans =
            model_.library()->editorialTextLocateEvidence(*project_, chapter_, passage.quote, passage.occurrence);
        const auto content = EditorialText::content(model_.library()->editorialTextOpen(*project_, chapter_).document);
        if (spans.empty()) return;
        // A passage can come back as several spans. The range runs from the start of the first to
        // the end of the last, so the selection is one piece.
        if (const auto range = EditorialText::rangeOf(content.offsets, spans.front(), spans.back())) setSelection(*range);
    } catch (const std::exception& error) {
        model_.setAlert(LibraryModel::errorMessage(error));
    }
}

void EditorialDesk::commentOn(const quenbar::Passage& passage, uint32_t revision) {
    passage_ = PendingComment{passage, revision};
    auto* alert = new PassageCommentSheet(qs(passage.quote), comment_, this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Each edit is kept in comment_, which also fills the field when the sheet opens. A cancelled
    // or refused comment is therefore still there the next time.
    connect(alert->field(), &QLineEdit::textChanged, this, [this](const QString& text) { comment_ = text; });
    // However the alert closes, the passage is let go.
    connect(alert, &QDialog::finished, this, [this](int result) {
        // Saving comes before the reset, because savePassageComment() takes the passage and its
        // revision from passage_.
        if (result == QDialog::Accepted) savePassageComment();
        passage_.reset();
    });
    alert->open();
}

void EditorialDesk::savePassageComment() {
    if (!passage_ || !project_ || !model_.library()) return;
    const PendingComment pending = *passage_;
    try {
        model_.library()->editorialFindingAddComment(*project_, pending.passage, comment_.toStdString(),
                                                     pending.revision);
    } catch (const std::exception& error) {
        model_.setAlert(LibraryModel::errorMessage(error));
        // Leaving here keeps the typed text; only a stored comment clears it and refreshes the
        // desk.
        return;
    }
    comment_.clear();
    refresh();
}

void EditorialDesk::setSection(const QString& section) {
    section_ = section;
    QTimer::singleShot(0, this, &EditorialDesk::rebuild);
}

void EditorialDesk::showList() {
    project_.reset();
    QTimer::singleShot(0, this, &EditorialDesk::rebuild);
}

void EditorialDesk::openIntake() {
    if (!model_.library()) return;
    std::optional<quenbar::ReviewHeader> previous;
    if (project_) {
        try {
            previous = model_.library()->editorialReviewHeader(*project_);
        } catch (const std::exception&) {
        }
    }
    auto* intake = new EditorialIntake(model_.library(), previous, this);
    intake->setAttribute(Qt::WA_DeleteOnClose);
    // Fixed when the sheet opens, so the handler follows the kind of intake that was presented. A
    // new version stays in the open manuscript and shows its revisions, while a new manuscript is
    // opened by the id it was given.
    const bool version = previous.has_value();
    connect(intake, &EditorialIntake::saved, this, [this, version](const QString& id) {
        if (version) {
            setSection(QStringLiteral("Revisions"));
        } else {
            openManuscript(id.toStdString());
        }
    });
    intake->open();
}
