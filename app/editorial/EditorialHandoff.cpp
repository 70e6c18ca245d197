/*
 * Builds the client handoff panel and runs its actions against the library. refresh() rereads the
 * handoff and sets what is shown and enabled from it together with busy_, preview_, original_ and
 * the tick. Reports and Word copies go through startWork(), a detached call and endWork(), with
 * busy_ letting one run at a time. A Word copy takes two passes: pickOriginalWordFile() calls the
 * export without a target and keeps its result and path, then saveAnnotatedCopy() calls it again
 * with a target once the box is ticked.
 */
#include "editorial/EditorialHandoff.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ai_reports_service/DetachedCall.h"
#include "controls/LeadingEdge.h"
#include "text/UiText.h"
#include "theme/Spacing.h"

namespace core = quenbar::bindings;

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Sets the left-to-right order of the export buttons and is the index into exports_: the button at
// position i exports exportOrder[i]. The array, exports_ and the two loops over 4 must keep the
// same length.
constexpr quenbar::ReportFormat exportOrder[] = {quenbar::ReportFormat::pdf, quenbar::ReportFormat::docx,
                                                  quenbar::ReportFormat::csv, quenbar::ReportFormat::html};

// html leaves the switch and falls to the last return, so the function has a value to return on
// every path.
QString formatName(quenbar::ReportFormat format) {
    switch (format) {
        case quenbar::ReportFormat::pdf: return QStringLiteral("PDF");
        case quenbar::ReportFormat::docx: return QStringLiteral("DOCX");
        case quenbar::ReportFormat::csv: return QStringLiteral("CSV");
        case quenbar::ReportFormat::html: break;
    }
    return QStringLiteral("HTML");
}

// An exception_ptr cannot be read directly, so it is rethrown here to reach its what() text.
QString failureMessage(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
}

// Plain text is set because a QLabel otherwise guesses the format, and text from the library that
// looks like markup would be rendered as such.
QLabel* plainLine(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    alignToLeadingEdge(label);
    return label;
}

}  // namespace

EditorialHandoff::EditorialHandoff(std::shared_ptr<core::BookLibrary> library, quenbar::ReviewHeader header,
                                   QWidget* parent)
    : QWidget(parent), library_(std::move(library)), header_(std::move(header)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Everything sits in an inner widget so that refresh() can hide the whole section at once
    // while the outer widget stays in its parent's layout.
    body_ = new QWidget(this);
    outer->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::m);

    approved_ = plainLine(body_);
    column->addWidget(approved_);
    // Named above the field too: a filled field's placeholder no longer says what it holds.
    auto* introLabel = plainLine(body_);
    introLabel->setText(uiText("Report introduction"));
    column->addWidget(introLabel);
    intro_ = new QPlainTextEdit(body_);
    intro_->setPlaceholderText(uiText("Report introduction"));
    intro_->setAccessibleName(uiText("Report introduction"));
    intro_->setMaximumWidth(620);
    // The height follows the widget's font: with a line spacing of 16 it is 5 * 16 + 14 = 94
    // pixels.
    intro_->setFixedHeight(5 * fontMetrics().lineSpacing() + 14);
    column->addWidget(intro_);
    auto* saveIntro = new QPushButton(uiText("Save introduction"), body_);
    connect(saveIntro, &QPushButton::clicked, this, &EditorialHandoff::saveIntroduction);
    column->addWidget(saveIntro, 0, Qt::AlignLeft);
    exportNote_ = plainLine(body_);
    column->addWidget(exportNote_);
    auto* exportRow = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        const quenbar::ReportFormat format = exportOrder[i];
        exports_[i] = new QPushButton(QStringLiteral("Export ") + formatName(format), body_);
        // The format is captured by value, since the loop variable is gone by the time the button
        // is clicked.
        connect(exports_[i], &QPushButton::clicked, this, [this, format] { exportReport(format); });
        exportRow->addWidget(exports_[i]);
    }
    exportRow->addStretch(1);
    column->addLayout(exportRow);
    word_ = new QPushButton(uiText("Return an annotated Word copy"), body_);
    connect(word_, &QPushButton::clicked, this, &EditorialHandoff::pickOriginalWordFile);
    column->addWidget(word_, 0, Qt::AlignLeft);

    previewSection_ = new QWidget(body_);
    auto* preview = new QVBoxLayout(previewSection_);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->setSpacing(Space::s);
    summary_ = plainLine(previewSection_);
    preview->addWidget(summary_);
    // Kept as a member because each successful dry run empties it and fills it with that run's
    // warnings.
    warnings_ = new QVBoxLayout;
    warnings_->setSpacing(Space::xs);
    preview->addLayout(warnings_);
    checked_ = new QCheckBox(qs(core::manuscriptFileConfirmation(header_.versionLabel)), previewSection_);
    // The tick is one of the inputs of refresh(), which enables the save button from it.
    connect(checked_, &QCheckBox::toggled, this, &EditorialHandoff::refresh);
    preview->addWidget(checked_);
    saveCopy_ = new QPushButton(uiText("Save annotated copy"), previewSection_);
    connect(saveCopy_, &QPushButton::clicked, this, &EditorialHandoff::saveAnnotatedCopy);
    preview->addWidget(saveCopy_, 0, Qt::AlignLeft);
    column->addWidget(previewSection_);

    send_ = new QPushButton(uiText("Mark handoff as sent"), body_);
    connect(send_, &QPushButton::clicked, this, &EditorialHandoff::markHandoffSent);
    column->addWidget(send_, 0, Qt::AlignLeft);
    message_ = plainLine(body_);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(message_);

    // The introduction is read once, here, and not in refresh(), which runs after each action and
    // would otherwise overwrite text not yet saved. A failed read leaves the field empty.
    try {
        intro_->setPlainText(qs(library_->editorialToClientHandoff(header_.projectId).introduction));
    } catch (const std::exception&) {
    }
    refresh();
}

