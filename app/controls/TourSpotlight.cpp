/*
 * Covers the host with a dimming overlay that leaves a hole around one step's element, and
 * explains that step in a callout. refresh() runs on a timer and after host events: it measures
 * the anchors, keeps the steps whose element has an area, and calls stepChanged() when the step at
 * index_ is no longer the one shown. move() changes index_ and calls stepChanged() as well, which
 * scrolls to the element, measures again, then fills and places the callout. Both ways of ending
 * the tour go through finish(), which calls the close function once.
 */
#include "controls/TourSpotlight.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "controls/TourAnchors.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/TypeScale.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

constexpr int calloutWidth = 350;
constexpr int calloutPadding = 16;
constexpr int calloutMargin = 10;

QString text(const std::string& value) { return QString::fromStdString(value); }

// The callout's panel: the raised surface in a rounded rectangle.
class CalloutPanel : public QWidget {
public:
    explicit CalloutPanel(QWidget* parent) : QWidget(parent) {
        // The labels inside inherit their text colour from this palette, so it has to be set again
        // when the theme changes; a repaint alone would renew just the frame.
        followTheme(this, [this] {
            QPalette colours = palette();
            colours.setColor(QPalette::WindowText, currentPalette().ink);
            setPalette(colours);
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
        painter.fillPath(shape, currentPalette().surfaceRaised);
        painter.strokePath(shape, QPen(currentPalette().border, 1));
    }
};

// The step's title reads as a heading to assistive technology.
class TourStepTitle : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

QAccessibleInterface* titleFactory(const QString& className, QObject* object) {
    // Returning null leaves the object to Qt's other accessibility factories.
    if (className != QLatin1String("TourStepTitle") || !object || !object->isWidgetType()) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Heading);
}

QLabel* label(const QString& value, const QFont& font, QWidget* parent, QLabel* item = nullptr) {
    if (!item) item = new QLabel(parent);
    item->setText(value);
    item->setFont(font);
    item->setWordWrap(true);
    item->setTextFormat(Qt::PlainText);
    return item;
}

}  // namespace

