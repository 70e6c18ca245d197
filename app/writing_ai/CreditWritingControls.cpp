/*
 * Shows what a run costs and, where there is a choice, lets the writer pick the model. Showing the
 * control while its options are loading calls load(), whose answer goes through setOptions(), and
 * refresh() then selects the matching page. load_ numbers the fetches so that an answer overtaken
 * by a newer fetch, an options change or a hide is ignored. The chosen model id lives in the
 * WritingConnection, and its change signal brings the picker and price up to date.
 */
#include "writing_ai/CreditWritingControls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <algorithm>

#include "controls/ButtonStyles.h"
#include "controls/LeadingEdge.h"
#include "controls/Spinner.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// The values double as page indexes in the stack, so the insertWidget() calls in the constructor
// must run in this order: an index past the end would simply append.
enum Page { loadingPage, automaticPage, unavailablePage, availablePage, nothingPage };

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Type::body());
    alignToLeadingEdge(label);
    return label;
}

QWidget* row(QWidget* parent, std::initializer_list<QWidget*> items) {
    auto* page = new QWidget(parent);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::s);
    for (QWidget* item : items) {
        // Items are created without a parent; the page takes ownership of them here.
        item->setParent(page);
        layout->addWidget(item, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    return page;
}

}  // namespace

QString CreditWritingControls::priceText(int credits) {
    if (credits == 1) return uiText("1 credit per run");
    // The number is formatted for the locale and put in by hand, so 1200 reads "1,200 credits per
    // run" in US English.
    return uiText("%lld credits per run").replace(QStringLiteral("%lld"), QLocale().toString(credits));
}

CreditWritingControls::CreditWritingControls(WritingConnection& ai, QString feature, QWidget* parent)
    : QWidget(parent), ai_(ai), feature_(std::move(feature)), pages_(new QStackedWidget(this)),
      automaticPrice_(plainLabel(priceText(1), nullptr)), picker_(new QComboBox), price_(plainLabel({}, nullptr)),
      retry_(new StyledButton(ButtonKind::secondary, uiText("Retry"))) {
    setObjectName(QStringLiteral("credit-writing-controls"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    auto* gettingPrices = plainLabel(uiText("Getting credit prices…"), nullptr);
    auto* automatic = plainLabel(uiText("Automatic"), nullptr);
    auto* failed = plainLabel(uiText("Couldn’t load credit prices."), nullptr);
    auto* model = plainLabel(uiText("Model"), nullptr);
    picker_->setAccessibleName(uiText("Model"));
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker_->setFont(Type::body());
    pages_->insertWidget(loadingPage, row(pages_, {new Spinner, gettingPrices}));
    pages_->insertWidget(automaticPage, row(pages_, {automatic, automaticPrice_}));
    pages_->insertWidget(unavailablePage, row(pages_, {failed, retry_}));
    pages_->insertWidget(availablePage, row(pages_, {model, picker_, price_}));
    pages_->insertWidget(nothingPage, new QWidget(pages_));
    // Going back to loading is enough to fetch again, since setOptions() calls load() while the
    // control is visible.
    connect(retry_, &StyledButton::clicked, this, [this] { setOptions({CreditWritingOptions::Loading{}}); });
    // activated fires only for the writer's own choice, so refilling the picker in refresh() never
    // writes an id back.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        ai_.setCreditModelID(picker_->itemData(index).toString());
    });
    connect(&ai_, &WritingConnection::creditModelIDChanged, this, &CreditWritingControls::refresh);
    followTheme(this, [=, this] {
        const Palette& colors = currentPalette();
        for (QLabel* label : {gettingPrices, automatic, model}) setTextColor(label, colors.ink);
        for (QLabel* label : {automaticPrice_, failed, price_}) setTextColor(label, colors.muted);
    });
    refresh();
}

// Equal options change nothing and emit nothing. Otherwise load_ is raised first, so a fetch still
// under way cannot overwrite the new options. A hidden control does not fetch; showEvent() does
// that later.
void CreditWritingControls::setOptions(const CreditWritingOptions& options) {
    if (options == options_) return;
    options_ = options;
    ++load_;
    refresh();
    emit optionsChanged();
    if (options_.loading() && isVisible()) load();
}

void CreditWritingControls::setRunning(bool running) {
    running_ = running;
    picker_->setEnabled(!running_);
}

// refresh() makes the same lookup, so the price on screen belongs to the model returned here.
std::optional<CreditWritingModel> CreditWritingControls::selectedModel() const {
    return options_.selectedModel(ai_.creditModelID());
}

void CreditWritingControls::requestFailed(const WritingFailure& failure) {
    // Other failures leave the options and the picker as they are.
    if (failure.outdatedCreditChoice()) setOptions(CreditWritingOptions{});
}

void CreditWritingControls::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (options_.loading()) load();
}

void CreditWritingControls::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, such as minimising, and keeps the prices
    // already loaded.
    if (event->spontaneous()) return;
    // Prices are fetched afresh the next time the host shows the control.
    setOptions({CreditWritingOptions::Loading{}});
    // Needed when the options were already loading: setOptions() then returns early without
    // raising load_, and the pending answer would still be accepted.
    ++load_;
}

// A catalog naming this feature gives Available, and a successful answer without a catalog gives
// LegacyAutomatic. A failure, or a catalog that lacks the feature, stays Unavailable.
void CreditWritingControls::load() {
    const int load = ++load_;
    ai_.creditCatalog([this, self = QPointer<CreditWritingControls>(this), load](const auto& outcome) {
        // self is tested before load_ is read, because that read goes through this, which is
        // invalid once the control is destroyed.
        if (!self || load_ != load) return;
        CreditWritingOptions next{CreditWritingOptions::Unavailable{}};
        if (const auto* catalog = std::get_if<std::optional<CreditWritingCatalog>>(&outcome)) {
            if (!*catalog) {
                next = {CreditWritingOptions::LegacyAutomatic{}};
            } else if (std::find((*catalog)->features.begin(), (*catalog)->features.end(), feature_) !=
                       (*catalog)->features.end()) {
                next = {CreditWritingOptions::Available{(*catalog)->models}};
            }
        }
        setOptions(next);
    });
}

void CreditWritingControls::refresh() {
    const auto* available = std::get_if<CreditWritingOptions::Available>(&options_.value);
    if (!available) {
        pages_->setCurrentIndex(options_.loading() ? loadingPage
                                : std::holds_alternative<CreditWritingOptions::LegacyAutomatic>(options_.value)
                                    ? automaticPage
                                    : unavailablePage);
        return;
    }
    const auto selected = options_.selectedModel(ai_.creditModelID());
    // Models are available but none is selected, so a blank page replaces the picker and no price
    // is shown.
    if (!selected) return pages_->setCurrentIndex(nothingPage);
    // Clearing and refilling moves the current index several times; blocking keeps those steps
    // from reaching listeners.
    const QSignalBlocker blocker(picker_);
    picker_->clear();
    for (const auto& model : available->models)
        picker_->addItem(model.id == QStringLiteral("automatic") ? uiText("Automatic") : model.label, model.id);
    // Looks up by the id stored as item data, not by the label, which may be translated.
    picker_->setCurrentIndex(picker_->findData(selected->id));
    price_->setText(priceText(selected->credits));
    pages_->setCurrentIndex(availablePage);
}
