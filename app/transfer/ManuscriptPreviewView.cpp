/*
 * Lays out the pickers, buttons and page view, then fills them from the core in two calls on a
 * worker. load() first asks for previewPdf's bytes, so pages can appear early, and then for
 * previewManuscript's result, which brings the chapters and the words label. Both answers change
 * members such as result_, pdf_ and loading_, and refresh() turns those members into what the
 * widgets show, so a change of state must be followed by refresh(). generation_ ties each answer
 * to the load that asked for it. The first show starts the loading, and each change of style
 * starts it again.
 */
#include "transfer/ManuscriptPreviewView.h"

#include <variant>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "BackgroundWork.h"
#include "controls/LeadingEdge.h"
#include "controls/Spinner.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "transfer/ReadThroughView.h"

namespace {

// Holds either the call's value or the exception it threw. An exception cannot leave the worker by
// itself, so it travels as a pointer and the receiver rethrows it.
template <typename T>
using Outcome = std::variant<T, std::exception_ptr>;

// A core call on a worker, its value or its failure handed back to the main thread.
template <typename T, typename Call, typename Done>
void runAside(QObject* owner, Call call, Done done) {
    quenbar::background::run(
        owner,
        [call]() -> Outcome<T> {
            // Catches everything, so the failure reaches done as an ordinary outcome and the
            // caller can still end its loading state.
            try {
                return call();
            } catch (...) {
                return std::current_exception();
            }
        },
        [done](const Outcome<T>& outcome) { done(outcome); });
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Type::body());
    return label;
}

}  // namespace

