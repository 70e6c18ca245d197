/*
 * Shows a popup with a fact card for the selected words and a searchable list of the book's
 * entries. refresh() rebuilds the card and the list whole from the model, the selection and the
 * search text; it runs when the search, the library or the book changes, and with the theme. The
 * card's title and the entry buttons lead to openEntry(), which closes the panel and moves the
 * model to the story-bible screen.
 */
#include "bible/DraftReferencePanel.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "controls/LeadingEdge.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Joins the two with a middle dot: "Mara" and "Character" give "Mara · Character".
QString titled(const std::string& name, const std::string& typeLabel) {
    return qs(name) + QStringLiteral(" \u00b7 ") + qs(typeLabel);
}

// Names and facts come from the user's entries, so they are set as plain text and any markup in
// them shows as typed.
QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    alignToLeadingEdge(label);
    return label;
}

// Layout items go at once, so the layout is empty on return, but widgets go through deleteLater():
// a button whose click leads to a refresh can still finish its own signal. Until the event loop
// deletes them, the old widgets remain children of their parent.
void clear(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
}

}  // namespace

DraftReferencePanel::DraftReferencePanel(LibraryModel& model, std::string selected, QWidget* parent)
    : QFrame(parent, Qt::Popup), model_(model), selected_(std::move(selected)) {
    setObjectName("draftReferencePanel");
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(panelWidth, panelHeight);
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::even(Space::l));
    column->setSpacing(10);
    auto* title = plainLabel(uiText("Story bible"), Type::headline(), this);
    column->addWidget(title);
    card_ = new QVBoxLayout;
    card_->setSpacing(Space::s);
    column->addLayout(card_);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(uiText("Search entries..."));
    connect(search_, &QLineEdit::textChanged, this, &DraftReferencePanel::refresh);
    // The lookups read the open library and the selected book.
    connect(&model_, &LibraryModel::libraryChanged, this, &DraftReferencePanel::refresh);
    connect(&model_, &LibraryModel::selectedBookIDChanged, this, &DraftReferencePanel::refresh);
    column->addWidget(search_);
    empty_ = plainLabel(QString(), Type::body(), this);
    column->addWidget(empty_);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    results_ = new QWidget(scroll);
    auto* resultsOuter = new QVBoxLayout(results_);
    resultsOuter->setContentsMargins(0, 0, 0, 0);
    resultColumn_ = new QVBoxLayout;
    resultColumn_->setSpacing(Space::s);
    resultsOuter->addLayout(resultColumn_);
    resultsOuter->addStretch(1);
    scroll->setWidget(results_);
    column->addWidget(scroll, 1);

    followTheme(this, [this, title] {
        const Palette& colors = currentPalette();
        // The rule names the object, so the border stays off the other frames inside, such as the
        // divider and the labels, which are QFrames too. The name must match the one set in the
        // constructor.
        setStyleSheet(QStringLiteral("QFrame#draftReferencePanel { background: %1; border: 1px solid %2; }")
                          .arg(colors.surfaceRaised.name(), colors.borderStrong.name()));
        setTextColor(title, colors.ink);
        // The card and list labels get their colours as they are built, so a new theme means
        // building them again.
        refresh();
    });
}

QList<StyledButton*> DraftReferencePanel::entryButtons() const {
    QList<StyledButton*> buttons;
    // Walks the layout and not the child widgets, which may still include buttons awaiting
    // deletion. The cast skips the summary labels that share the column.
    for (int i = 0; i < resultColumn_->count(); ++i)
        if (auto* button = qobject_cast<StyledButton*>(resultColumn_->itemAt(i)->widget())) buttons << button;
    return buttons;
}

void DraftReferencePanel::refresh() {
    clear(card_);
    clear(resultColumn_);
    // The button it pointed to has just been marked for deletion.
    factTitle_ = nullptr;
    empty_->hide();
    // The scroll area has made results_ a child of its viewport, so this hides the viewport while
    // the scroll area itself keeps its place in the column.
    results_->parentWidget()->setVisible(false);
    const auto library = model_.library();
    const auto book = model_.selectedBookID();
    search_->setVisible(library && book);
    if (!library || !book) return;
    const Palette& colors = currentPalette();

    std::optional<quenbar::FactCard> card;
    // With nothing selected there is no look-up, and the panel offers the search alone.
    if (!selected_.empty()) {
        try {
            card = library->bibleInText(*book, selected_);
        } catch (const std::exception&) {
            // No card for a look-up that fails.
        }
    }
    if (card) {
        factTitle_ = new StyledButton(ButtonKind::quiet, titled(card->name, card->typeLabel), this);
        // The id is copied for the handler, as `card` ends with this call.
        const std::string id = card->entryId;
        connect(factTitle_, &StyledButton::clicked, this, [this, id] { openEntry(id); });
        card_->addWidget(factTitle_, 0, Qt::AlignLeft);
        for (const auto& row : card->rows) {
            auto* fact = plainLabel(qs(row.label) + QStringLiteral(" \u00b7 ") + qs(row.value), Type::body(), this);
            fact->setObjectName(qs(row.label));
            setTextColor(fact, colors.ink2);
            card_->addWidget(fact);
        }
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        card_->addWidget(divider);
    }

    std::optional<quenbar::DockBible> dock;
    try {
        dock = library->bibleEntryCards(*book, search_->text().toStdString());
    } catch (const std::exception&) {
        // If the list cannot be read, the results stay hidden, but a card built above remains.
        return;
    }
    results_->parentWidget()->setVisible(true);
    // The text for an empty result comes with the answer, and its presence alone decides whether
    // the label shows.
    empty_->setVisible(dock->empty.has_value());
    if (dock->empty) empty_->setText(qs(*dock->empty));
    setTextColor(empty_, colors.muted);
    for (const auto& row : dock->rows) {
        auto* open = new StyledButton(ButtonKind::quiet, titled(row.name, row.typeLabel), results_);
        open->setObjectName("entryButton");
        const std::string id = row.id;
        connect(open, &StyledButton::clicked, this, [this, id] { openEntry(id); });
        resultColumn_->addWidget(open, 0, Qt::AlignLeft);
        if (row.summary) {
            auto* summary = plainLabel(qs(*row.summary), Type::caption(), results_);
            setTextColor(summary, colors.muted);
            resultColumn_->addWidget(summary);
        }
    }
}

void DraftReferencePanel::openEntry(const std::string& entryId) {
    // Deletion on close is deferred to the event loop, so model_ and entryId can still be used
    // after close().
    close();
    // The entry is set before the screen is shown, so the choice is already in the model when the
    // screen comes up.
    model_.setPlanningEntry(entryId);
    model_.showScreen("story-bible:");
}
