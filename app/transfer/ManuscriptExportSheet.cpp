/*
 * Collects a format, an author and a destination, then runs one export at a time through the
 * model. chooseFile() makes a JobProgress, keeps it in progress_ and passes it to the model; a
 * timer reads its fraction for the bar, cancel() asks it to stop, and finish() takes the result. A
 * set progress_ is what counts as exporting, and showState() derives the bar, button and message
 * from it and error_, so it has to run after either changes. Closing, by Escape or the window, is
 * held off until progress_ is empty.
 */
#include "transfer/ManuscriptExportSheet.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "BackgroundWork.h"
#include "controls/LeadingEdge.h"
#include "controls/ProgressBar.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

constexpr int sheetWidth = 460;
constexpr int padding = Space::xl;
constexpr int pollMs = 150;

}  // namespace

ManuscriptExportSheet::ManuscriptExportSheet(LibraryModel& model, quenbar::ProjectSummary book,
                                             std::vector<quenbar::ExportFormatInfo> formats, QWidget* parent)
    // The book's title as it is, not an interface text.
    : Sheet(QStringLiteral("Export ") + qs(book.title), parent),
      model_(model),
      book_(std::move(book)),
      formats_(std::move(formats)) {
    setObjectName(QStringLiteral("manuscript-export"));
    setWindowTitle(uiText("Export"));
    setFixedWidth(sheetWidth);
    // The sheet follows its layout's size hint, so it grows and shrinks as the bar and the message
    // come and go.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    cancel_ = setCloseControl(uiText("Cancel"));
    // Fixed so a long title wraps inside the sheet's width.
    titleLabel()->setFixedWidth(sheetWidth - 2 * padding - cancel_->sizeHint().width() - Space::m);

    auto* rows = new QFormLayout;
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    rows->setVerticalSpacing(10);
    picker_ = new QComboBox(this);
    picker_->setAccessibleName(uiText("File format"));
    for (const auto& format : formats_) picker_->addItem(qs(format.label));
    rows->addRow(uiText("File format"), picker_);
    description_ = new QLabel(this);
    description_->setWordWrap(true);
    alignToLeadingEdge(description_);
    description_->setFont(Type::caption());
    rows->addRow(description_);
    author_ = new QLineEdit(this);
    author_->setAccessibleName(uiText("Author"));
    rows->addRow(uiText("Author"), author_);
    body()->addLayout(rows);

    bar_ = new ProgressBar(0, &Palette::accent, &Palette::border, 6, this);
    body()->addWidget(bar_);
    errorLabel_ = new QLabel(this);
    errorLabel_->setWordWrap(true);
    alignToLeadingEdge(errorLabel_);
    errorLabel_->setFont(Type::caption());
    errorLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body()->addWidget(errorLabel_);

    chooseButton_ = addActionButton(SheetAction::primary, uiText("Choose file…"));

    poll_ = new QTimer(this);
    poll_->setInterval(pollMs);
    connect(poll_, &QTimer::timeout, this, [this] {
        if (progress_) bar_->setFraction(progress_->fraction());
    });
    connect(picker_, &QComboBox::currentIndexChanged, this, &ManuscriptExportSheet::setIndex);
    connect(chooseButton_, &QAbstractButton::clicked, this, &ManuscriptExportSheet::chooseFile);
    choose_ = [this](const QString& name, const quenbar::ExportFormatInfo& format) {
        return saveDialog(this, name, format);
    };

    showFormat();
    showState();
    followTheme(this, [this] { restyle(); });
}

ManuscriptExportSheet::~ManuscriptExportSheet() = default;

// Serves outside callers and the picker's own signal. setIndex(2) from code sets index_,
// showFormat() moves the picker to 2, and the picker's signal calls setIndex(2) again, which finds
// the picker in place and stops there.
void ManuscriptExportSheet::setIndex(int index) {
    if (index < 0 || index >= int(formats_.size())) return;
    index_ = index;
    showFormat();
}

QString ManuscriptExportSheet::author() const { return author_->text(); }

void ManuscriptExportSheet::showEvent(QShowEvent* event) {
    Sheet::showEvent(event);
    // Filled at the first showing only, so showing the sheet again keeps what the writer typed.
    if (authorFilled_) return;
    authorFilled_ = true;
    author_->setText(qs(model_.authorName()));
}

