/*
 * Searches a manuscript as the user types and lists the hits as buttons, each with its chapter and
 * the text around it. A change to the text or to either option is written to the caller's query
 * and state and runs search() at once, which hands its outcome to showResults(). Clicking a hit
 * passes its chapter, quote and occurrence to the callback given at construction. The query and
 * state are held by reference, so they must outlive this widget, and a new one made with them
 * starts where the last one stopped.
 */
#include "editorial/EditorialFind.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// One hit as a button the keyboard and a screen reader reach; its label wraps, since
// the context around a hit can be longer than the pane is wide.
class HitButton : public QAbstractButton {
public:
    // The label inside shows the text, and the button around it supplies focus, clicks and the
    // accessible name.
    HitButton(const quenbar::ManuscriptSearchHit& hit, QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("findHit"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // Named, not titled: a title would turn an ampersand in the text into a shortcut.
        setAccessibleName(qs(hit.chapterTitle) + QStringLiteral(" · ") + qs(hit.before) + qs(hit.quote) + qs(hit.after));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(Space::even(Space::hairline));
        auto* label = new QLabel(this);
        label->setWordWrap(true);
        label->setTextFormat(Qt::RichText);
        // Without this the label would be the target of the mouse, and clicks on the text might
        // not reach the button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The parts are escaped one by one because the label reads rich text. A "<" in the
        // manuscript thus stays a character, and the bold tags around the quote are the only
        // markup.
        label->setText(qs(hit.chapterTitle).toHtmlEscaped() + QStringLiteral(" · ") + qs(hit.before).toHtmlEscaped() +
                       QStringLiteral("<b>") + qs(hit.quote).toHtmlEscaped() + QStringLiteral("</b>") +
                       qs(hit.after).toHtmlEscaped());
        column->addWidget(label);
        followTheme(this, [label] { setTextColor(label, currentPalette().ink); });
    }

protected:
    // Draws only the focus frame, as the child label paints itself.
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus()) return;
        QPainter painter(this);
        painter.setPen(QPen(currentPalette().accent, 1, Qt::DotLine));
        // An outline one pixel wide reaches one pixel past the rectangle's width and height. For a
        // button 200 wide, a rectangle of 199 covers columns 0 to 199 and keeps the right edge
        // visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

}  // namespace

EditorialFind::EditorialFind(std::shared_ptr<quenbar::bindings::BookLibrary> library, std::string project,
                             QString& query, State& state, Choose choose, QWidget* parent)
    : QWidget(parent), library_(std::move(library)), project_(std::move(project)), query_(query), state_(state),
      choose_(std::move(choose)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    field_ = new QLineEdit(query_, this);
    field_->setPlaceholderText(uiText("Find in manuscript"));
    field_->setAccessibleName(uiText("Find in manuscript"));
    field_->setClearButtonEnabled(true);
    column->addWidget(field_);
    auto* options = new QHBoxLayout;
    matchCase_ = new QCheckBox(uiText("Match case"), this);
    // Both boxes take their stored state before their signals are connected, so restoring them
    // does not run a search.
    matchCase_->setChecked(state_.matchCase);
    wholeWord_ = new QCheckBox(uiText("Whole word"), this);
    wholeWord_->setChecked(state_.wholeWord);
    options->addWidget(matchCase_);
    options->addWidget(wholeWord_);
    options->addStretch(1);
    column->addLayout(options);
    results_ = new QWidget(this);
    column_ = new QVBoxLayout(results_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(Space::s);
    column->addWidget(results_);

    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        query_ = text;
        search();
    });
    connect(matchCase_, &QCheckBox::toggled, this, [this](bool on) {
        state_.matchCase = on;
        search();
    });
    connect(wholeWord_, &QCheckBox::toggled, this, [this](bool on) {
        state_.wholeWord = on;
        search();
    });
    // Runs once at the start, so a query carried over from before shows its hits without any
    // typing.
    search();
}

// An empty query and a failed search both pass on no results, which clears the list and the count.
// A search that succeeds without hits still shows its count label.
void EditorialFind::search() {
    if (query_.isEmpty()) return showResults(std::nullopt);
    std::optional<quenbar::ManuscriptSearchResults> results;
    try {
        results = library_->editorialTextSearch(project_, query_.toStdString(), state_.matchCase, state_.wholeWord);
    } catch (const std::exception&) {
        // A failed search shows nothing in its place.
    }
    showResults(results);
}

void EditorialFind::showResults(const std::optional<quenbar::ManuscriptSearchResults>& results) {
    // takeAt() only detaches the layout item, so the widget and the item are each deleted here.
    // Otherwise old hits would stay on screen as children of results_.
    while (auto* item = column_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The hits are replaced together with their buttons, so the index a button captures refers to
    // the list it was made from.
    hits_ = results ? results->hits : std::vector<quenbar::ManuscriptSearchHit>{};
    if (results) {
        auto* count = new QLabel(qs(results->countLabel), results_);
        count->setObjectName(QStringLiteral("findCount"));
        column_->addWidget(count);
        for (std::size_t i = 0; i < hits_.size(); ++i) {
            auto* entry = new HitButton(hits_[i], results_);
            connect(entry, &QAbstractButton::clicked, this, [this, i] { choose(i); });
            column_->addWidget(entry);
        }
    }
}

void EditorialFind::choose(std::size_t index) {
    if (index >= hits_.size()) return;
    const auto& hit = hits_[index];
    // The occurrence tells apart equal quotes within a chapter. The passage is a copy, so it stays
    // valid if the callback leads to a new search that replaces hits_.
    choose_(quenbar::Passage{hit.chapterId, hit.quote, hit.occurrence});
}
