#pragma once
// Marks misspelt words of a text view with a red wavy line as they are drawn. Only
// what is drawn is checked, and a paragraph is checked again only once its text has
// changed, so typing costs one paragraph however long the chapter. The marks are
// painted over the text: they never enter the document, its formats or its undo.

#include <QColor>
#include <QFuture>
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

    // Starts opening the dictionary of the language in the background, so the first
    // paint finds it open instead of opening it itself.
    void prepare(const QString& language);

    // Draws the marks of the paragraphs inside the area, in viewport coordinates,
    // checked in the given language.
    void paint(QPainter& painter, const QRect& area, const QString& language);

private:
    const std::vector<SpellChecker::Word>& misspellings(const QTextBlock& block);
    void useLanguage(const QString& language);
    void adopt(const QString& language, std::shared_ptr<SpellChecker> checker);

    QTextEdit* view_;
    bool enabled_ = true;
    std::shared_ptr<SpellChecker> checker_;
    std::optional<QString> language_;
    // The dictionary being opened by `prepare`, and its language.
    QFuture<std::shared_ptr<SpellChecker>> opening_;
    std::optional<QString> openingLanguage_;
    // Grows with every change of checker, so results of the previous one are not reused.
    std::uint64_t generation_ = 0;
};

}  // namespace quenbar::editor
