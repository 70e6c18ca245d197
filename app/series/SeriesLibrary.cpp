/*
 * Shows either the list of series or the page of one series, and passes changes on to the library.
 * reload() reads page_ or tab_, depending on whether seriesID_ is set, and render() then builds a
 * fresh content widget from what is held. Changes go through perform(), which ends in reload(), so
 * references into the old records must not be used after it. The content widgets are thrown away
 * at each render(), so state that has to outlast them, such as the section or the form's text, is
 * kept here.
 */
#include "series/SeriesLibrary.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "controls/Sheet.h"
#include "library/LibraryModel.h"
#include "series/SeriesCardView.h"
#include "series/SeriesContinuityView.h"
#include "series/SeriesPageView.h"
#include "controls/AlertPresenter.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/TypeScale.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

}  // namespace

SeriesLibrary::SeriesLibrary(LibraryModel& model, QWidget* parent) : QScrollArea(parent), model_(model) {
    setObjectName(QStringLiteral("series-library"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(Space::even(Space::xl));
    auto* holder = new QWidget(page);
    // The content stops growing at 1000 pixels, however wide the window is.
    holder->setMaximumWidth(1000);
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column_ = new QVBoxLayout(holder);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // The stretch stays last; render() inserts the content at index 0, above it.
    column_->addStretch(1);
    row->addWidget(holder, 1, Qt::AlignTop);
    row->addStretch(0);
    // Comes before the two calls below because setWidget() turns the background fill on for the
    // page.
    setWidget(page);
    viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    // The content takes its colours when it is built, so a new theme needs a rebuild, but from the
    // records already held and without asking the library.
    followTheme(this, [this] { render(); });
    reload();
}

void SeriesLibrary::setSection(quenbar::SeriesPageTab section) {
    // Choosing the section already shown neither rebuilds the page nor emits stateChanged.
    if (section_ == section) return;
    section_ = section;
    render();
}

void SeriesLibrary::reload() {
    const auto library = model_.library();
    if (!library) return;
    // A call that throws does not reach its assignment, so the record read before stays in place.
    const bool loaded = model_.runAlerting([&] {
        if (seriesID_)
            page_ = library->seriesShow(*seriesID_);
        else
            tab_ = library->seriesTab();
    });
    // A page that cannot be read would be asked for again at every reload, so the
    // list would never come back: the list is meant again.
    if (!loaded && seriesID_) seriesID_.reset();
    render();
}

void SeriesLibrary::perform(const std::function<void(Library&)>& change) {
    const auto library = model_.library();
    if (!library) return;
    // After a failure neither the book list nor this screen is read again.
    if (!model_.runAlerting([&] { change(*library); })) return;
    model_.reloadBooks();
    reload();
}

void SeriesLibrary::openSeries(const quenbar::SeriesCard& card) {
    seriesID_ = card.id;
    // Set directly and not through setSection(), which would render before the new page is read. A
    // series opens on its characters, whichever section the last one was left on.
    section_ = quenbar::SeriesPageTab::characters;
    reload();
}

void SeriesLibrary::closeSeries() {
    // render() prefers page_ to tab_, so the page has to be emptied for the list to return.
    // Emptying seriesID_ makes reload() read the list.
    page_.reset();
    seriesID_.reset();
    reload();
}

void SeriesLibrary::moveBook(const quenbar::SeriesCard& card, int from, int to) {
    const int count = static_cast<int>(card.books.size());
    // Both positions must name an existing book; with an empty series the count is 0 and every
    // pair is refused.
    if (to < 0 || to >= count || from < 0 || from >= count) return;
    std::vector<std::string> order;
    for (const auto& book : card.books) order.push_back(book.id);
    // Copied out first, since the erase below shifts or destroys the element.
    const std::string moved = order[from];
    order.erase(order.begin() + from);
    // The position counts after the removal, so the book ends up exactly at it. Moving A from 0 to
    // 2 in A B C D leaves B C D, then gives B C A D. Moving it to 3 inserts at the end of the
    // three that remain.
    order.insert(order.begin() + to, moved);
    perform([&](Library& library) { library.seriesReorder(card.id, order); });
}

bool SeriesLibrary::dropBook(const QStringList& texts, const quenbar::SeriesCard& card, int position) {
    if (texts.isEmpty()) return false;
    // The first text is taken as the book id; further ones are ignored.
    const std::string id = texts.first().toStdString();
    const auto at = std::find_if(card.books.begin(), card.books.end(),
                                 [&](const quenbar::SeriesBook& book) { return book.id == id; });
    if (at == card.books.end()) return false;
    // The card may go with the reload the move makes.
    const quenbar::SeriesCard kept = card;
    // The index found in the original card also fits the copy, which lists the same books in the
    // same order.
    moveBook(kept, static_cast<int>(at - card.books.begin()), position);
    return true;
}

void SeriesLibrary::showCreateForm() {
    // One form at a time: a second request while it is open does nothing.
    if (createSheet_) return;
    creating_ = true;
    auto* sheet = new Sheet(uiText("Create a new series"), this);
    sheet->setObjectName(QStringLiteral("series-create"));
    sheet->setFixedWidth(420);
    auto* column = sheet->body();
    // Filled from title_, which follows the typing and is not cleared by Cancel, so an abandoned
    // draft is back when the form opens again. The description works the same way.
    auto* name = new QLineEdit(title_, sheet);
    name->setObjectName(QStringLiteral("series-title"));
    name->setPlaceholderText(uiText("Series title..."));
    column->addWidget(name);
    auto* about = new QPlainTextEdit(description_, sheet);
    about->setObjectName(QStringLiteral("series-description"));
    about->setPlaceholderText(uiText("Description (optional)"));
    about->setFixedHeight(64);
    // The field grows with its lines.
    connect(about->document(), &QTextDocument::contentsChanged, about, [about] {
        // With a line spacing of 16, up to three lines give 3 * 16 + 16 = 64 pixels, five give 96,
        // and from fourteen on the height stays at 240 and the text scrolls.
        const int lines = std::max(3, about->document()->lineCount());
        about->setFixedHeight(std::min(240, lines * about->fontMetrics().lineSpacing() + 16));
    });
    column->addWidget(about);
    sheet->setCloseControl(uiText("Cancel"));
    auto* create = sheet->addActionButton(SheetAction::primary, uiText("Create Series"));
    create->setObjectName(QStringLiteral("series-create-button"));
    const auto enable = [this, create] { create->setEnabled(!title_.trimmed().isEmpty()); };
    connect(name, &QLineEdit::textChanged, this, [this, enable](const QString& text) {
        title_ = text;
        enable();
    });
    connect(about, &QPlainTextEdit::textChanged, this, [this, about] { description_ = about->toPlainText(); });
    // click() does nothing on a disabled button, so Return with a blank title creates nothing.
    connect(name, &QLineEdit::returnPressed, create, &QPushButton::click);
    connect(create, &QPushButton::clicked, this, &SeriesLibrary::createSeries);
    connect(sheet, &QDialog::finished, this, [this] {
        creating_ = false;
        // The sheet is deleted some time after it closes, so the pointer is cleared here to let a
        // new form open at once.
        createSheet_.clear();
        emit stateChanged();
    });
    // Sets the first state of the button, which is enabled straight away when a kept title fills
    // the field.
    enable();
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    createSheet_ = sheet;
    sheet->open();
    emit stateChanged();
}

void SeriesLibrary::createSeries() {
    if (title_.trimmed().isEmpty()) return;
    const std::string title = title_.toStdString();
    const std::string description = description_.toStdString();
    perform([&](Library& library) { library.seriesCreate(title, description); });
    title_.clear();
    description_.clear();
    creating_ = false;
    // accept() fires the finished handler from showCreateForm(), which clears createSheet_.
    // Without an open form there is nothing to close, and creating_ has been reset above.
    if (createSheet_) createSheet_->accept();
    emit stateChanged();
}

void SeriesLibrary::confirmDelete(const quenbar::SeriesCard& card) {
    // Copied because the alert waits for an answer, and a reload in the meantime could replace the
    // record the card belongs to.
    const quenbar::SeriesCard deleting = card;
    const Alert alert{qs(deleting.deleteQuestion), {},
                      {AlertButton{uiText("Delete"), AlertButton::Role::destructive, {}},
                       AlertButton{uiText("Cancel"), AlertButton::Role::cancel, {}}},
                      std::nullopt, {}, std::nullopt};
    // 0 is the position of Delete in the button list above, so reordering that list would change
    // what this test means.
    if (AlertPresenter::shared().run(alert).button == 0) deleteSeries(deleting);
}

void SeriesLibrary::deleteSeries(const quenbar::SeriesCard& card) {
    const std::string id = card.id;
    perform([&](Library& library) { library.seriesDelete(id); });
}

void SeriesLibrary::checkContinuity() {
    // Without a ready AI configuration the click leads to the settings and no sheet is opened.
    if (!model_.writingAI().configuration().isReady()) {
        model_.setShowAISettings(true);
        return;
    }
    reviewSeries_ = true;
    presentContinuity();
    emit stateChanged();
}

void SeriesLibrary::presentContinuity() {
    // Needs an open series whose page has been read, and allows one sheet at a time.
    if (continuity_ || !seriesID_ || !page_ || !model_.library()) return;
    // The parent is this screen and not the content widget, so a render() while the sheet is open
    // does not take it down.
    auto* sheet = new SeriesContinuityView(model_.library(), qs(*seriesID_), qs(page_->title), model_, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this] {
        reviewSeries_ = false;
        emit stateChanged();
    });
    continuity_ = sheet;
    sheet->open();
}

void SeriesLibrary::render() {
    // The click that asked for this may come from inside the content being replaced.
    if (content_) {
        // The deletion is deferred, so the old content is hidden now to keep it from showing
        // beside the new one.
        content_->hide();
        content_->deleteLater();
    }
    content_ = nullptr;
    // The page wins when both records are held. With neither, as before the first successful read,
    // there is no content.
    if (page_)
        content_ = new SeriesPageView(*page_, *this);
    else if (tab_)
        content_ = listView();
    if (content_) column_->insertWidget(0, content_);
    emit stateChanged();
}

// Reads tab_ without a check, so it may be called only when tab_ is set, as render() ensures.
QWidget* SeriesLibrary::listView() {
    const Palette& colors = currentPalette();
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    auto* heading = plainLabel(uiText("Series"), Type::pageTitle(), list);
    setTextColor(heading, colors.ink);
    header->addWidget(heading);
    header->addStretch(1);
    auto* add = new StyledButton(ButtonKind::secondary, uiText("New Series"), list);
    add->setObjectName(QStringLiteral("series-new"));
    connect(add, &StyledButton::clicked, this, &SeriesLibrary::showCreateForm);
    header->addWidget(add, 0, Qt::AlignVCenter);
    column->addLayout(header);
    // The empty state adds its text and a second create button, which opens the same form as the
    // one in the header.
    if (const auto& empty = tab_->empty) {
        auto* title = plainLabel(qs(empty->title), Type::headline(), list);
        setTextColor(title, colors.ink);
        column->addWidget(title);
        auto* body = plainLabel(qs(empty->body), Type::body(), list);
        setTextColor(body, colors.muted);
        column->addWidget(body);
        auto* create = new StyledButton(ButtonKind::primary, qs(empty->create), list);
        create->setObjectName(QStringLiteral("series-empty-create"));
        connect(create, &StyledButton::clicked, this, &SeriesLibrary::showCreateForm);
        column->addWidget(create, 0, Qt::AlignLeft);
    }
    for (const auto& card : tab_->cards) column->addWidget(new SeriesCardView(card, *this, list));
    return list;
}
