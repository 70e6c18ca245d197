/*
 * Lays out the start page of a review from top to bottom: pinned checks, a button to open the
 * manuscript, three counts, the chapters, the recent checks and a link to all findings. Everything
 * is built once in the constructor, from the header passed in and two library reads, and is not
 * updated afterwards. The page does not act by itself: clicks go to the matching function in
 * callbacks_. A library read that fails leaves its part out and the rest still appears.
 */
#include "editorial/EditorialOverview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/LeadingEdge.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/TypeScale.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QPushButton* linkButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    alignToLeadingEdge(button);
    return button;
}

}  // namespace

// The counts are unsigned, so a plain subtraction would wrap round when decided is the larger. 5
// findings with 3 decided give 2; 3 findings with 5 decided give 0.
uint32_t EditorialOverview::unreviewed(const quenbar::ReviewHeader& header) {
    return header.findings > header.decided ? header.findings - header.decided : 0;
}

EditorialOverview::EditorialOverview(std::shared_ptr<LibraryModel::Library> library,
                                     const quenbar::ReviewHeader& header, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::m);

    std::vector<quenbar::PinButton> pins;
    // A failed read counts as having no pins, and then no row is added.
    try {
        pins = library->editorialCatalogPinButtons(quenbar::PinSurface::overview);
    } catch (const std::exception&) {
    }
    if (!pins.empty()) {
        auto* row = new QHBoxLayout;
        for (const auto& pin : pins) {
            auto* button = new QPushButton(qs(pin.name), this);
            // The id is copied because pins is local to the constructor. The callback is tested at
            // each click, since calling an empty std::function throws.
            connect(button, &QPushButton::clicked, this, [this, id = pin.pinId] {
                if (callbacks_.startPin) callbacks_.startPin(id);
            });
            row->addWidget(button);
        }
        row->addStretch(1);
        column->addLayout(row);
    }

    auto* open = new QPushButton(uiText("Open manuscript"), this);
    connect(open, &QPushButton::clicked, this, [this] {
        if (callbacks_.openManuscript) callbacks_.openManuscript();
    });
    column->addWidget(open, 0, Qt::AlignLeft);

    auto* summary = new QHBoxLayout;
    summary->addStretch(1);
    using Status = quenbar::QueueStatus;
    const QLocale locale;
    // Each label is paired with the queue filter its button opens. Numbers are written in the
    // user's locale, so 1200 may show with a group separator.
    const std::pair<QString, Status> groups[] = {
        {uiFormat("Unreviewed · {count}", {{"count", locale.toString(unreviewed(header))}}), Status{Status::pending{}}},
        {uiFormat("Decisions made · {count}", {{"count", locale.toString(header.decided)}}), Status{Status::decided{}}},
        {uiFormat("Approved for client · {count}", {{"count", locale.toString(header.approved)}}),
         Status{Status::approved{}}}};
    for (const auto& [label, status] : groups) {
        auto* button = new QPushButton(label, this);
        // Captured by copy, as groups ends with the constructor.
        connect(button, &QPushButton::clicked, this, [this, status] {
            if (callbacks_.showQueue) callbacks_.showQueue(status);
        });
        summary->addWidget(button, 0, Qt::AlignVCenter);
    }
    summary->addStretch(1);
    column->addLayout(summary);

    // The read comes first, so when it fails neither the chapters nor the recent checks heading
    // appear.
    try {
        const quenbar::ReviewOverview overview = library->editorialStatusOverview(header.projectId);
        auto* line = new QLabel(qs(overview.chaptersLine), this);
        line->setWordWrap(true);
        alignToLeadingEdge(line);
        column->addWidget(line);
        for (const auto& chapter : overview.chapters) {
            auto* button = linkButton(qs(chapter.numberLabel) + QStringLiteral("  ") + qs(chapter.title) +
                                          QStringLiteral(" · ") + qs(chapter.stateLabel),
                                      this);
            connect(button, &QPushButton::clicked, this, [this, id = chapter.chapterId] {
                if (callbacks_.openChapter) callbacks_.openChapter(id);
            });
            column->addWidget(button, 0, Qt::AlignLeft);
        }
        auto* recent = new QLabel(uiText("Recent checks"), this);
        recent->setFont(Type::headline());
        column->addWidget(recent);
        // Set only when there is a line to show in place of checks.
        if (overview.noChecks) {
            auto* none = new QLabel(qs(*overview.noChecks), this);
            none->setWordWrap(true);
            alignToLeadingEdge(none);
            column->addWidget(none);
        }
        for (const auto& check : overview.recent) {
            QString text = qs(check.label) + QStringLiteral(" · ") + qs(check.statusLabel);
            // Optional, so the separator is added only together with the words.
            if (check.wordsLine) text += QStringLiteral(" · ") + qs(*check.wordsLine);
            auto* label = new QLabel(text, this);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            alignToLeadingEdge(label);
            column->addWidget(label);
        }
    } catch (const std::exception&) {
    }

    auto* review = new QPushButton(uiText("Review findings"), this);
    connect(review, &QPushButton::clicked, this, [this] {
        // Uses the same callback as the three counts, with the filter that leaves nothing out.
        if (callbacks_.showQueue) callbacks_.showQueue(quenbar::QueueStatus{quenbar::QueueStatus::all{}});
    });
    column->addWidget(review, 0, Qt::AlignLeft);
}