// The arguments are moved into members before the body runs, so the body must read copy_ and not
// copy. The first style comes from the bindings, and the refresh() at the end makes the pickers
// show it.
ManuscriptPreviewView::ManuscriptPreviewView(LibraryModel& model, std::shared_ptr<Library> library,
                                             quenbar::ProjectSummary book, quenbar::PreviewControls copy,
                                             QWidget* parent)
    : QWidget(parent),
      model_(model),
      library_(std::move(library)),
      book_(std::move(book)),
      copy_(std::move(copy)),
      style_(quenbar::bindings::sampleProposedEdit()) {
    setObjectName("manuscriptPreview");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);

    auto* title = new QLabel(QString::fromStdString(copy_.title), this);
    title->setFont(Type::pageTitle());
    alignToLeadingEdge(title);
    column->addWidget(title);

    auto* pickers = new QHBoxLayout();
    pickers->setSpacing(Space::s);
    typeface_ = new QComboBox(this);
    typeface_->setObjectName("previewTypeface");
    // Each item carries its enum value as an int. pick casts it back and refresh() finds the item
    // by it, so the order of the items does not matter.
    for (const auto& choice : copy_.typefaces)
        typeface_->addItem(QString::fromStdString(choice.label), static_cast<int>(choice.typeface));
    spacing_ = new QComboBox(this);
    spacing_->setObjectName("previewSpacing");
    spacing_->setToolTip(QString::fromStdString(copy_.spacingTooltip));
    spacing_->addItem(QString::fromStdString(copy_.doubleLabel), static_cast<int>(quenbar::PreviewSpacing::double_));
    spacing_->addItem(QString::fromStdString(copy_.oneAndHalfLabel),
                      static_cast<int>(quenbar::PreviewSpacing::oneAndHalf));
    size_ = new QComboBox(this);
    size_->setObjectName("previewSize");
    size_->addItem(QString::fromStdString(copy_.twelveLabel), static_cast<int>(quenbar::PreviewSize::twelve));
    size_->addItem(QString::fromStdString(copy_.fourteenLabel), static_cast<int>(quenbar::PreviewSize::fourteen));
    pickers->addWidget(caption(uiText("Typeface"), this));
    pickers->addWidget(typeface_);
    pickers->addSpacing(Space::s);
    pickers->addWidget(caption(QString::fromStdString(copy_.spacingTooltip), this));
    pickers->addWidget(spacing_);
    pickers->addSpacing(Space::s);
    pickers->addWidget(caption(uiText("Size"), this));
    pickers->addWidget(size_);
    pickers->addStretch(1);
    column->addLayout(pickers);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(Space::s);
    chapters_ = new QToolButton(this);
    chapters_->setObjectName("previewChapters");
    chapters_->setText(QString::fromStdString(copy_.chaptersLabel));
    chapters_->setPopupMode(QToolButton::InstantPopup);
    // The menu starts empty and refresh() refills it from the chapters of result_.
    chapters_->setMenu(new QMenu(chapters_));
    print_ = new QPushButton(QString::fromStdString(copy_.printLabel), this);
    print_->setObjectName("previewPrint");
    print_->setToolTip(QString::fromStdString(copy_.printTooltip));
    reading_ = new QPushButton(QString::fromStdString(copy_.readingViewLabel), this);
    reading_->setObjectName("previewReadingView");
    spinner_ = new Spinner(this);
    count_ = new QLabel(this);
    count_->setObjectName("preview-count");
    count_->setFont(Type::body());
    lastPage_ = new QPushButton(uiText("Last page"), this);
    lastPage_->setObjectName("previewLastPage");
    lastPage_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    actions->addWidget(chapters_);
    actions->addWidget(print_);
    actions->addWidget(reading_);
    actions->addWidget(spinner_);
    actions->addWidget(count_);
    actions->addWidget(lastPage_);
    actions->addStretch(1);
    column->addLayout(actions);

    pages_ = new PdfPages(this);
    column->addWidget(pages_, 1);
    empty_ = new QLabel(QString::fromStdString(copy_.empty), this);
    empty_->setObjectName("previewEmpty");
    empty_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(empty_);
    column->addStretch(0);

    // Starts from a copy of the current style, so anything in it that the three pickers do not set
    // is kept.
    const auto pick = [this] {
        quenbar::PreviewStyle chosen = style_;
        chosen.typeface = static_cast<quenbar::PreviewTypeface>(typeface_->currentData().toInt());
        chosen.spacing = static_cast<quenbar::PreviewSpacing>(spacing_->currentData().toInt());
        chosen.size = static_cast<quenbar::PreviewSize>(size_->currentData().toInt());
        setStyle(chosen);
    };
    // activated fires only when the user chooses. The setCurrentIndex calls in refresh() therefore
    // do not come back here and start another load.
    connect(typeface_, &QComboBox::activated, this, pick);
    connect(spacing_, &QComboBox::activated, this, pick);
    connect(size_, &QComboBox::activated, this, pick);
    connect(print_, &QPushButton::clicked, this, &ManuscriptPreviewView::print);
    connect(reading_, &QPushButton::clicked, this, &ManuscriptPreviewView::openReadThrough);
    connect(lastPage_, &QPushButton::clicked, this, &ManuscriptPreviewView::showLastPage);
    followTheme(this, [this] {
        const Palette& palette = currentPalette();
        empty_->setStyleSheet(QStringLiteral("color: %1;").arg(palette.muted.name()));
    });
    refresh();
}

ManuscriptPreviewView::~ManuscriptPreviewView() = default;

QWidget* ManuscriptPreviewView::readerWindow() const { return reader_.get(); }

// Waits for the first show before asking the core for pages; started_ keeps later shows from
// loading again.
void ManuscriptPreviewView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!started_) {
        started_ = true;
        load();
    }
}

// An equal style returns early, so choosing the current item again costs no load. Otherwise the
// pickers are brought in line before the new pages are asked for.
void ManuscriptPreviewView::setStyle(const quenbar::PreviewStyle& style) {
    if (style == style_) return;
    style_ = style;
    refresh();
    load();
}

