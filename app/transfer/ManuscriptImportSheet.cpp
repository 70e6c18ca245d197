/*
 * Takes a manuscript from a file, a drop or pasted text and lets the writer correct the chapters
 * found before importing it. The sources meet in readSource(), which runs the load through the
 * background helper and comes back with an ImportDraft or a message. showReview() then lays out a
 * DraftView, and a chapter edit returns a new view that goes through it again. draft_, view_,
 * reading_ and error_ hold the state; showState() turns them into visible and enabled controls and
 * has to follow a change to them. closing_ marks an agreed close, so reject() stops asking and a
 * late read is dropped.
 */
#include "transfer/ManuscriptImportSheet.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <map>

#include "BackgroundWork.h"
#include "controls/LeadingEdge.h"
#include "controls/AlertPresenter.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "transfer/ImportReviewChapterView.h"

namespace {

namespace core = quenbar::bindings;

QString qs(const std::string& text) { return QString::fromStdString(text); }

using ReadResult = std::variant<std::shared_ptr<core::ImportDraft>, std::string>;

QLabel* wrapped(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    alignToLeadingEdge(label);
    return label;
}

}  // namespace

ManuscriptImportSheet::ManuscriptImportSheet(LibraryModel& model, QWidget* parent)
    : Sheet(uiText("Import manuscript"), parent), model_(model) {
    setFixedSize(620, 540);
    setAcceptDrops(true);
    // QLocale gives names such as "en_US", which goes to the core as "en-US".
    language_ = qs(core::defaultManuscriptLanguage(QLocale::system().name().replace(u'_', u'-').toStdString()));
    setCloseControl(uiText("Cancel"));

    screens_ = new QStackedWidget(this);
    // Page 0 is the chooser. The review page is added as page 1 when first needed, so a count of 1
    // means it has not been built.
    screens_->addWidget(chooseScreen());
    body()->addWidget(screens_, 1);

    error_label_ = wrapped(QString(), this);
    error_label_->setObjectName(QStringLiteral("importError"));
    followTheme(error_label_, [this] { setTextColor(error_label_, currentPalette().danger); });
    error_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body()->addWidget(error_label_);

    startOver_ = addActionButton(SheetAction::destructive, uiText("Start over"));
    connect(startOver_, &QPushButton::clicked, this, [this] {
        if (ask(Prompt::startOver)) confirmPrompt(Prompt::startOver);
    });
    busy_ = new QProgressBar(this);
    // An empty range makes Qt draw a busy indicator instead of a percentage.
    busy_->setRange(0, 0);
    busy_->setFixedSize(60, 8);
    busy_->setTextVisible(false);
    addToActionRow(busy_);
    import_ = addActionButton(SheetAction::primary, QString());
    import_->setObjectName(QStringLiteral("importButton"));
    import_->setDefault(true);
    connect(import_, &QPushButton::clicked, this, &ManuscriptImportSheet::finishImport);

    connect(&model_, &LibraryModel::importingChanged, this, &ManuscriptImportSheet::showState);
    showState();
}

QWidget* ManuscriptImportSheet::chooseScreen() {
    auto* screen = new QWidget(this);
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    auto* intro = wrapped(qs(core::importIntroText()), screen);
    followTheme(intro, [intro] { setTextColor(intro, currentPalette().muted); });
    column->addWidget(intro);
    auto* drop = new QPushButton(uiText("Drop your manuscript here, or choose a file"), screen);
    drop->setObjectName(QStringLiteral("dropArea"));
    drop->setMinimumHeight(70);
    drop->setAutoDefault(false);
    connect(drop, &QPushButton::clicked, this, &ManuscriptImportSheet::chooseFromPanel);
    column->addWidget(drop);
    column->addWidget(new QLabel(uiText("Or paste your text"), screen));
    paste_ = new QPlainTextEdit(screen);
    paste_->setObjectName(QStringLiteral("pasteArea"));
    column->addWidget(paste_, 1);
    find_ = new SheetButton(SheetAction::secondary, uiText("Find the chapters"), screen);
    connect(find_, &QPushButton::clicked, this, &ManuscriptImportSheet::findChapters);
    // Connected after find_ is assigned, since showState() uses it.
    connect(paste_, &QPlainTextEdit::textChanged, this, &ManuscriptImportSheet::showState);
    column->addWidget(find_, 0, Qt::AlignLeft);
    return screen;
}