// Looks the format up in exportOrder, and gives null for one that has no button.
QPushButton* EditorialHandoff::exportButton(quenbar::ReportFormat format) const {
    for (int i = 0; i < 4; ++i)
        if (exportOrder[i] == format) return exports_[i];
    return nullptr;
}

void EditorialHandoff::refresh() {
    quenbar::Handoff handoff;
    // If the handoff cannot be read the whole section is hidden and nothing else is updated; the
    // next refresh that succeeds shows it again.
    try {
        handoff = library_->editorialToClientHandoff(header_.projectId);
    } catch (const std::exception&) {
        body_->hide();
        return;
    }
    body_->show();
    approved_->setText(qs(handoff.approvedLine));
    exportNote_->setText(qs(handoff.exportNote.value_or("")));
    exportNote_->setVisible(handoff.exportNote.has_value());
    for (auto* button : exports_) button->setEnabled(handoff.canExport && !busy_);
    word_->setEnabled(handoff.wordFindings > 0 && !busy_);
    // Both are needed: once a copy has been saved preview_ is empty, so the section goes away
    // although original_ is still set.
    previewSection_->setVisible(preview_ && original_);
    saveCopy_->setEnabled(checked_->isChecked() && !busy_);
    send_->setEnabled(!busy_);
}

void EditorialHandoff::setMessage(const QString& text) { message_->setText(text); }

