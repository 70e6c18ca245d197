/*
 * Finds a text throughout one book, shows the matches by chapter and replaces them all once the
 * writer agrees. A change of the find text or the case box goes through inputsChanged to
 * startPreview, which drops the old preview and starts a short wait; runPreview then hands the
 * search to a background task, and showPreview draws what comes back. run_ numbers the starts, so
 * that an outcome from an earlier one is dropped. result_ and confirmedQuery_ are set and cleared
 * together, and replacing is offered while they match the fields.
 */
#include "search/ManuscriptReplace.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <variant>

#include "BackgroundWork.h"
#include "controls/LeadingEdge.h"
#include "library/LibraryModel.h"
#include "search/ChapterMatchRow.h"
#include "search/FieldStyle.h"
#include "controls/AlertPresenter.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

using Outcome = std::variant<quenbar::FindResults, std::string>;

}  // namespace

// The model is kept as a reference, so it must outlive the sheet. The library is shared, and a
// running preview holds its own share of it.
ManuscriptReplace::ManuscriptReplace(std::shared_ptr<Library> db, std::string book, LibraryModel& model,
                                     QWidget* parent)
    : Sheet(uiText("Find & replace"), parent), db_(std::move(db)), book_(std::move(book)), model_(model) {
    setObjectName(QStringLiteral("manuscript-replace"));
    setMinimumSize(480, 360);
    resize(560, 520);

    layout()->setContentsMargins(20, 20, 20, 20);
    layout()->setSpacing(Space::m);
    QVBoxLayout* column = body();
    column->setSpacing(Space::m);
    close_ = setCloseControl(uiText("Close"));

    find_ = new QLineEdit(this);
    find_->setObjectName(QStringLiteral("find-text"));
    find_->setPlaceholderText(uiText("Find text"));
    find_->setAccessibleName(find_->placeholderText());
    column->addWidget(find_);
    // The writer opens the sheet to type: the find text, not "Close", takes the keys.
    find_->setFocus();
    replacement_ = new QLineEdit(this);
    replacement_->setObjectName(QStringLiteral("replacement-text"));
    replacement_->setPlaceholderText(uiText("Replacement text"));
    replacement_->setAccessibleName(replacement_->placeholderText());
    column->addWidget(replacement_);
    matchCase_ = new QCheckBox(uiText("Match case"), this);
    column->addWidget(matchCase_);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("replace-summary"));
    // Plain, so that a text holding < or & shows as written and is not read as markup.
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    alignToLeadingEdge(summary_);
    column->addWidget(summary_);
    list_ = new QScrollArea(this);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setWidgetResizable(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_ = new QWidget(list_);
    rowLayout_ = new QVBoxLayout(rows_);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(Space::hairline);
    // The stretch stays the last item: showPreview clears the layout down to it and inserts rows
    // before it, which keeps a short list at the top.
    rowLayout_->addStretch(1);
    list_->setWidget(rows_);
    column->addWidget(list_, 1);
    // Where the preview stands while there is none for the fields as they are.
    spacer_ = new QWidget(this);
    spacer_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Has the same stretch as the list it stands in for, so the fields above do not move when the
    // two change places.
    column->addWidget(spacer_, 1);

    messageLine_ = new QLabel(this);
    messageLine_->setObjectName(QStringLiteral("replace-message"));
    messageLine_->setTextFormat(Qt::PlainText);
    messageLine_->setWordWrap(true);
    messageLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    messageLine_->setFont(Type::caption());
    alignToLeadingEdge(messageLine_);
    column->addWidget(messageLine_);

    replace_ = addActionButton(SheetAction::primary, uiText("Replace all in manuscript"));
    replace_->setObjectName(QStringLiteral("replace-all"));
    connect(replace_, &QPushButton::clicked, this, &ManuscriptReplace::confirmReplace);

    debounce_ = new QTimer(this);
    // Fires once per start, and startPreview stops it first. Keys at 0, 80 and 150 ms thus lead to
    // one search, at about 270 ms.
    debounce_->setSingleShot(true);
    debounce_->setInterval(debounceMs);
    connect(debounce_, &QTimer::timeout, this, [this] {
        runPreview(run_, quenbar::FindQuery{find_->text().toStdString(), matchCase_->isChecked()});
    });
    // The replacement text is not part of the preview.
    connect(find_, &QLineEdit::textChanged, this, &ManuscriptReplace::inputsChanged);
    connect(matchCase_, &QCheckBox::toggled, this, &ManuscriptReplace::inputsChanged);

    followTheme(this, [this] { restyle(); });
    // Comes last, as it calls showPreview, which needs the widgets made above. While the find text
    // is empty it sets the blank state and starts no wait.
    startPreview();
}

