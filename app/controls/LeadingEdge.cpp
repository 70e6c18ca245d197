/*
 * Aligns a label at once but only marks a button, leaving the drawing to the style.
 */
#include "controls/LeadingEdge.h"

#include <QLabel>
#include <QPushButton>

#include "theme/AppStyle.h"

void alignToLeadingEdge(QLabel* label) {
    const Qt::Alignment side = label->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
    // AlignAbsolute stops Qt from mirroring the side a second time; the vertical alignment is
    // kept.
    label->setAlignment(Qt::AlignAbsolute | side | (label->alignment() & Qt::AlignVertical_Mask));
}

void alignToLeadingEdge(QPushButton* button) { button->setProperty(leadingLabelProperty, true); }
