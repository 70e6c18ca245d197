#include "editorial/EditorialFind.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "BackgroundWork.h"
#include "text/UiText.h"
#include "theme/Theme.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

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
    column_->setSpacing(6);
    column->addWidget(results_);

    // A search that follows typing waits for a pause first.
    debounce_.setSingleShot(true);
    debounce_.setInterval(150);
    connect(&debounce_, &QTimer::timeout, this, &EditorialFind::search);
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        query_ = text;
        debounce_.start();
    });
    connect(matchCase_, &QCheckBox::toggled, this, [this](bool on) {
        state_.matchCase = on;
        search();
    });
    connect(wholeWord_, &QCheckBox::toggled, this, [this](bool on) {
        state_.wholeWord = on;
        search();
    });
    search();
}

QString EditorialFind::key() const {
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    return qs(project_) + u'\n' + query_ + u'\n' + flag(state_.matchCase) + u'\n' + flag(state_.wholeWord);
}

void EditorialFind::search() {
    debounce_.stop();
    newest_ = key();
    if (query_.isEmpty()) {
        showResults(std::nullopt);
        return;
    }
    using Results = std::optional<quenbar::ManuscriptSearchResults>;
    quenbar::background::run(this, [library = library_, project = project_, query = query_.toStdString(),
                       matchCase = state_.matchCase, wholeWord = state_.wholeWord]() -> Results {
        try {
            return library->editorialTextSearch(project, query, matchCase, wholeWord);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }, [this, asked = newest_](const Results& results) {
        if (asked == newest_) showResults(results);
    });
}

void EditorialFind::showResults(const std::optional<quenbar::ManuscriptSearchResults>& results) {
    while (auto* item = column_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    hits_ = results ? results->hits : std::vector<quenbar::ManuscriptSearchHit>{};
    if (results) {
        auto* count = new QLabel(qs(results->countLabel), results_);
        count->setObjectName(QStringLiteral("findCount"));
        column_->addWidget(count);
        const QString ink = currentPalette().ink.name();
        for (std::size_t i = 0; i < hits_.size(); ++i) {
            const auto& hit = hits_[i];
            auto* entry = new QLabel(results_);
            entry->setWordWrap(true);
            entry->setTextFormat(Qt::RichText);
            entry->setText(QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%3 · %4<b>%5</b>%6</a>")
                               .arg(QString::number(i), ink, qs(hit.chapterTitle).toHtmlEscaped(),
                                    qs(hit.before).toHtmlEscaped(), qs(hit.quote).toHtmlEscaped(),
                                    qs(hit.after).toHtmlEscaped()));
            entry->setAccessibleName(qs(hit.chapterTitle) + QStringLiteral(" · ") + qs(hit.before) + qs(hit.quote) +
                                     qs(hit.after));
            entry->setCursor(Qt::PointingHandCursor);
            connect(entry, &QLabel::linkActivated, this, [this](const QString& link) { choose(link.toULongLong()); });
            column_->addWidget(entry);
        }
    }
    emit shown();
}

void EditorialFind::choose(std::size_t index) {
    if (index >= hits_.size()) return;
    const auto& hit = hits_[index];
    choose_(quenbar::Passage{hit.chapterId, hit.quote, hit.occurrence});
}