// Replaces the shown document; no bytes means no document at all. The old one goes through
// deleteLater because pages_ still shows it until refresh() hands over the new one, so callers
// must refresh before returning to the event loop.
void ManuscriptPreviewView::showPdf(const std::vector<uint8_t>& bytes) {
    if (pdf_) pdf_->deleteLater();
    pdf_ = bytes.empty() ? nullptr
                         : new PdfDocument(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<qsizetype>(bytes.size())),
                                           this);
}

// Saves pending edits first, so that the core reads the current text, and gives up if that fails.
// The second core call is started from the first one's callback, so the two never overlap within
// one load.
void ManuscriptPreviewView::load() {
    if (!library_ || !model_.flushPendingSave()) return;
    // A newer load takes over: whatever an older one brings back is dropped.
    const int generation = ++generation_;
    loading_ = true;
    refresh();
    // The worker gets its own copies and a share in the library, so it reads no members of this
    // widget while the main thread may be changing them.
    const std::string author = model_.authorName();
    const auto library = library_;
    const std::string id = book_.id;
    const quenbar::PreviewStyle style = style_;
    runAside<std::vector<uint8_t>>(
        this, [library, id, style, author] { return library->previewPdf(id, style, author); },
        [this, generation, library, id, style, author](const Outcome<std::vector<uint8_t>>& titlePage) {
            // Suppose load 1 is running when a new style starts load 2: the answer to 1 finds
            // generation_ at 2 and is dropped. loading_ stays true, because it now belongs to load
            // 2.
            if (generation != generation_) return;
            if (const auto* failure = std::get_if<std::exception_ptr>(&titlePage)) {
                // Rethrown inside runAlerting so that the model deals with the failure. The
                // previous pages and result_ stay as they were, and the second call is not made.
                model_.runAlerting([&] { std::rethrow_exception(*failure); });
                loading_ = false;
                refresh();
                return;
            }
            // The old chapters, count and destination belong to the previous pages. Clearing them
            // keeps the count hidden and the chapter menu empty until the second answer arrives.
            result_.reset();
            destination_ = {};
            showPdf(std::get<std::vector<uint8_t>>(titlePage));
            refresh();
            runAside<quenbar::ManuscriptPreview>(
                this, [library, id, style, author] { return library->previewManuscript(id, style, author); },
                [this, generation](const Outcome<quenbar::ManuscriptPreview>& preview) {
                    // Checked again, since a newer load may have begun while this second call ran.
                    if (generation != generation_) return;
                    if (const auto* failure = std::get_if<std::exception_ptr>(&preview)) {
                        // The pages from the first call stay on show, but without result_ there is
                        // no count and no chapter menu.
                        model_.runAlerting([&] { std::rethrow_exception(*failure); });
                    } else {
                        result_ = std::get<quenbar::ManuscriptPreview>(preview);
                        // An empty book drops the first call's pages too, which lets refresh()
                        // show the empty text instead.
                        showPdf(result_->empty ? std::vector<uint8_t>() : result_->pdf);
                        destination_ = {};
                    }
                    // Cleared before refresh(), which enables the buttons and passes on the words
                    // label only when nothing is loading. loaded() comes last, so its listeners
                    // see the finished state.
                    loading_ = false;
                    refresh();
                    emit loaded();
                });
        });
}