// Built once and kept for later drafts; title_, summary_ and rows_ must not be used before it has
// run.
QWidget* ManuscriptImportSheet::reviewScreen() {
    auto* screen = new QWidget(this);
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    auto* form = new QFormLayout;
    title_ = new QLineEdit(screen);
    title_->setObjectName(QStringLiteral("manuscriptTitle"));
    connect(title_, &QLineEdit::textChanged, this, &ManuscriptImportSheet::showState);
    form->addRow(qs(core::copyText(quenbar::CopyKey::manuscriptTitle)), title_);
    languages_ = new QComboBox(screen);
    for (const auto& choice : core::languagePickerChoices(quenbar::LanguagePicker::newBook, language_.toStdString()))
        languages_->addItem(qs(choice.name), qs(choice.code));
    // The signal is connected after this, so neither filling the list nor the first selection
    // writes back to language_.
    languages_->setCurrentIndex(languages_->findData(language_));
    connect(languages_, &QComboBox::currentIndexChanged, this,
            [this] { language_ = languages_->currentData().toString(); });
    form->addRow(qs(core::copyText(quenbar::CopyKey::manuscriptLanguage)), languages_);
    column->addLayout(form);
    summary_ = wrapped(QString(), screen);
    followTheme(summary_, [this] { setTextColor(summary_, currentPalette().muted); });
    column->addWidget(summary_);
    auto* scroll = new QScrollArea(screen);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(0, 0, Space::s, 0);
    rows_->setSpacing(Space::hairline);
    rows_->setAlignment(Qt::AlignTop);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return screen;
}

// Rebuilds the list in four steps: empty the layout while setting keyed rows aside, add notes and
// the join button, add a row for each chapter in order, reusing one set aside when its key
// matches, then delete the rows left over. Position is part of the match because a row keeps the
// index it was made with.
void ManuscriptImportSheet::showReview(quenbar::DraftView view) {
    view_ = std::move(view);
    summary_->setText(qs(view_->countLabel) + QStringLiteral(" ") + qs(view_->summary));
    // A row whose position, title and word label stay is the same row: it keeps
    // whether it is open and what its title field holds.
    const auto key = [draft = quintptr(draft_.get())](std::size_t position, const quenbar::DraftChapter& chapter) {
        // The draft's address keeps a row of an earlier draft from matching; rows hold a reference
        // to their draft, so the address cannot be reused while they exist. Chapter "Dawn" at
        // position 2 with the label "900 words" gives the address, then ":2-Dawn-900 words".
        return QString::number(draft) + u':' + QString::number(position) + u'-' + qs(chapter.title) + u'-' +
               qs(chapter.words);
    };
    std::map<QString, ImportReviewChapterView*> kept;
    while (QLayoutItem* item = rows_->takeAt(0)) {
        // Taking an item out leaves its widget a child of the list, so widgets without a key are
        // deleted here, and the item on its own below.
        auto* row = qobject_cast<ImportReviewChapterView*>(item->widget());
        if (row && !row->property("rowKey").toString().isEmpty())
            kept.emplace(row->property("rowKey").toString(), row);
        else
            delete item->widget();
        delete item;
    }
    QWidget* list = rows_->parentWidget();
    for (const std::string& note : view_->notes) rows_->addWidget(wrapped(qs(note), list));
    if (view_->hardWrapped) {
        auto* join = new QPushButton(uiText("Join lines back into paragraphs"), list);
        join->setObjectName(QStringLiteral("joinLines"));
        join->setAutoDefault(false);
        connect(join, &QPushButton::clicked, this, [this] {
            if (ask(Prompt::join)) confirmPrompt(Prompt::join);
        });
        rows_->addWidget(join, 0, Qt::AlignLeft);
    }
    if (view_->oneChapterBody) rows_->addWidget(wrapped(qs(*view_->oneChapterBody), list));
    for (std::size_t i = 0; i < view_->chapters.size(); ++i) {
        // Called after the row is gone, so the review is shown from the event loop.
        auto update = [this](quenbar::DraftView next) {
            // The call comes from a click on one of the row's own buttons, and showReview() may
            // delete that row, so it waits in the queue. With the sheet as the receiver, a queued
            // call is dropped if the sheet goes first.
            QMetaObject::invokeMethod(this, [this, next = std::move(next)]() mutable { showReview(std::move(next)); },
                                      Qt::QueuedConnection);
        };
        const QString rowKey = key(i, view_->chapters[i]);
        ImportReviewChapterView* row = nullptr;
        if (auto found = kept.find(rowKey); found != kept.end()) {
            row = found->second;
            // Taken out of the map, so what remains at the end is the rows that no chapter
            // matched.
            kept.erase(found);
        } else {
            row = new ImportReviewChapterView(draft_, static_cast<uint32_t>(i), view_->chapters[i], update, list);
            row->setProperty("rowKey", rowKey);
        }
        rows_->addWidget(row);
    }
    for (auto& [unused, row] : kept) delete row;
    if (view_->tooMany) {
        rows_->addWidget(wrapped(qs(*view_->tooMany), list));
    } else if (view_->tooLarge) {
        rows_->addWidget(wrapped(qs(*view_->tooLarge), list));
    }
    showState();
}