ManuscriptReplace::~ManuscriptReplace() = default;

// Both optionals are tested first, as the comparisons read through confirmedQuery_. After a
// preview of "sea", the field text "seal" makes this false.
bool ManuscriptReplace::previewCurrent() const {
    return result_ && confirmedQuery_ && qs(confirmedQuery_->text) == find_->text() &&
           confirmedQuery_->caseSensitive == matchCase_->isChecked();
}

void ManuscriptReplace::inputsChanged() {
    // An unset started_ is unequal to any tuple, so it counts as a change too.
    if (started_ != std::tuple{find_->text(), matchCase_->isChecked(), revision_}) startPreview();
}

void ManuscriptReplace::startPreview() {
    // A new run supersedes the one before it, waiting or under way.
    ++run_;
    // Stopped here and not just restarted below: an empty find text returns early, and a wait left
    // from the text before it would still fire.
    debounce_->stop();
    started_ = std::tuple{find_->text(), matchCase_->isChecked(), revision_};
    result_.reset();
    confirmedQuery_.reset();
    // With both optionals cleared, this hides the list and disables the button, so an outdated
    // preview cannot be confirmed during the wait.
    showPreview();
    if (find_->text().isEmpty()) return;
    debounce_->start();
}

// The work captures copies and not the sheet, so it touches no widget. An exception comes back as
// its message in the other half of Outcome.
void ManuscriptReplace::runPreview(quint64 run, quenbar::FindQuery query) {
    // The stored chapters are searched: the open chapter was written when the sheet opened.
    quenbar::background::run(this, [db = db_, book = book_, query]() -> Outcome {
        try {
            return db->findInBook(book, query, std::nullopt);
        } catch (const std::exception& error) {
            return LibraryModel::errorMessage(error);
        }
    }, [this, run, query](const Outcome& outcome) {
        // If run 4 ends after run_ has become 5, its outcome is dropped whole: no result, no
        // message and no signal.
        if (run != run_) return;
        if (const auto* found = std::get_if<quenbar::FindResults>(&outcome)) {
            result_ = *found;
            confirmedQuery_ = query;
        } else {
            // result_ is still empty from startPreview, so showPreview offers nothing to replace
            // after a failure.
            setMessage(qs(std::get<std::string>(outcome)));
        }
        showPreview();
        emit previewed();
    });
}

void ManuscriptReplace::showPreview() {
    const bool current = previewCurrent();
    summary_->setVisible(current);
    list_->setVisible(current);
    spacer_->setVisible(!current);
    while (rowLayout_->count() > 1) {
        QLayoutItem* item = rowLayout_->takeAt(0);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Later, as the row being clicked may be one of these.
            widget->deleteLater();
        }
        // takeAt hands over the layout item, and deleting it does not delete the widget, which is
        // dealt with above.
        delete item;
    }
    // The test of current comes first, as result_ may be empty without it.
    replace_->setEnabled(current && result_->total > 0);
    if (!current) return;
    summary_->setText(qs(result_->summary));
    int at = 0;
    for (const auto& chapter : result_->chapters) {
        auto* row = new ChapterMatchRow(chapter, rows_);
        // The chapter is captured as a copy, since the loop's reference points into result_, which
        // the next startPreview clears.
        connect(row, &ChapterMatchRow::clicked, this, [this, chapter] { openChapter(chapter); });
        rowLayout_->insertWidget(at++, row);
    }
}