// Derives the widgets' state from the members alone, so it can be called at any time, including
// before the first load.
void ManuscriptPreviewView::refresh() {
    typeface_->setCurrentIndex(typeface_->findData(static_cast<int>(style_.typeface)));
    spacing_->setCurrentIndex(spacing_->findData(static_cast<int>(style_.spacing)));
    size_->setCurrentIndex(size_->findData(static_cast<int>(style_.size)));

    QMenu* menu = chapters_->menu();
    menu->clear();
    if (result_) {
        for (int i = 0; i < static_cast<int>(result_->chapters.size()); ++i) {
            menu->addAction(QString::fromStdString(result_->chapters[static_cast<size_t>(i)].title), this,
                            [this, i] { showChapter(i); });
        }
    }
    // Pages that did not open (the PDF module missing) are neither counted nor printed.
    const bool opened = pdf_ && pdf_->ready();
    print_->setEnabled(opened && !loading_);
    spinner_->setVisible(loading_);
    const bool counted = result_ && opened;
    const int pageCount = pdf_ ? pdf_->pageCount() : 0;
    count_->setVisible(counted);
    lastPage_->setVisible(counted);
    // With 12 pages and the label "3,400 words", the untranslated pattern gives "12 pages · 3,400
    // words". The label goes in last, so its own text is not searched for the number's
    // placeholder.
    if (counted) {
        count_->setText(uiText("%lld pages · %@")
                            .replace(QStringLiteral("%lld"), QLocale().toString(pageCount))
                            .replace(QStringLiteral("%@"), QString::fromStdString(result_->wordsLabel)));
    }
    // With a single page there is no other page to jump to.
    lastPage_->setEnabled(pageCount >= 2 && !loading_);
    // Depends on having a document, not on its having opened, so that PdfPages can show its notice
    // when the module is missing.
    pages_->setVisible(pdf_ != nullptr);
    empty_->setVisible(!pdf_ && result_ && result_->empty);
    // Held back until the load has ended. PdfPages uses the label to find the last line of the
    // text and to record a measurement, and neither should happen on the first call's pages.
    std::optional<QString> label;
    if (!loading_ && result_) label = QString::fromStdString(result_->wordsLabel);
    pages_->showDestination(pdf_, destination_, navigation_, label);
}

// The raised number marks a new request. Without it, choosing the same chapter again after
// scrolling away would look like an ordinary refresh and would not move the view.
void ManuscriptPreviewView::navigate(PreviewDestination destination) {
    destination_ = destination;
    ++navigation_;
    refresh();
}

// The index is checked against the current result_, as there may be none during a load. The
// chapter's page counts from 0, as PdfPages expects.
void ManuscriptPreviewView::showChapter(int index) {
    if (!result_ || index < 0 || index >= static_cast<int>(result_->chapters.size())) return;
    navigate({PreviewDestination::Kind::page, static_cast<int>(result_->chapters[static_cast<size_t>(index)].page)});
}

// Follows the button's state, so a direct call is also refused during a load or with fewer than
// two pages. The page number given is unused: PdfPages works out the last page itself.
void ManuscriptPreviewView::showLastPage() {
    if (!lastPage_->isEnabled()) return;
    navigate({PreviewDestination::Kind::ending, 0});
}

bool ManuscriptPreviewView::printTo(QPrinter& printer) { return pdf_ && pdf_->printTo(printer); }

void ManuscriptPreviewView::print() {
    if (pdf_) pdf_->print(this);
}

// Pending edits are saved first so that the text read includes them. If a window is already
// visible it is brought forward; a closed one is only hidden, and is replaced below.
void ManuscriptPreviewView::openReadThrough() {
    if (!library_ || !model_.flushPendingSave()) return;
    std::optional<quenbar::ReadThrough> read;
    if (!model_.runAlerting([&] { read = library_->previewReadThrough(book_.id); }) || !read) return;
    if (reader_ && reader_->isVisible()) {
        reader_->raise();
        reader_->activateWindow();
        return;
    }
    // Made without a parent, so reader_ is its sole owner and the window goes when this view does.
    reader_ = std::make_unique<ReadThroughView>(std::move(*read));
    reader_->setWindowFlag(Qt::Window);
    reader_->resize(850, 720);
    // Needs the size set above. On an available area of 1920 by 1040 at the origin, the centres
    // are (959, 519) and (424, 359), which puts the window's corner at (535, 160).
    if (const QScreen* screen = this->screen()) reader_->move(screen->availableGeometry().center() - reader_->rect().center());
    reader_->show();
    reader_->raise();
    reader_->activateWindow();
}