void ManuscriptImportSheet::showState() {
    const bool review = reviewing();
    if (review && screens_->count() == 1) screens_->addWidget(reviewScreen());
    screens_->setCurrentIndex(review ? 1 : 0);
    // A paste of only spaces or line breaks counts as empty, as it does in findChapters().
    find_->setEnabled(!reading_ && !paste_->toPlainText().trimmed().isEmpty());
    startOver_->setVisible(draft_ != nullptr);
    busy_->setVisible(reading_ || model_.importing());
    import_->setVisible(review);
    if (review) {
        import_->setText(qs(view_->importLabel));
        // Needs a view marked importable, a title that is not blank and no import under way;
        // finishImport() relies on this enabled state.
        import_->setEnabled(view_->importable && !title_->text().trimmed().isEmpty() && !model_.importing());
    }
    error_label_->setVisible(error_.has_value());
    error_label_->setText(error_.value_or(QString()));
}

void ManuscriptImportSheet::chooseFromPanel() {
    std::optional<QString> path;
    // chooseFile_, when set, stands in for the file dialog; either way no path means nothing is
    // opened.
    if (chooseFile_) {
        path = chooseFile_();
    } else {
        // Both cases of every extension: Linux names are case-sensitive.
        QStringList patterns;
        for (const auto& kind : core::importSourceKinds())
            for (const std::string& extension : kind.extensions) {
                // The extension has to bring its own dot: ".txt" gives "*.txt" and "*.TXT".
                patterns << QStringLiteral("*") + qs(extension) << QStringLiteral("*") + qs(extension).toUpper();
            }
        const QString chosen = QFileDialog::getOpenFileName(this, uiText("Import manuscript"), QString(),
                                                            uiText("Manuscripts") + QStringLiteral(" (") +
                                                                patterns.join(u' ') + QStringLiteral(")"));
        if (!chosen.isEmpty()) path = chosen;
    }
    if (path) openFile(*path);
}

void ManuscriptImportSheet::openFile(const QString& path) {
    // One read at a time, since a second result would replace the first draft.
    if (reading_) return;
    readSource(quenbar::ImportSource{quenbar::ImportSource::file{path.toStdString()}});
}

void ManuscriptImportSheet::findChapters() {
    if (reading_ || paste_->toPlainText().trimmed().isEmpty()) return;
    readSource(quenbar::ImportSource{quenbar::ImportSource::text{paste_->toPlainText().toStdString()}});
}

