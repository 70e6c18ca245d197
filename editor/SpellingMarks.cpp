#include "SpellingMarks.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include "BackgroundWork.h"

namespace quenbar::editor {

namespace {

// What a paragraph was last checked as, kept on the paragraph itself so that it
// follows the paragraph when others are added or removed above it.
struct CheckedText : QTextBlockUserData {
    QString text;
    std::uint64_t generation = 0;
    std::vector<SpellChecker::Word> words;
};

void drawWave(QPainter& painter, double from, double to, double y) {
    constexpr double halfPeriod = 2.0, amplitude = 1.25;
    QPainterPath wave(QPointF(from, y));
    bool up = true;
    for (double x = from; x < to; x += halfPeriod, up = !up) {
        wave.quadTo(x + halfPeriod / 2, y + (up ? -2 : 2) * amplitude, x + halfPeriod, y);
    }
    painter.save();
    painter.setClipRect(QRectF(from, y - 2 * amplitude - 1, to - from, 4 * amplitude + 2), Qt::IntersectClip);
    painter.drawPath(wave);
    painter.restore();
}

}  // namespace

SpellingMarks::SpellingMarks(QTextEdit* view) : view_(view) {}

SpellingMarks::~SpellingMarks() = default;

void SpellingMarks::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    // The dictionary is let go while spelling is off and opened again when drawn.
    checker_.reset();
    language_.reset();
    openingLanguage_.reset();
    view_->viewport()->update();
}

void SpellingMarks::prepare(const QString& language) {
    if (!enabled_ || language_ == language || openingLanguage_ == language) return;
    openingLanguage_ = language;
    opening_ = background::run(
        view_, [language] { return std::shared_ptr<SpellChecker>(SpellChecker::forLanguage(language)); },
        [this, language](const std::shared_ptr<SpellChecker>& checker) {
            if (openingLanguage_ != language) return;
            adopt(language, checker);
            view_->viewport()->update();
        });
}

void SpellingMarks::adopt(const QString& language, std::shared_ptr<SpellChecker> checker) {
    openingLanguage_.reset();
    opening_ = {};
    language_ = language;
    checker_ = std::move(checker);
    ++generation_;
}

void SpellingMarks::useLanguage(const QString& language) {
    if (language_ == language) return;
    // A paint before the prepared dictionary has arrived waits for it rather than
    // opening a second one, so the marks are there from the first paint.
    if (openingLanguage_ == language) {
        opening_.waitForFinished();
        adopt(language, opening_.resultCount() > 0 ? opening_.result() : nullptr);
        return;
    }
    adopt(language, SpellChecker::forLanguage(language));
}

const std::vector<SpellChecker::Word>& SpellingMarks::misspellings(const QTextBlock& block) {
    auto* checked = static_cast<CheckedText*>(block.userData());
    const QString text = block.text();
    if (!checked || checked->generation != generation_ || checked->text != text) {
        auto fresh = std::make_unique<CheckedText>();
        fresh->text = text;
        fresh->generation = generation_;
        fresh->words = checker_->misspellings(text);
        checked = fresh.get();
        QTextBlock(block).setUserData(fresh.release());
    }
    return checked->words;
}

void SpellingMarks::paint(QPainter& painter, const QRect& area, const QString& language) {
    if (!enabled_) return;
    useLanguage(language);
    if (!checker_) return;
    QTextDocument* document = view_->document();
    const QPointF offset(-view_->horizontalScrollBar()->value(), -view_->verticalScrollBar()->value());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.0));
    painter.setBrush(Qt::NoBrush);
    // Start at the first paragraph in view rather than at the top of a long chapter.
    QTextBlock block = view_->cursorForPosition(area.topLeft()).block();
    if (!block.isValid()) block = document->begin();
    for (; block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        if (!layout) continue;
        const QRectF bounds = layout->boundingRect().translated(layout->position() + offset);
        if (bounds.bottom() < area.top()) continue;
        if (bounds.top() > area.bottom()) break;
        // While an input method composes, the layout's offsets are not the text's.
        if (!layout->preeditAreaText().isEmpty()) continue;
        const QPointF origin = layout->position() + offset;
        for (const SpellChecker::Word& word : misspellings(block)) {
            const int end = word.start + word.length;
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const int from = std::max(word.start, line.textStart());
                const int to = std::min(end, line.textStart() + line.textLength());
                if (from >= to) continue;
                const double a = line.cursorToX(from), b = line.cursorToX(to);
                const double baseline = origin.y() + line.y() + line.ascent();
                drawWave(painter, origin.x() + std::min(a, b), origin.x() + std::max(a, b),
                         baseline + std::max(1.5, line.descent() * 0.45));
            }
        }
    }
    painter.restore();
}

}  // namespace quenbar::editor
