#pragma once
// One chapter of a client manuscript, read-only, with its findings marked. The text
// is the block texts joined by line feeds, so a cursor position is the UTF-16 offset
// the core's spans are measured in (U+2028 stays inside its block).

#include <optional>
#include <vector>

#include <QTextEdit>

#include <quenbar/records.h>

class EditorialText : public QTextEdit {
    Q_OBJECT
public:
    // A range of the text in UTF-16 units; a location of -1 imposes no selection.
    struct Range {
        qsizetype location = 0;
        qsizetype length = 0;
        bool operator==(const Range&) const = default;
    };

    // The pane's text of a chapter and the offset at which each block begins, with
    // one closing entry.
    struct Content {
        QString text;
        std::vector<qsizetype> offsets;
    };
    static Content content(const quenbar::Document& document);
    // A text offset as (block, offset within the block), the pair the core takes.
    static quenbar::TextRange position(const QString& text, qsizetype offset);
    // The text range of spans of one chapter, none when a span lies outside its blocks.
    static std::optional<Range> rangeOf(const std::vector<qsizetype>& offsets, const quenbar::TextSpan& first,
                                        const quenbar::TextSpan& last);

    explicit EditorialText(QWidget* parent = nullptr);
    // Room for a good stretch of reading before the view scrolls.
    QSize sizeHint() const override { return {620, 520}; }

    // Renders again only when the text, the highlights or the type size changed.
    void display(const Content& content, const std::vector<quenbar::ReaderHighlight>& highlights, bool large);
    // Selects the range and brings it into sight, unless it is already selected or
    // does not fit the text.
    void select(Range range);
    Range selected() const;
    int renderCount() const { return renders_; }

signals:
    void selectionMoved(EditorialText::Range range);

private:
    void render();
    void paintHighlights();

    Content content_;
    std::vector<quenbar::ReaderHighlight> highlights_;
    bool large_ = false;
    bool rendered_ = false;
    int renders_ = 0;
};
