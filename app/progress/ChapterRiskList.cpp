/*
 * Reads risk rows on a worker and shows the first five, rebuilding the row widgets on each
 * display. Each refresh raises a generation number, and a result is taken only if it carries the
 * current one, so a slow old read cannot replace a newer one. The worker works on copies of the
 * library pointer and book and touches no member of the widget; its result goes back to a callback
 * that updates the members and redraws.
 */
#include "progress/ChapterRiskList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QShowEvent>
#include <QVBoxLayout>

#include "BackgroundWork.h"
#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

// What a worker hands back: the rows, or an error text when `rows` is empty, with the generation
// it was started for.
struct ChapterRiskList::Loaded {
    int generation = 0;
    std::optional<std::vector<quenbar::RiskRow>> rows;
    std::string error;
};

ChapterRiskList::ChapterRiskList(std::shared_ptr<quenbar::bindings::BookLibrary> db, std::string book, QWidget* parent)
    : QGroupBox(parent), db_(std::move(db)), book_(std::move(book)) {
    setObjectName(QStringLiteral("chapter-risk-list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::even(Space::xs));
    column->setSpacing(6);
    auto* header = new QHBoxLayout();
    auto* title = new QLabel(uiText("Chapter revision risks"), this);
    title->setFont(Type::headline());
    header->addWidget(title);
    header->addStretch(1);
    refresh_ = new StyledButton(ButtonKind::quiet, uiText("Refresh"), this);
    connect(refresh_, &StyledButton::clicked, this, &ChapterRiskList::refresh);
    header->addWidget(refresh_);
    column->addLayout(header);
    message_ = new QLabel(this);
    message_->setFont(Type::caption());
    message_->setWordWrap(true);
    message_->hide();
    column->addWidget(message_);
    list_ = new QVBoxLayout();
    list_->setSpacing(Space::xs);
    column->addLayout(list_);
    // The row labels get their colours while they are built, so a theme change has to build them
    // again.
    followTheme(this, [this, title] {
        setTextColor(title, currentPalette().ink);
        display();
    });
    display();
}

// A spontaneous show event comes from the window system, for example when a minimised window is
// restored, and does not start a new read.
void ChapterRiskList::showEvent(QShowEvent* event) {
    QGroupBox::showEvent(event);
    // The chapters may have changed while the box was out of view.
    if (!event->spontaneous()) refresh();
}

// Blocks until the read held in `task_` has ended, so closing the box can take as long as that
// read.
ChapterRiskList::~ChapterRiskList() { task_.waitForFinished(); }

void ChapterRiskList::refresh() {
    loading_ = true;
    refresh_->setEnabled(false);
    // The button is off during a read, but coming into view can still start another. If read 1 is
    // running when read 2 starts, the number is 2; the result of 1 is then dropped and leaves the
    // loading state on until 2 arrives.
    const int generation = ++generation_;
    // Without a library there is nothing to read: the rows already held are shown and the button
    // comes back on.
    if (!db_) {
        loading_ = false;
        display();
        return;
    }
    task_ = quenbar::background::run(
        this,
        [db = db_, book = book_, generation] {
            auto loaded = std::make_shared<Loaded>();
            loaded->generation = generation;
            try {
                loaded->rows = db->statusBoardSignals(book);
            } catch (const std::exception& error) {
                // A failure travels back as text in the same object, so success and failure take
                // one path to the callback.
                loaded->error = LibraryModel::errorMessage(error);
            }
            return loaded;
        },
        [this](const std::shared_ptr<Loaded>& loaded) {
            // A newer refresh replaced this one.
            if (!loaded || loaded->generation != generation_) return;
            // A failed read keeps the earlier rows and shows the error above them. Success empties
            // the message, which display() then hides.
            if (loaded->rows) {
                rows_ = *loaded->rows;
                message_->clear();
            } else {
                message_->setText(QString::fromStdString(loaded->error));
            }
            loading_ = false;
            display();
        });
}

void ChapterRiskList::display() {
    const Palette& colors = currentPalette();
    refresh_->setEnabled(!loading_);
    message_->setVisible(!message_->text().isEmpty());
    setTextColor(message_, colors.muted);
    // Taking an item out of the layout deletes neither it nor its widget, so both are deleted
    // here.
    while (auto* item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The rows keep the order they came in, with no sorting here, so the first five must already
    // be the ones that matter.
    for (size_t i = 0; i < rows_.size() && i < 5; ++i) {
        const auto& row = rows_[i];
        auto* line = new QWidget(this);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* order = new QLabel(QString::fromStdString(row.orderLabel), line);
        order->setFont(Type::body());
        setTextColor(order, colors.muted);
        auto* title = new QLabel(QString::fromStdString(row.title), line);
        title->setFont(Type::body());
        setTextColor(title, colors.ink);
        auto* risk = new QLabel(QString::fromStdString(row.level) + QStringLiteral(" · ") + QLocale().toString(row.score),
                                line);
        risk->setFont(Type::body());
        setTextColor(risk, colors.ink);
        layout->addWidget(order);
        layout->addWidget(title);
        layout->addStretch(1);
        layout->addWidget(risk);
        // One name for the whole line lets a screen reader speak it as a unit; rowTexts() returns
        // the same string.
        line->setAccessibleName(order->text() + " " + title->text() + " " + risk->text());
        list_->addWidget(line);
    }
}

QStringList ChapterRiskList::rowTexts() const {
    QStringList texts;
    for (int i = 0; i < list_->count(); ++i)
        if (auto* line = list_->itemAt(i)->widget()) texts << line->accessibleName();
    return texts;
}
