/*
 * Shows a book's thread board as a page and sends edits back through the host. The constructor and
 * the host's reload signal both lead to reload, which runs readOnce; that fetches the board,
 * refreshes the headline, colour picker and section headers, and matches cards to threads by id. A
 * card for a new thread gets actions bound to that id, which write through the host. The view's
 * own edit methods leave board_ alone: only readOnce replaces it, so their results appear with a
 * later read.
 */
#include "planning/PlotThreadsView.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "controls/LeadingEdge.h"
#include "library/LibraryModel.h"
#include "planning/PageColumn.h"
#include "planning/PlanningView.h"
#include "planning/PlotThreadCard.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

// Preselected when the colour picker is filled for the first time; if the board does not offer it,
// the first entry is taken.
constexpr const char* firstColor = "#6366f1";
constexpr int pageWidth = 960;

// A new QPixmap starts with undefined pixels, so it is made transparent first; otherwise the
// corners around the circle would show garbage.
QIcon swatch(const QString& color) {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(color));
    painter.drawEllipse(pixmap.rect());
    return QIcon(pixmap);
}

// The edited text over the thread as the core holds it now, so a save never
// brings back an older description or colour. A thread that is gone saves nothing.
void saveThreadText(PlanningView::Library& library, const std::string& bookId, const std::string& threadId,
                    const std::string& text, bool isTitle) {
    // threadSave takes title, description and colour together, so the two values not being edited
    // must come from a fresh read. For a title edit the description and colour just read are
    // written back unchanged, with a missing description passed as an empty string.
    const quenbar::ThreadBoard board = library.threadsTimeline(bookId);
    for (const auto& section : board.sections)
        for (const auto& card : section.threads) {
            if (card.id != threadId) continue;
            library.threadSave(threadId, isTitle ? text : card.title,
                               isTitle ? card.description.value_or("") : text, card.color);
            return;
        }
}

}  // namespace

PlotThreadsView::PlotThreadsView(PlanningView& host) : QWidget(&host), host_(host) {
    setObjectName("plotThreads");
    const PageColumn layout = makePageColumn(this, uiText("Plot Threads"), Space::m);
    page_ = layout.page;
    QVBoxLayout* column = layout.column;
    headline_ = new QLabel(page_);
    headline_->setFont(Type::body());
    headline_->setWordWrap(true);
    alignToLeadingEdge(headline_);

    auto* form = new QWidget;
    auto* formStack = new QVBoxLayout(form);
    formStack->setSpacing(Space::s);
    formStack->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    title_ = new QLineEdit(form);
    title_->setPlaceholderText(uiText("Thread title"));
    title_->setAccessibleName(uiText("Thread title"));
    summary_ = new QLineEdit(form);
    summary_->setPlaceholderText(uiText("Description"));
    summary_->setAccessibleName(uiText("Description"));
    for (auto* input : {title_, summary_}) input->setMaximumWidth(480);
    auto* colorRow = new QHBoxLayout;
    colorRow->setSpacing(Space::s);
    auto* colorLabel = new QLabel(uiText("Color"), form);
    colorLabel->setFont(Type::body());
    color_ = new QComboBox(form);
    color_->setAccessibleName(uiText("Color"));
    colorRow->addWidget(colorLabel);
    colorRow->addWidget(color_);
    colorRow->addStretch(1);
    add_ = new StyledButton(ButtonKind::primary, uiText("Add thread"), form);
    formStack->addWidget(title_);
    formStack->addWidget(summary_);
    formStack->addLayout(colorRow);
    formStack->addWidget(add_, 0, Qt::AlignLeft);
    newThread_ = new DisclosureGroup(uiText("New plot thread"), form, page_);
    connect(title_, &QLineEdit::textChanged, this, &PlotThreadsView::updateAddButton);
    connect(add_, &StyledButton::clicked, this, &PlotThreadsView::addThread);
    // No text change has happened yet, so the button's first state has to be set by hand.
    updateAddButton();

    empty_ = new QLabel(page_);
    empty_->setFont(Type::body());
    empty_->setWordWrap(true);
    auto* sections = new QWidget(page_);
    sections_ = new QVBoxLayout(sections);
    sections_->setContentsMargins(0, Space::xs, 0, 0);
    sections_->setSpacing(Space::s);
    sections_->setAlignment(Qt::AlignTop);

    column->addWidget(headline_);
    column->addWidget(newThread_);
    column->addWidget(empty_);
    column->addWidget(sections);

    // Section headers are made later, in readOnce, which colours each new one itself; this
    // callback recolours those that exist when the theme changes.
    followTheme(this, [this] {
        const Palette& colors = currentPalette();
        setTextColor(headline_, colors.ink2);
        setTextColor(empty_, colors.muted);
        // The same rounded box as the plan fields of the cards below.
        for (auto* input : {title_, summary_})
            input->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3; "
                                                "border-radius: 6px; padding: 3px 5px; }")
                                     .arg(colors.ink.name(), colors.surface.name(), colors.borderStrong.name()));
        for (const auto& [status, header] : headers_) setTextColor(header, colors.ink);
    });
    connect(&host_, &PlanningView::reload, this, &PlotThreadsView::reload);
    reload();
}