void ManuscriptImportSheet::readSource(quenbar::ImportSource source) {
    // Set before showState(), so the find button is off and the busy bar on during the read. A
    // failed read sets error_ and leaves draft_ as it was.
    reading_ = true;
    error_.reset();
    showState();
    quenbar::background::run(
        this,
        [source = std::move(source)]() -> ReadResult {
            // The work holds only the source, not the sheet. A standard exception becomes a
            // string, so both outcomes reach the callback as one ReadResult.
            try {
                return std::make_shared<core::ImportDraft>(core::importLoadSource(source));
            } catch (const std::exception& error) {
                return std::string(error.what());
            }
        },
        [this](const ReadResult& result) {
            reading_ = false;
            // A sheet closed during the read drops what it found.
            if (closing_) {
                emit readEnded();
                return;
            }
            if (const auto* message = std::get_if<std::string>(&result)) {
                error_ = qs(*message);
                showState();
            } else {
                draft_ = std::get<std::shared_ptr<core::ImportDraft>>(result);
                quenbar::DraftView view = draft_->review();
                // The page has to exist before the next line, because title_ is created with it.
                if (screens_->count() == 1) screens_->addWidget(reviewScreen());
                title_->setText(qs(view.suggestedTitle));
                showReview(std::move(view));
            }
            emit readEnded();
        });
}

bool ManuscriptImportSheet::ask(Prompt prompt) {
    if (confirm_) return confirm_(prompt);
    const QString question =
        prompt == Prompt::join ? uiText("Join lines back into paragraphs?") : uiText("Discard your import and any chapter changes?");
    const Alert alert{question,
                      uiText("This cannot be undone."),
                      {{uiText("Cancel"), AlertButton::Role::cancel, {}},
                       {uiText("Continue"), AlertButton::Role::destructive, {}}},
                      std::nullopt,
                      {}};
    // Buttons count from 0 in the order given above, so 1 is Continue and any other answer means
    // no.
    return AlertPresenter::shared().run(alert).button == 1;
}

// Carries out the action without asking; callers put the question through ask() first.
void ManuscriptImportSheet::confirmPrompt(Prompt prompt) {
    switch (prompt) {
    case Prompt::discard:
        closing_ = true;
        QDialog::reject();
        break;
    case Prompt::startOver:
        // Both go before the title is cleared, because clear() can set off showState() through
        // textChanged. The pasted text stays in the chooser.
        draft_.reset();
        view_.reset();
        if (title_) title_->clear();
        error_.reset();
        showState();
        break;
    case Prompt::join:
        if (draft_) showReview(draft_->detectChapters());
        break;
    }
}

void ManuscriptImportSheet::finishImport() {
    if (!reviewing() || !import_->isEnabled()) return;
    // The answer may come after the sheet is deleted, so the callback holds a QPointer instead of
    // a bare pointer. When nothing was made, the sheet stays open with its draft.
    QPointer<ManuscriptImportSheet> self(this);
    model_.finishImport(draft_, title_->text().toStdString(), language_.toStdString(), [self](bool made) {
        if (made && self) {
            self->closing_ = true;
            self->accept();
        }
    });
    showState();
}

void ManuscriptImportSheet::cancel() {
    if (draft_) {
        if (ask(Prompt::discard)) confirmPrompt(Prompt::discard);
        return;
    }
    // Without a draft it closes at once; if a read is under way, closing_ makes its callback drop
    // the result.
    closing_ = true;
    QDialog::reject();
}

// Escape is Cancel's key: it asks first only while there is a draft, and a read
// under way does not hold it.
void ManuscriptImportSheet::reject() {
    // An agreed close goes straight through. QDialog::closeEvent calls reject() on a visible
    // dialog, so the window's own close passes here too.
    if (closing_) {
        QDialog::reject();
        return;
    }
    cancel();
}

// The window's own close does nothing while a draft or a read would be lost by it.
void ManuscriptImportSheet::closeEvent(QCloseEvent* event) {
    if (draft_ || reading_) {
        event->ignore();
        return;
    }
    closing_ = true;
    QDialog::closeEvent(event);
}

void ManuscriptImportSheet::dragEnterEvent(QDragEnterEvent* event) {
    // Any URL is welcomed here; dropEvent() then turns away one that is not a local file.
    if (!reading_ && !reviewing() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void ManuscriptImportSheet::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL counts, so dropping three files opens the first.
    if (reading_ || reviewing() || urls.isEmpty() || !urls.front().isLocalFile()) return;
    event->acceptProposedAction();
    openFile(urls.front().toLocalFile());
}
