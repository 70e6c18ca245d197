// The passage around the caret that the chapter editor sends for proofreading by a
// model, and whether the text still holds it when the reply comes.
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "AttributedDocument.h"
#include "ProseTextView.h"

namespace quenbar::editor {

namespace {

DocPosition positionOf(const QTextDocument& document, int location) {
    const QTextBlock block = document.findBlock(location);
    if (!block.isValid()) return {};
    return {static_cast<uint32_t>(block.blockNumber()), static_cast<uint32_t>(location - block.position())};
}

}  // namespace

std::optional<ProseTextView::ProofreadingPassage> ProseTextView::proofreadingPassage() const {
    if (hasMarkedText()) return std::nullopt;
    const QString text = AttributedDocument::plainText(*document_);
    const int length = static_cast<int>(text.size());
    const int caret = std::min(textCursor().selectionStart(), length);
    int start = std::max(0, caret - 1000);
    int end = std::min({caret + 300, start + 1200, length});
    if (start >= end) return std::nullopt;
    // Whole composed characters: an accent or an emoji half is never cut off.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(start);
    if (!graphemes.isAtBoundary()) start = std::max(0, static_cast<int>(graphemes.toPreviousBoundary()));
    graphemes.setPosition(end);
    if (!graphemes.isAtBoundary()) end = std::min(length, static_cast<int>(graphemes.toNextBoundary()));
    const QString passage = text.mid(start, end - start);
    if (passage.trimmed().size() < 60) return std::nullopt;
    return ProofreadingPassage{{start, end - start}, passage, positionOf(*document_, start)};
}

bool ProseTextView::isPassageCurrent(const ProofreadingPassage& passage) const {
    const QString text = AttributedDocument::plainText(*document_);
    if (text.size() < passage.range.end()) return false;
    if (text.mid(passage.range.location, passage.range.length) != passage.text) return false;
    return positionOf(*document_, passage.range.location) == passage.start;
}

}  // namespace quenbar::editor
