#pragma once
// The proofreading marks of a text view: each issue's text drawn as a tinted box with a
// bar under it, its label and explanation as a tooltip, and the explanation with its
// suggestion in a popover when the mark is clicked. Like the spelling marks they are
// painted over the text and never enter the document, so the two never hide each other.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <optional>
#include <vector>

class QFrame;
class QPainter;
class QRect;

namespace quenbar::editor {

class ProseTextView;

class ProofreadingMarks : public QObject {
    Q_OBJECT
public:
    // The platform's orange: every mark has it, whatever its check's own colour.
    static inline const QColor colour{255, 149, 0};

    // One line's piece of a mark, in viewport coordinates.
    struct Segment {
        int index = 0;
        QRectF rect;
        bool operator==(const Segment&) const = default;
    };

    explicit ProofreadingMarks(ProseTextView* view);
    ~ProofreadingMarks() override;

    // The pieces of the marks that lie in the visible part of the text.
    std::vector<Segment> visibleSegments() const;
    std::optional<Segment> segmentAt(const QPointF& point) const;
    void paint(QPainter& painter, const QRect& area);
    // Label, explanation and suggestion on their own lines; empty off the marks.
    QString toolTipAt(const QPointF& point) const;

    // Shows the issue of a hit under its mark; an index outside the hits does nothing.
    void showPopover(int index, const QRectF& rect);
    void closePopover();
    // The open popover, or null.
    QFrame* popover() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ProseTextView* view_;
    QPointer<QFrame> popover_;
    // Where a plain click began on a mark that carries no link.
    std::optional<Segment> pressed_;
};

}  // namespace quenbar::editor
