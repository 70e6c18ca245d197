#pragma once
// Marks misspelt words of a text view with a red wavy line as they are drawn. Only
// what is drawn is checked, and a paragraph is checked again only once its text has
// changed, so typing costs one paragraph however long the chapter. The marks are
// painted over the text: they never enter the document, its formats or its undo.

#include <QColor>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "SpellChecker.h"

class QPainter;
class QRect;
class QTextBlock;
class QTextEdit;

namespace quenbar::editor {

class SpellingMarks {
public:
    // The platform's colour for misspelt words.
    static inline const QColor colour{255, 59, 48};

    explicit SpellingMarks(QTextEdit* view);
    ~SpellingMarks();

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);

    // Draws the marks of the paragraphs inside the area, in viewport coordinates,
    // checked in the given language.
    void paint(QPainter& painter, const QRect& area, const QString& language);

private:
    const std::vector<SpellChecker::Word>& misspellings(const QTextBlock& block);
    void useLanguage(const QString& language);

    QTextEdit* view_;
    bool enabled_ = true;
    std::unique_ptr<SpellChecker> checker_;
    std::optional<QString> language_;
    // Grows with every change of checker, so results of the previous one are not reused.
    std::uint64_t generation_ = 0;
};

}  // namespace quenbar::editor
