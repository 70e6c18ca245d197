/*
 * Maps proofreading issues to rows of a narrow strip and keeps one clickable marker per occupied
 * row. An event filter on the host keeps the strip on its right edge. New issues and a changed
 * size both end in placeMarkers, which discards the old buttons and builds them anew from the
 * stored issues.
 */
#include "draft/ProofRuler.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <map>

namespace {

// A 6 by 4 orange marker; only the rectangle takes the pointer.
class RulerMarker : public QAbstractButton {
public:
    explicit RulerMarker(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(6, 4);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The platform's orange, as the marks in the text.
        painter.fillRect(rect(), QColor(255, 149, 0));
    }
};

}  // namespace

// At least one row, even at height 0, so callers can divide by the count; a height of 100 gives 11
// rows.
int ProofRuler::rowCount(int height) { return std::max(1, height / rowHeight); }

std::vector<ProofRuler::Marker> ProofRuler::markers(const std::vector<quenbar::ProofreadIssue>& issues,
                                                    int blockCount, int height) {
    const int64_t rows = rowCount(height);
    const int64_t divisor = blockCount < 2 ? 1 : blockCount;
    std::map<int, std::size_t> first;
    for (std::size_t i = 0; i < issues.size(); ++i) {
        // With 20 blocks and a height of 90 there are 10 rows, and block 7 lands in row 70 / 20 =
        // 3. The product is taken in 64 bits, and a block at or past the count is held to the last
        // row.
        const int64_t row = std::min<int64_t>(static_cast<int64_t>(issues[i].span.block) * rows / divisor, rows - 1);
        // try_emplace leaves an occupied row alone, so the earliest issue in the list keeps it.
        first.try_emplace(static_cast<int>(row), i);
    }
    std::vector<Marker> out;
    for (const auto& [row, issue] : first) out.push_back({row, issue});
    return out;
}

ProofRuler::ProofRuler(QWidget* host) : QWidget(host) {
    setObjectName(QStringLiteral("proof-ruler"));
    setAttribute(Qt::WA_NoSystemBackground);
    host->installEventFilter(this);
    followHost();
}

bool ProofRuler::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) followHost();
    // False lets the host go on handling its own resize.
    return false;
}

void ProofRuler::followHost() {
    const QWidget* host = parentWidget();
    setGeometry(host->width() - rulerWidth, 0, rulerWidth, host->height());
    raise();
}

void ProofRuler::setIssues(std::vector<quenbar::ProofreadIssue> issues, int blockCount) {
    issues_ = std::move(issues);
    blockCount_ = blockCount;
    placeMarkers();
}

void ProofRuler::resizeEvent(QResizeEvent*) { placeMarkers(); }

void ProofRuler::placeMarkers() {
    qDeleteAll(findChildren<RulerMarker*>(Qt::FindDirectChildrenOnly));
    const int h = height();
    const int rows = rowCount(h);
    for (const Marker& marker : markers(issues_, blockCount_, h)) {
        const quenbar::ProofreadIssue& issue = issues_[marker.issue];
        auto* button = new RulerMarker(this);
        button->setObjectName(QStringLiteral("proof-ruler-row-%1").arg(marker.row));
        button->setToolTip(QString::fromStdString(issue.explanation));
        button->setAccessibleName(QString::fromStdString(issue.label));
        // Rows share the real height, leftover pixels included: at height 100, row 3 of 11 starts
        // at 27.
        button->move(0, static_cast<int>(static_cast<double>(h) * marker.row / rows));
        // The issue is captured by copy, so the handler does not depend on issues_, which
        // setIssues replaces.
        connect(button, &QAbstractButton::clicked, this, [this, issue] {
            if (reveal) reveal(issue);
        });
        // A child added to a widget already on screen stays hidden until it is shown.
        button->show();
    }
}