// An empty result means the panel was cancelled, and callers then stop without a message.
// chooseSaveLocation, when set, takes the place of the panel.
std::optional<QString> EditorialHandoff::save(const QString& proposed) {
    if (chooseSaveLocation) return chooseSaveLocation(proposed);
    const QString chosen = QFileDialog::getSaveFileName(this, QString(), proposed);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

// Call this only after the file panels have returned a path, so that cancelling one never leaves
// the section busy. The refresh disables the buttons that start work.
void EditorialHandoff::startWork() {
    busy_ = true;
    refresh();
}

// Every detached call must end here, or busy_ stays set and the buttons stay disabled. No failure
// clears the message. The signal comes last, so listeners find busy() false and the widgets up to
// date.
void EditorialHandoff::endWork(const std::optional<QString>& failure) {
    busy_ = false;
    setMessage(failure.value_or(QString()));
    refresh();
    emit workEnded();
}

// Runs directly on the calling thread. When the library refuses the text, the field keeps it,
// since refresh() does not touch intro_.
void EditorialHandoff::saveIntroduction() {
    try {
        library_->editorialToClientSetIntro(header_.projectId, intro_->toPlainText().toStdString());
        setMessage(QString());
    } catch (const std::exception& error) {
        setMessage(QString::fromUtf8(error.what()));
    }
    refresh();
}

void EditorialHandoff::exportReport(quenbar::ReportFormat format) {
    if (busy_) return;
    const auto path = save(qs(core::editorialReportFileName(format)));
    if (!path) return;
    startWork();
    // The work captures copies of the library pointer, project and path, so it needs nothing from
    // the widget while it runs. Writing gives no value of its own, so true stands for success and
    // the other alternative of the outcome carries the exception.
    detachedCall<bool>(
        this,
        [library = library_, project = header_.projectId, target = path->toStdString(), format] {
            library->editorialToClientWriteReport(project, target, format);
            return true;
        },
        [this](const DetachedOutcome<bool>& outcome) {
            const auto* failure = std::get_if<std::exception_ptr>(&outcome);
            endWork(failure ? std::optional(failureMessage(*failure)) : std::nullopt);
        });
}

void EditorialHandoff::pickOriginalWordFile() {
    if (busy_) return;
    std::optional<QString> path;
    if (chooseOriginal) {
        path = chooseOriginal();
    } else {
        const QString chosen = QFileDialog::getOpenFileName(this, uiText("Return an annotated Word copy"), QString(),
                                                            QStringLiteral("Word (*.docx *.DOCX)"));
        if (!chosen.isEmpty()) path = chosen;
    }
    if (!path) return;
    startWork();
    // The missing target makes this the dry run: only the summary and warnings of the result are
    // used. The chosen path travels with the callback and reaches original_ only on success, so
    // that preview_ and original_ belong to the same file.
    detachedCall<quenbar::WordExport>(
        this,
        [library = library_, project = header_.projectId, source = path->toStdString(), revision = header_.revision] {
            return library->editorialWordExport(project, source, std::nullopt, {}, revision);
        },
        [this, chosen = *path](const DetachedOutcome<quenbar::WordExport>& outcome) {
            // A failed dry run keeps the earlier one, its file and its tick.
            if (const auto* failure = std::get_if<std::exception_ptr>(&outcome)) {
                endWork(failureMessage(*failure));
                return;
            }
            preview_ = std::get<quenbar::WordExport>(outcome);
            original_ = chosen;
            summary_->setText(qs(preview_->summaryLine));
            // takeAt() only detaches the item from the layout; the label and the item are separate
            // objects and both have to be deleted.
            while (auto* item = warnings_->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            for (const auto& warning : preview_->warnings) {
                auto* line = plainLine(previewSection_);
                line->setText(qs(warning));
                warnings_->addWidget(line);
            }
            // A tick given for an earlier file must not carry over to this one. If the box was
            // ticked this already triggers a refresh, with busy_ still true; endWork() then
            // refreshes again with it cleared.
            checked_->setChecked(false);
            endWork(std::nullopt);
        });
}

void EditorialHandoff::saveAnnotatedCopy() {
    // The button's state is checked again because the method is public and can be called without a
    // click.
    if (busy_ || !original_ || !checked_->isChecked()) return;
    const auto path = save(qs(core::editorialWordFileName(QFileInfo(*original_).fileName().toStdString())));
    if (!path) return;
    startWork();
    detachedCall<quenbar::WordExport>(
        this,
        [library = library_, project = header_.projectId, source = original_->toStdString(),
         target = path->toStdString(), revision = header_.revision] {
            return library->editorialWordExport(project, source, target, {}, revision);
        },
        [this](const DetachedOutcome<quenbar::WordExport>& outcome) {
            if (const auto* failure = std::get_if<std::exception_ptr>(&outcome)) {
                endWork(failureMessage(*failure));
                return;
            }
            // The editor picks the original again for another copy.
            preview_.reset();
            // With preview_ empty, the refresh inside endWork() hides the preview section.
            endWork(std::nullopt);
        });
}

// Runs on the calling thread. A refusal is shown in the message and changed() is not emitted, so
// the signal stands for a hand-off the library has accepted.
void EditorialHandoff::markHandoffSent() {
    if (busy_) return;
    try {
        library_->editorialToClientSend(header_.projectId);
    } catch (const std::exception& error) {
        setMessage(QString::fromUtf8(error.what()));
        refresh();
        return;
    }
    emit changed();
    setMessage(QString());
}