std::vector<ChapterMatchRow*> ManuscriptReplace::chapterRows() const {
    std::vector<ChapterMatchRow*> rows;
    for (int i = 0; i < rowLayout_->count(); ++i)
        if (auto* row = qobject_cast<ChapterMatchRow*>(rowLayout_->itemAt(i)->widget())) rows.push_back(row);
    return rows;
}

void ManuscriptReplace::confirmReplace() {
    // Tested again although the button is disabled in these cases, because the method is public.
    if (!previewCurrent() || result_->total == 0) return;
    Alert alert;
    alert.title = uiText("Replace every match in this manuscript?");
    alert.buttons = {{uiText("Cancel"), AlertButton::Role::cancel, {}},
                     {uiText("Replace all"), AlertButton::Role::normal, {}}};
    // 1 is the place of "Replace all" in the list above, with "Cancel" at 0. Reordering the
    // buttons means changing this number.
    if (AlertPresenter::shared().run(alert).button == 1) replaceAll();
}

// Reads the query from the fields and leaves the check of the preview to confirmReplace. If the
// pending save cannot be written, nothing is replaced.
void ManuscriptReplace::replaceAll() {
    // What the writer typed last is written first, so it is replaced too and never overwritten.
    if (!model_.flushPendingSave()) return;
    std::vector<quenbar::ReplaceOutcome> outcomes;
    try {
        outcomes = db_->findReplaceAll(book_, quenbar::FindQuery{find_->text().toStdString(), matchCase_->isChecked()},
                                       replacement_->text().toStdString());
    } catch (const std::exception& error) {
        setMessage(qs(LibraryModel::errorMessage(error)));
        return;
    }
    // The stored text of the open chapter may now differ from the model's, so the model is told.
    if (const auto open = model_.openChapterID()) model_.chapterChanged(*open);
    quint64 replaced = 0;
    for (const auto& outcome : outcomes) replaced += outcome.replaced;
    setMessage(uiFormat("Replaced {count} matches.", {{"count", QLocale().toString(replaced)}}));
    // The fields are as before, so the revision alone makes the identity differ: ("sea", false, 0)
    // becomes ("sea", false, 1), and inputsChanged starts a new preview.
    ++revision_;
    inputsChanged();
}

// Copies what it needs before accept() closes the sheet, since the reference may belong to a row
// of it. Nothing after accept() uses a member.
void ManuscriptReplace::openChapter(const quenbar::ChapterMatches& matches) {
    LibraryModel& model = model_;
    const quenbar::ChapterMatches opened = matches;
    accept();
    model.selectChapter(opened.chapterId);
    // A chapter without spans clears the reveal; front() must not be called on an empty list.
    model.setSearchReveal(opened.spans.empty() ? std::nullopt : std::optional<quenbar::TextSpan>(opened.spans.front()));
    model.setSearchRevealRevision(model.searchRevealRevision() + 1);
}

void ManuscriptReplace::setMessage(const QString& text) {
    message_ = text;
    messageLine_->setText(text);
}

void ManuscriptReplace::restyle() {
    const Palette& colors = currentPalette();
    // Set on the sheet, so the rules reach both line edits inside it.
    setStyleSheet(searchFieldStyle(colors));
    setTextColor(messageLine_, colors.ink2);
    setTextColor(summary_, colors.ink);
    // The box's edge is drawn from its window colour, which on the sheet's own
    // background would leave it all but invisible in the dark look.
    QPalette box = matchCase_->palette();
    box.setColor(QPalette::Window, colors.borderStrong.lighter(140));
    box.setColor(QPalette::Base, colors.surface);
    matchCase_->setPalette(box);
}
