/*
 * Keeps a button, the marks for the text and a popover in step with the continuity findings of the
 * open chapter. A change in the review or of the open chapter runs `refresh`, which compares the
 * findings' keys with the last ones and signals new marks only when they differ. `guardianKey_`
 * holds the chosen finding: clicks and `nextFinding` go through `setGuardianKey`, and
 * `showPopover` looks the key up again in the current list, so no finding is held between calls.
 */
#include "draft/ChapterContinuity.h"

#include <QFrame>
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>

#include "ai_reports/GuardianIssueCard.h"
#include "ai_reports_service/GuardianReview.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

ChapterContinuity::ChapterContinuity(LibraryModel& model, QWidget* parent)
    : StyledButton(ButtonKind::quiet, QString(), parent), model_(model) {
    setObjectName(QStringLiteral("chapter-continuity"));
    setIconSize(QSize(14, 14));
    // The click reads the findings afresh and opens the first one.
    connect(this, &QAbstractButton::clicked, this, [this] {
        const auto findings = chapterFindings();
        if (!findings.empty()) setGuardianKey(QString::fromStdString(findings.front().key));
    });
    connect(&model_.guardian(), &GuardianReview::changed, this, &ChapterContinuity::refresh);
    connect(&model_, &LibraryModel::openChapterIDChanged, this, &ChapterContinuity::refresh);
    followTheme(this, [this] { restyle(); });
    refresh();
}

QFrame* ChapterContinuity::popover() const { return popover_; }
GuardianIssueCard* ChapterContinuity::popoverCard() const { return card_; }

std::vector<quenbar::GuardianIssue> ChapterContinuity::chapterFindings() const {
    return model_.guardian().issuesInChapter(model_.openChapterID());
}

// Both marks of one finding carry the same key, so a click on either leads to the same card. A
// finding with one source in this chapter and the other elsewhere gives a single mark.
std::vector<quenbar::editor::GuardianAnnotation> ChapterContinuity::findingMarks() const {
    std::vector<quenbar::editor::GuardianAnnotation> marks;
    const auto& chapter = model_.openChapterID();
    for (const auto& finding : chapterFindings()) {
        const QString key = QString::fromStdString(finding.key);
        if (finding.source.chapterId == chapter) marks.push_back({key, finding.source});
        if (finding.otherSource && finding.otherSource->chapterId == chapter) marks.push_back({key, *finding.otherSource});
    }
    return marks;
}

void ChapterContinuity::refresh() {
    const auto findings = chapterFindings();
    std::vector<QString> keys;
    for (const auto& finding : findings) keys.push_back(QString::fromStdString(finding.key));
    setText(uiFormat("Continuity ({count})", {{"count", QLocale().toString(qulonglong(findings.size()))}}));
    setVisible(!findings.empty());
    updateGeometry();
    // Keys are compared in order, so a new order counts as a change too. `seen_` makes the first
    // call count as a change even when there are no findings and both lists are empty.
    if (seen_ && keys == keys_) {
        // The same findings: only a card whose decision changed is drawn again.
        if (popover_) showPopover();
        return;
    }
    const bool first = !seen_;
    seen_ = true;
    keys_ = std::move(keys);
    emit marksChanged();
    // A chosen finding that has left the list closes the popover. Otherwise an open popover is
    // drawn again, as the number of findings may decide whether it offers "Next finding".
    if (!first && guardianKey_ && std::find(keys_.begin(), keys_.end(), *guardianKey_) == keys_.end())
        setGuardianKey(std::nullopt);
    else if (popover_)
        showPopover();
}

void ChapterContinuity::setGuardianKey(std::optional<QString> key) {
    guardianKey_ = std::move(key);
    if (!guardianKey_) {
        if (popover_) {
            // `hide` does not close the widget, so `WA_DeleteOnClose` does not act and the
            // deletion is asked for here. It waits for the event loop, because this call can come
            // from inside the popover's own card.
            popover_->hide();
            popover_->deleteLater();
            popover_ = nullptr;
        }
        return;
    }
    showPopover();
}

void ChapterContinuity::nextFinding() {
    const auto findings = chapterFindings();
    if (findings.empty()) return;
    size_t at = 0;
    for (size_t i = 0; i < findings.size(); ++i)
        if (guardianKey_ && QString::fromStdString(findings[i].key) == *guardianKey_) at = i;
    // The remainder wraps round: with three findings, the last at index 2 leads to (2 + 1) % 3 =
    // 0. A single finding leads back to itself.
    setGuardianKey(QString::fromStdString(findings[(at + 1) % findings.size()].key));
}

void ChapterContinuity::showPopover() {
    if (!popover_) {
        popover_ = new QFrame(this, Qt::Popup);
        popover_->setObjectName(QStringLiteral("continuity-popover"));
        // A click outside closes a `Qt::Popup` window. This attribute then deletes it, and the
        // `QPointer` members become null by themselves.
        popover_->setAttribute(Qt::WA_DeleteOnClose);
        popover_->setFixedWidth(320);
        const Palette& colours = currentPalette();
        popover_->setStyleSheet(QStringLiteral("QFrame#continuity-popover { background: %1; border: 1px solid %2; }")
                                    .arg(colours.surfaceRaised.name(), colours.border.name()));
        auto* column = new QVBoxLayout(popover_);
        column->setContentsMargins(Space::even(Space::s));
        column->setSpacing(Space::s);
        // Closing it by any means ends the choice of finding.
        QFrame* frame = popover_;
        // The deletion can come after another popover has opened. `popover_` then points to a
        // different frame, and the key chosen for that one is kept.
        connect(frame, &QObject::destroyed, this, [this, frame] {
            if (!popover_ || popover_ == frame) guardianKey_.reset();
        });
        const QRect bounds(mapToGlobal(QPoint(0, 0)), size());
        // Lines the popover up with the button's right edge, just below it: a right edge at 1000
        // puts it at x = 680. A right edge at 200 would give -120, which is raised to 0.
        popover_->move(std::max(0, bounds.right() - 320), bounds.bottom() + 4);
    }
    // The content is drawn afresh from the current findings.
    auto* column = static_cast<QVBoxLayout*>(popover_->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // "Next finding" sits in this layout and its click leads here, so the button must
            // outlive its own signal. `deleteLater` sees to that; the layout item can go at once.
            widget->deleteLater();
        }
        delete item;
    }
    // The old widgets live until the event loop runs, so their pointers would not be null yet and
    // are cleared by hand.
    card_ = nullptr;
    next_ = nullptr;
    const auto findings = chapterFindings();
    const auto found = std::find_if(findings.begin(), findings.end(), [this](const quenbar::GuardianIssue& finding) {
        return guardianKey_ && QString::fromStdString(finding.key) == *guardianKey_;
    });
    const auto& book = model_.selectedBookID();
    if (found != findings.end() && model_.library() && book) {
        card_ = new GuardianIssueCard(model_, *found, model_.library(), *book, popover_);
        column->addWidget(card_);
        // With a single finding there is no other to go to.
        if (findings.size() >= 2) {
            next_ = new StyledButton(ButtonKind::secondary, uiText("Next finding"), popover_);
            connect(next_, &QAbstractButton::clicked, this, &ChapterContinuity::nextFinding);
            column->addWidget(next_, 0, Qt::AlignLeft);
        }
    }
    popover_->adjustSize();
    popover_->show();
}

void ChapterContinuity::restyle() { setIcon(icons::icon(QStringLiteral("shield"), currentLook().label, 14)); }