TourSpotlight::TourSpotlight(QWidget& host, std::vector<quenbar::TourStep> tour, std::function<void(bool)> close)
    : QWidget(&host), host_(host), tour_(std::move(tour)), close_(std::move(close)),
      callout_(new CalloutPanel(this)), content_(new QVBoxLayout(callout_)) {
    setObjectName(QStringLiteral("tour-spotlight"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    callout_->setObjectName(QStringLiteral("tour-callout"));
    content_->setContentsMargins(calloutPadding, calloutPadding, calloutPadding, calloutPadding);
    content_->setSpacing(Space::s);
    // The panel takes the size its layout asks for, so it grows and shrinks with the step's text.
    content_->setSizeConstraint(QLayout::SetFixedSize);
    buildCallout();
    host_.installEventFilter(this);
    // The screens under the host lay out on their own, without telling it.
    auto* watch = new QTimer(this);
    watch->setInterval(250);
    connect(watch, &QTimer::timeout, this, &TourSpotlight::refresh);
    watch->start();
    followTheme(this, [this] { update(); });
    refresh();
    show();
    raise();
    // refresh() skips the callout when no step was shown and none is found, so this call is what
    // fills in the "not ready" text. It also asks for focus once the overlay is shown.
    stepChanged();
}

std::vector<quenbar::TourStep> TourSpotlight::keptSteps(const std::vector<quenbar::TourStep>& tour,
                                                        const std::map<QString, QRect>& frames) {
    std::vector<quenbar::TourStep> kept;
    for (const quenbar::TourStep& step : tour) {
        const auto frame = frames.find(text(step.anchor));
        // Steps without a visible element drop out but the order stays, so a tour of four with one
        // missing counts to three.
        if (frame != frames.end() && frame->second.width() > 0 && frame->second.height() > 0) kept.push_back(step);
    }
    return kept;
}

std::optional<quenbar::TourStep> TourSpotlight::currentStep() const {
    // The kept list can shrink while index_ stays: with index_ 3 and three steps left there is no
    // current step, and the callout says the tour is not ready.
    if (index_ < 0 || index_ >= int(steps_.size())) return std::nullopt;
    return steps_[std::size_t(index_)];
}

QRect TourSpotlight::spotlight() const {
    const auto step = currentStep();
    if (!step) return {};
    const auto frame = frames_.find(text(step->anchor));
    if (frame == frames_.end()) return {};
    // The overlay sits at the host's origin, so host coordinates serve as its own. An element
    // wholly outside gives a null rectangle, which callers take as no hole.
    return frame->second.intersected(rect());
}

// The callout goes to the half the element is not in. In a height of 600, an element at 200 that
// is 200 high has its midpoint at 300 and sends the callout to the top; QRect::center() would give
// 299 and the bottom.
bool TourSpotlight::calloutAtTop() const {
    const QRect hole = spotlight();
    if (hole.isNull()) return false;
    // QRect's centre rounds down; the element's true midpoint decides.
    return hole.top() + hole.height() / 2.0 >= height() / 2.0;
}

void TourSpotlight::move(int delta) {
    // A tour with nothing to show ends only by "Close", never as gone through.
    if (!currentStep()) return;
    const int target = index_ + delta;
    // Stepping past the last step ends the tour as gone through, while stepping back from the
    // first does nothing.
    if (target >= int(steps_.size())) {
        finish(true);
        return;
    }
    if (target < 0) return;
    index_ = target;
    stepChanged();
}

void TourSpotlight::finish(bool finished) {
    // Lets the close function run once, even if it leads back here; refresh() checks the same
    // flag.
    if (closing_) return;
    closing_ = true;
    // The host deletes this from its close function, so nothing of it runs after.
    auto close = close_;
    // Calling the local copy keeps the function alive even when the call destroys this object and
    // close_ with it.
    close(finished);
}

void TourSpotlight::refresh() {
    if (closing_) return;
    if (geometry() != host_.rect()) setGeometry(host_.rect());
    frames_ = collectTourAnchors(host_);
    steps_ = keptSteps(tour_, frames_);
    const auto step = currentStep();
    // Compares ids because an index can come to mean another step: at index 1 of A, B, C, losing A
    // turns B into C, and the callout must be filled anew.
    if ((step ? std::optional(step->id) : std::nullopt) != shownStep_) {
        stepChanged();
        return;
    }
    placeCallout();
    update();
}

void TourSpotlight::stepChanged() {
    const auto step = currentStep();
    shownStep_ = step ? std::optional(step->id) : std::nullopt;
    if (step) {
        revealTourAnchor(host_, text(step->anchor));
        // Revealing may have scrolled the element, so the rectangles measured before are out of
        // date.
        frames_ = collectTourAnchors(host_);
    }
    // Filling comes before placing, since the callout's position depends on the height of its
    // text.
    fillCallout();
    placeCallout();
    // Keys stay with the overlay; assistive technology moves to the step's title.
    setFocus(Qt::OtherFocusReason);
    if (step) {
        QAccessibleEvent announce(title_, QAccessible::Focus);
        QAccessible::updateAccessibility(&announce);
        emit announced(title_);
    }
    update();
}

void TourSpotlight::buildCallout() {
    counter_ = label({}, Type::footnote(), callout_);
    counter_->setObjectName(QStringLiteral("tour-counter"));
    // The static runs its initialiser once per process, so further tours do not install the
    // factory again.
    static const bool headings = [] {
        QAccessible::installFactory(titleFactory);
        return true;
    }();
    (void)headings;
    title_ = label({}, Type::headline(), callout_, new TourStepTitle(callout_));
    title_->setObjectName(QStringLiteral("tour-title"));
    body_ = label({}, Type::caption(), callout_);
    body_->setObjectName(QStringLiteral("tour-body"));
    notReady_ = label(uiText("The tour is not ready yet. Finish loading or close the open dialog, then try again."),
                      Type::caption(), callout_);
    notReady_->setObjectName(QStringLiteral("tour-not-ready"));
    for (QLabel* item : {counter_, title_, body_, notReady_}) {
        // A fixed width settles where the text wraps and so how high each label is.
        item->setFixedWidth(calloutWidth);
        content_->addWidget(item);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Space::s);
    // The keys stay with the overlay, so the arrows and Escape always reach it.
    const auto button = [this, buttons](ButtonKind kind, const QString& title, const char* name, auto onClick) {
        auto* item = new StyledButton(kind, title, callout_);
        item->setObjectName(QLatin1String(name));
        item->setFocusPolicy(Qt::NoFocus);
        connect(item, &QAbstractButton::clicked, this, onClick);
        buttons->addWidget(item, 0, Qt::AlignVCenter);
        return item;
    };
    back_ = button(ButtonKind::secondary, uiText("Back"), "tour-back", [this] { move(-1); });
    next_ = button(ButtonKind::primary, uiText("Next"), "tour-next", [this] { move(1); });
    buttons->addStretch(1);
    button(ButtonKind::secondary, uiText("Close"), "tour-close", [this] { finish(false); });
    content_->addLayout(buttons);
}

void TourSpotlight::fillCallout() {
    const auto step = currentStep();
    // The step's widgets and the "not ready" text take turns; "Close" is not in this list and
    // stays available in both cases.
    for (QWidget* item : std::initializer_list<QWidget*>{counter_, title_, body_, back_, next_}) item->setVisible(bool(step));
    notReady_->setVisible(!step);
    if (!step) return;
    const QLocale digits;
    counter_->setText(uiText("%1 / %2").arg(digits.toString(index_ + 1), digits.toString(qulonglong(steps_.size()))));
    title_->setText(text(step->title));
    title_->setAccessibleName(text(step->title));
    body_->setText(text(step->body));
    back_->setEnabled(index_ > 0);
    next_->setText(index_ + 1 == int(steps_.size()) ? uiText("Done") : uiText("Next"));
}

void TourSpotlight::placeCallout() {
    callout_->adjustSize();
    const QSize size = callout_->sizeHint();
    const int x = (width() - size.width()) / 2;
    // At the bottom, a callout 150 high in an overlay of 600 starts at 440, which leaves the
    // margin of 10 below it.
    const int y = calloutAtTop() ? calloutMargin : height() - size.height() - calloutMargin;
    callout_->setGeometry(QRect(QPoint(x, y), size));
    callout_->show();
    callout_->raise();
}

bool TourSpotlight::eventFilter(QObject* watched, QEvent* event) {
    // The zero timer puts the refresh off until the host has handled this event itself. With this
    // object as its context, it is dropped if the overlay is deleted first.
    if (watched == &host_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        QTimer::singleShot(0, this, &TourSpotlight::refresh);
    return QWidget::eventFilter(watched, event);
}

void TourSpotlight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath dim;
    // Under the odd-even rule the area inside both shapes counts as outside, which leaves the
    // element undimmed.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(QRectF(rect()));
    const QRect hole = spotlight();
    if (!hole.isNull()) dim.addRoundedRect(QRectF(hole), 5, 5);
    painter.fillPath(dim, QColor(0, 0, 0, int(0.48 * 255)));
    if (hole.isNull()) return;
    QPen ring(currentPalette().accent, 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    ring.setMiterLimit(10);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(hole), 5, 5);
}

void TourSpotlight::keyPressEvent(QKeyEvent* event) {
    // In a right-to-left layout the left arrow leads forward, as the reading direction does.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
        case Qt::Key_Left: move(rightToLeft ? 1 : -1); break;
        case Qt::Key_Right: move(rightToLeft ? -1 : 1); break;
        case Qt::Key_Escape: finish(false); break;
        // Other keys go to the base class and return early, so they are not marked as accepted
        // here.
        default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// Nothing behind the tour can be clicked while it shows.
void TourSpotlight::mousePressEvent(QMouseEvent* event) { event->accept(); }
// An ignored mouse event would travel on to the parent, which is the host, so releases and double
// clicks are accepted too.
void TourSpotlight::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void TourSpotlight::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

#include "TourSpotlight.moc"