// Only the width is fixed; the height still follows the layout.
QSize PlotThreadsView::sizeHint() const { return {pageWidth, QWidget::sizeHint().height()}; }

// The layout holds headers, cards and spacers. A spacer has no widget and a card is not a QLabel,
// so the cast lets just the headers through.
std::vector<QLabel*> PlotThreadsView::sectionHeaders() const {
    std::vector<QLabel*> shown;
    for (int i = 0; i < sections_->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(sections_->itemAt(i)->widget())) shown.push_back(label);
    return shown;
}

// Returns null when no card is held for the id. After a read that failed, the cards of the last
// successful one are still found here.
PlotThreadCard* PlotThreadsView::card(const std::string& threadId) const {
    const auto found = cards_.find(threadId);
    return found == cards_.end() ? nullptr : found->second;
}

// readOnce is called only from here, so two reads never overlap. It relies on that, because it
// empties cards_ while it works.
void PlotThreadsView::reload() {
    // A field's save can reload while a reload removes its card.
    rereading_.run([this] { readOnce(); });
}

void PlotThreadsView::readOnce() {
    // Cleared first, so a read that fails leaves no board: the page is hidden and the method
    // returns with the old cards kept for the next read.
    board_.reset();
    host_.read([&](PlanningView::Library& library) { board_ = library.threadsTimeline(host_.book().id); });
    page_->setVisible(board_.has_value());
    if (!board_) return;
    const quenbar::ThreadBoard& board = *board_;
    headline_->setText(QString::fromStdString(board.headline));
    headline_->setVisible(!board.headline.empty());

    // The picker is rebuilt only when the board's colours differ from its entries, so an ordinary
    // reload does not disturb the colour being chosen.
    std::vector<std::string> colors;
    for (int i = 0; i < color_->count(); ++i) colors.push_back(color_->itemText(i).toStdString());
    if (colors != board.colors) {
        const QString chosen = color_->count() ? color_->currentText() : QString(firstColor);
        color_->clear();
        for (const auto& color : board.colors) {
            const QString text = QString::fromStdString(color);
            color_->addItem(swatch(text), text);
        }
        // The former choice is found again by its text. findText gives -1 when that colour is
        // gone, and max turns this into entry 0.
        color_->setCurrentIndex(std::max(0, color_->findText(chosen)));
    }

    empty_->setVisible(board.empty.has_value());
    if (board.empty) empty_->setText(QString::fromStdString(board.empty->body));

    while (sections_->count()) delete sections_->takeAt(0);
    // Emptying the layout deleted only its items; headers and cards live on as children of the
    // parent widget. Each card used again moves from cards_ to kept, so whatever is left in cards_
    // at the end belongs to a vanished thread. With cards A, B, C and a board of A, C, D, kept
    // ends as A, C, D and B is left over.
    std::map<std::string, PlotThreadCard*> kept;
    for (const auto& section : board.sections) {
        // A reference to the map's slot: it is null the first time a status appears, and assigning
        // to header stores the new label for later reads.
        QLabel*& header = headers_[section.status];
        if (!header) {
            header = new QLabel(sections_->parentWidget());
            alignToLeadingEdge(header);
            header->setFont(Type::sectionTitle());
            setTextColor(header, currentPalette().ink);
        }
        header->setText(QString::fromStdString(section.label + " " + section.countLabel));
        header->show();
        // The gap separates sections, so the first one gets none.
        if (sections_->count()) sections_->addSpacing(Space::m);
        sections_->addWidget(header);
        for (const auto& thread : section.threads) {
            PlotThreadCard* card = nullptr;
            if (auto found = cards_.find(thread.id); found != cards_.end()) {
                card = found->second;
                cards_.erase(found);
                card->setCard(thread, board);
            } else {
                // The callbacks outlive this read, while thread refers into board_, which the next
                // read resets. They therefore hold copies of the ids.
                const std::string id = thread.id;
                const std::string bookId = host_.book().id;
                PlotThreadCard::Actions actions;
                actions.saveTitle = host_.textSave(
                    [id, bookId](PlanningView::Library& library, const std::string& text) {
                        saveThreadText(library, bookId, id, text, true);
                    });
                actions.saveDescription = host_.textSave(
                    [id, bookId](PlanningView::Library& library, const std::string& text) {
                        saveThreadText(library, bookId, id, text, false);
                    });
                // The result of run goes back to the card, which redraws its old state on false.
                actions.setStatus = [this, id](quenbar::ThreadStatus status) {
                    return host_.run([&](PlanningView::Library& library) { library.threadSetStatus(id, status); });
                };
                actions.setLinked = [this, id](const std::string& chapterId, bool linked) {
                    return host_.run(
                        [&](PlanningView::Library& library) { library.threadSetLinked(chapterId, id, linked); });
                };
                actions.remove = [this, id] { confirmDeletion(id); };
                card = new PlotThreadCard(host_.model(), thread, board, std::move(actions),
                                          sections_->parentWidget());
            }
            // A child created under a parent that is already visible stays hidden until it is
            // shown explicitly.
            card->show();
            sections_->addWidget(card);
            kept[thread.id] = card;
        }
    }
    // Deletion is deferred because the read may have been started from one of these cards, whose
    // signal handler is then still running. A reload caused by hiding a card only asks for another
    // round, so cards_ does not change under this loop.
    for (const auto& [id, gone] : cards_) {
        gone->hide();
        gone->deleteLater();
    }
    cards_ = std::move(kept);
}

// A title of spaces alone counts as empty here, while addThread passes the text on as typed.
void PlotThreadsView::updateAddButton() { add_->setEnabled(!title_->text().trimmed().isEmpty()); }

void PlotThreadsView::addThread() {
    const std::string title = title_->text().toStdString();
    const std::string summary = summary_->text().toStdString();
    const std::string color = color_->currentText().toStdString();
    const bool added = host_.run([&](PlanningView::Library& library) {
        library.threadAdd(host_.book().id, title, summary, color);
    });
    // A refused add keeps the typed text for another try. After a stored one, clearing the title
    // also disables the button through textChanged.
    if (!added) return;
    title_->clear();
    summary_->clear();
}

// Declining the question changes nothing. After a deletion the card itself is removed by the next
// read, not here.
void PlotThreadsView::confirmDeletion(const std::string& threadId) {
    if (!PlanningView::askToDelete(uiText("Delete this plot thread?"))) return;
    host_.run([&](PlanningView::Library& library) { library.threadDelete(threadId); });
}
