/*
 * Flattens a chapter comparison into lines_, first the marked text chunks and then the related
 * titles with their queries, and shows each entry as a selectable label in a scrolling page.
 */
#include "editorial/EditorialComparisonSheet.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "text/UiText.h"

EditorialComparisonSheet::EditorialComparisonSheet(const quenbar::ChapterComparison& comparison, QWidget* parent)
    : Sheet(QString(), parent) {
    setMinimumSize(480, 300);
    setCloseControl(uiText("Close"))->setShortcut(QKeySequence::Cancel);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    for (const auto& chunk : comparison.chunks) {
        // Added text gets a plus, removed text a true minus sign (U+2212, not a hyphen), and
        // unchanged text no mark.
        const QString prefix = chunk.kind == quenbar::DiffKind::added     ? QStringLiteral("+ ")
                               : chunk.kind == quenbar::DiffKind::removed ? QStringLiteral("\u2212 ")
                                                                          : QString();
        lines_ << prefix + QString::fromStdString(chunk.text);
    }
    for (const auto& related : comparison.related)
        lines_ << QString::fromStdString(related.title) + QStringLiteral(" ") + QString::fromStdString(related.query.value_or(""));
    for (const QString& line : lines_) {
        QString shown = line;
        // One closing line break is dropped for display, as it would add an empty line to the
        // label; lines_ keeps it.
        if (shown.endsWith(u'\n')) shown.chop(1);
        auto* label = new QLabel(shown, page);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(label);
    }
    column->addStretch(1);
    scroll->setWidget(page);
    body()->addWidget(scroll, 1);
}