void ManuscriptExportSheet::showFormat() {
    if (picker_->currentIndex() != index_) picker_->setCurrentIndex(index_);
    // With no formats index_ is still 0, so the bound is checked and the description stays empty.
    description_->setText(index_ < int(formats_.size()) ? qs(formats_[size_t(index_)].description) : QString());
}

void ManuscriptExportSheet::showState() {
    bar_->setVisible(exporting());
    chooseButton_->setEnabled(!exporting() && !formats_.empty());
    errorLabel_->setVisible(error_.has_value());
    errorLabel_->setText(error_.value_or(QString()));
}

void ManuscriptExportSheet::restyle() {
    const Palette& colors = currentPalette();
    setTextColor(description_, colors.muted);
    setTextColor(errorLabel_, colors.danger);
}

// Any suffix counts, not just the format's own: with the extension "docx", "novel" becomes
// "novel.docx" and "novel.txt" stays as it is. The extension comes without its dot.
QString ManuscriptExportSheet::withExtension(const QString& path, const QString& extension) {
    if (!QFileInfo(path).suffix().isEmpty()) return path;
    return path + u'.' + extension;
}

std::optional<QString> ManuscriptExportSheet::saveDialog(QWidget* parent, const QString& name,
                                                        const quenbar::ExportFormatInfo& format) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A label "Plain text" with the extension "txt" reads "Plain text (*.txt)".
    dialog.setNameFilter(qs(format.label) + QStringLiteral(" (*.") + qs(format.extension) + u')');
    dialog.setDefaultSuffix(qs(format.extension));
    dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void ManuscriptExportSheet::chooseFile() {
    if (exporting() || index_ >= int(formats_.size())) return;
    // Taken once, so the proposed name, the added extension and the export itself agree on the
    // format even if index_ changes while the dialog is open.
    const quenbar::ExportFormatInfo format = formats_[size_t(index_)];
    const QString name = qs(quenbar::bindings::exportDefaultFileName(book_.title, format.format));
    const auto chosen = choose_(name, format);
    if (!chosen || chosen->isEmpty()) return;
    const QString path = withExtension(*chosen, qs(format.extension));

    // A new object for each run; the callback holds its own reference, which finish() compares
    // with progress_ to recognise the run.
    auto progress = std::make_shared<quenbar::bindings::JobProgress>();
    progress_ = progress;
    // An earlier failure's message goes as the next attempt starts; a cancelled dialog leaves it
    // standing.
    error_.reset();
    bar_->setFraction(0);
    poll_->start();
    showState();
    quenbar::background::whenDone(
        this, model_.export_(book_.id, format.format, path.toStdString(), author().toStdString(), progress),
        [this, progress](const LibraryModel::ExportResult& result) { finish(progress, result); });
}

void ManuscriptExportSheet::finish(const std::shared_ptr<quenbar::bindings::JobProgress>& progress,
                                   const LibraryModel::ExportResult& result) {
    if (progress_ != progress) return;
    poll_->stop();
    // Emptied before showState() and the signal, so both find exporting() false.
    progress_.reset();
    if (const auto* failure = std::get_if<std::exception_ptr>(&result)) {
        // A cancelled export ends without a message.
        if (!progress->isCancelled()) {
            // An exception_ptr cannot be read directly, so it is rethrown to get at its message.
            try {
                std::rethrow_exception(*failure);
            } catch (const std::exception& error) {
                error_ = qs(LibraryModel::errorMessage(error));
            }
        }
        showState();
        emit exportEnded();
        return;
    }
    showState();
    emit exportEnded();
    done(QDialog::Accepted);
}

// A running export is only asked to stop here: progress_ stays set until finish() arrives, so a
// second call asks again rather than closing.
void ManuscriptExportSheet::cancel() {
    if (progress_) {
        progress_->cancel();
        return;
    }
    // The base version, since reject() on this class comes back to cancel().
    QDialog::reject();
}

void ManuscriptExportSheet::reject() { cancel(); }

void ManuscriptExportSheet::closeEvent(QCloseEvent* event) {
    // The window's own close cannot end the sheet while its export runs.
    if (exporting()) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent calls reject() on a visible dialog, which ends in cancel() with nothing
    // running.
    QDialog::closeEvent(event);
}

void ManuscriptExportSheet::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        chooseFile();
        return;
    }
    QDialog::keyPressEvent(event);
}
