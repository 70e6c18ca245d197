// Typing: the core's input rules, line breaks, Return in lists and headings, and
// deletion around list items and rules.
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <limits>

#include <quenbar/bindings.h>

#include "ProseTextView.h"

namespace quenbar::editor {

namespace {

// U+2028, the soft break within a paragraph, is left out: insertText would otherwise hand it to
// insertLines and turn it into a Return.
bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r' || c == QChar(0x2029) || c == QChar(0x85); }

bool containsLineBreak(const QString& text) { return std::any_of(text.begin(), text.end(), isLineBreak); }

// A cheap filter before the core is asked. A rule that fires on a character outside this set would
// not run until the character is added here.
bool isTrigger(QChar c) {
    static const QString triggers = QStringLiteral("0123456789-.*_~`=\"'><)");
    return c.isSpace() || triggers.contains(c);
}

bool startsHere(const Container& c) {
    if (auto* q = std::get_if<Container::blockquote>(&c.value)) return q->startsQuote;
    if (auto* b = std::get_if<Container::bulletItem>(&c.value)) return b->startsItem;
    return std::get<Container::orderedItem>(c.value).startsItem;
}

bool isPlain(const BlockInfo& info) {
    return std::holds_alternative<BlockType::paragraph>(info.kind.value) && info.containers.empty();
}

// Keeps the containers but treats a rule as a paragraph, so a Return over a selection that starts
// in a rule does not give text the rule's kind.
BlockInfo textInfo(BlockInfo info) {
    if (std::holds_alternative<BlockType::horizontalRule>(info.kind.value)) info.kind = BlockType{BlockType::paragraph{}};
    return info;
}

}  // namespace

bool ProseTextView::isRuleParagraph(const Paragraph& paragraph) const {
    return AttributedDocument::isRule(document_->findBlock(paragraph.start));
}

// The cases are tried in a fixed order: a running composition takes the standard path, text with
// breaks is cut up by insertLines, which calls back here piece by piece, and then come rules and
// typing shortcuts. These last two apply only when nothing is being replaced.
void ProseTextView::insertText(const QString& text, std::optional<Range> replacement) {
    if (hasMarkedText()) {
        standardInsert(text, replacement);
        return;
    }
    if (containsLineBreak(text)) {
        insertLines(text, replacement);
        return;
    }
    QTextCursor current = textCursor();
    Range range = replacement.value_or(Range{current.selectionStart(), current.selectionEnd() - current.selectionStart()});
    Paragraph paragraph = AttributedDocument::paragraph(*document_, range.location);
    if (range.length == 0) {
        if (isRuleParagraph(paragraph)) {
            insertBesideRule(paragraph, range.location > paragraph.start, text);
            return;
        }
        if (applyInputRules(text, range.location, paragraph)) return;
    }
    standardInsert(text, replacement);
    // Runs after the insertion because the search covers the text up to the caret. A space
    // consumed by an input rule does not get here.
    if (!text.isEmpty() && text.back().isSpace()) linkTypedAddress();
}

// A line break is plain typing: it never completes a typing shortcut.
void ProseTextView::insertLineBreak() { standardInsert(QString(QChar(lineSeparator)), std::nullopt); }

std::optional<WrapperBefore> ProseTextView::wrapperBefore(int paragraphStart) {
    // paragraphStart - 1 is the previous paragraph's end, so the caller must pass a start above 0.
    QTextBlock previous = document_->findBlock(paragraphStart - 1);
    BlockInfo info = AttributedDocument::blockInfo(previous);
    if (info.containers.empty()) return std::nullopt;
    const Container& innermost = info.containers.back();
    if (std::holds_alternative<Container::blockquote>(innermost.value)) return WrapperBefore{WrapperKind::quote, 1, 1};
    if (std::holds_alternative<Container::bulletItem>(innermost.value)) return WrapperBefore{WrapperKind::bullet, 1, 1};
    const auto& item = std::get<Container::orderedItem>(innermost.value);
    int64_t items = 0;
    const auto& styles = paragraphStyles();
    // The item count comes from the style list, looked up by block number. A list shorter than the
    // document or a count below 1 gives 1, and the top is capped to fit 32 bits.
    if (previous.blockNumber() < static_cast<int>(styles.size())) items = styles[previous.blockNumber()].items;
    if (items <= 0) items = 1;
    items = std::min<int64_t>(items, std::numeric_limits<uint32_t>::max());
    return WrapperBefore{WrapperKind::ordered, static_cast<uint32_t>(items), item.start};
}

// Returns true when a rule has consumed the character, false when the caller should type it. The
// core sees the paragraph's text up to the caret and answers with offsets into it, so
// paragraph.start is added to each before the document is touched.
bool ProseTextView::applyInputRules(const QString& typed, int caret, const Paragraph& paragraph) {
    if (typed.size() != 1 || !isTrigger(typed[0])) return false;
    if (caret < paragraph.start || caret > paragraph.contentsEnd) return false;
    BlockInfo info = AttributedDocument::blockInfo(document_->findBlock(paragraph.start));
    if (std::holds_alternative<BlockType::codeBlock>(info.kind.value)) return false;
    if (typing_.property(keys::code).toBool()) return false;
    QTextCursor cursor(document_.get());
    cursor.setPosition(paragraph.start);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    QString before = cursor.selectedText();
    std::optional<WrapperBefore> wrapper;
    if (paragraph.start > 0 && typed[0].isSpace()) wrapper = wrapperBefore(paragraph.start);
    InputContext context{before.toStdString(), typed.toStdString(), false, wrapper};
    std::optional<InputRuleEffect> effect = bindings::inputRulesApplyTypography(context, smartInput);
    if (!effect) return false;
    const auto length = static_cast<uint32_t>(before.size());

    if (auto* replace = std::get_if<InputRuleEffect::replaceText>(&effect->value)) {
        // An answer outside the text before the caret is refused and the character typed normally.
        if (replace->start > length) return false;
        // The typed character is not in the document yet, so insert has to stand for it too. With
        // the paragraph at 40, the caret at 46 and a start of 5, 45 to 46 is replaced.
        QString insert = QString::fromStdString(replace->insert);
        int from = paragraph.start + static_cast<int>(replace->start);
        QTextCharFormat format = typing_;
        edit(QStringLiteral("Smart typography"), [&](QTextCursor& c) {
            c.setPosition(from);
            c.setPosition(caret, QTextCursor::KeepAnchor);
            c.insertText(insert, format);
        });
        select(from + static_cast<int>(insert.size()));
        return true;
    }
    if (auto* change = std::get_if<InputRuleEffect::changeBlock>(&effect->value)) {
        applyChangeBlock(*change, caret, paragraph, wrapper);
        return true;
    }
    const auto& mark = std::get<InputRuleEffect::markText>(effect->value);
    // Say the core answers **bold* plus a typed * with openStart 0, openEnd 2 and closeStart 6;
    // length is 7. Then 2 to 6 is kept, 0 to 7 is removed and the caret ends at 4. Offsets out of
    // order would yield negative or foreign ranges, so the character is typed normally instead.
    if (!(mark.openStart <= mark.openEnd && mark.openEnd <= mark.closeStart && mark.closeStart <= length)) return false;
    bool code = std::holds_alternative<Mark::code>(mark.mark.value);
    struct Piece {
        QString text;
        QTextCharFormat format;
    };
    std::vector<Piece> pieces;
    int from = paragraph.start + static_cast<int>(mark.openEnd);
    int to = paragraph.start + static_cast<int>(mark.closeStart);
    QTextBlock block = document_->findBlock(paragraph.start);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        QTextFragment fragment = it.fragment();
        int a = std::max(from, fragment.position()), b = std::min(to, fragment.position() + fragment.length());
        if (a >= b) continue;
        // Code drops the other marks; another mark joins those present and is not added twice.
        std::vector<Mark> marks = code ? std::vector<Mark>{} : AttributedDocument::marks(fragment.charFormat());
        if (std::find(marks.begin(), marks.end(), mark.mark) == marks.end()) marks.push_back(mark.mark);
        pieces.push_back({fragment.text().mid(a - fragment.position(), b - a), AttributedDocument::markFormat(marks)});
    }
    int start = paragraph.start + static_cast<int>(mark.openStart);
    int inserted = 0;
    edit(QStringLiteral("Format text"), [&](QTextCursor& c) {
        c.setPosition(start);
        c.setPosition(caret, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        for (const Piece& piece : pieces) {
            c.insertText(piece.text, piece.format);
            inserted += static_cast<int>(piece.text.size());
        }
    });
    select(start + inserted);
    updateTypingAttributes();
    return true;
}

// Removes the typed shortcut, from the paragraph's start to the caret, and gives what remains the
// new kind. Containers are pushed at the back, the innermost place, so a list begun inside a quote
// stays in the quote.
void ProseTextView::applyChangeBlock(const InputRuleEffect::changeBlock& effect, int caret, const Paragraph& paragraph,
                                     const std::optional<WrapperBefore>& before) {
    BlockInfo info = AttributedDocument::blockInfo(document_->findBlock(paragraph.start));
    BlockInfo changed = info;
    bool rule = false;
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, BlockChange::heading>) changed.kind = BlockType{BlockType::heading{c.level}};
            if constexpr (std::is_same_v<C, BlockChange::codeBlock>) changed.kind = BlockType{BlockType::codeBlock{c.language}};
            if constexpr (std::is_same_v<C, BlockChange::orderedList>) {
                uint32_t start = effect.join && before ? before->start : c.start;
                changed.containers.push_back(Container{Container::orderedItem{start, std::nullopt, true, !effect.join}});
            }
            if constexpr (std::is_same_v<C, BlockChange::bulletList>) {
                changed.containers.push_back(Container{Container::bulletItem{true, !effect.join}});
            }
            if constexpr (std::is_same_v<C, BlockChange::blockquote>) {
                changed.containers.push_back(Container{Container::blockquote{!effect.join}});
            }
            if constexpr (std::is_same_v<C, BlockChange::horizontalRule>) rule = true;
        },
        effect.change.value);
    bool nothingFollows = caret == paragraph.end && !paragraph.hasTerminator();
    int target = paragraph.start;
    edit(QStringLiteral("Format paragraph"), [&](QTextCursor& c) {
        c.setPosition(paragraph.start);
        c.setPosition(caret, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        if (rule) {
            // The rule takes a paragraph of its own; the text after the caret keeps the old kind.
            c.setBlockFormat(AttributedDocument::blockFormat(BlockInfo{BlockType{BlockType::horizontalRule{}}, info.containers}, theme_));
            c.insertText(QString(QChar(objectReplacement)), AttributedDocument::ruleFormat());
            c.insertBlock(AttributedDocument::blockFormat(info, theme_), QTextCharFormat());
            // The rule's character and its paragraph end take two positions: with the paragraph at
            // 40 the rule is at 40, the end at 41 and the caret at 42.
            target = paragraph.start + 2;
            changed = info;
        } else {
            c.setBlockFormat(AttributedDocument::blockFormat(changed, theme_));
        }
        // When the changed paragraph closes the document, an empty plain one is added after it, so
        // there is somewhere to go on writing outside the heading, list, quote or code block.
        if (nothingFollows && !isPlain(changed)) {
            c.movePosition(QTextCursor::End);
            c.insertBlock(AttributedDocument::blockFormat(BlockInfo{}, theme_), QTextCharFormat());
        }
    });
    select(target);
    updateTypingAttributes();
}

void ProseTextView::insertLines(const QString& input, std::optional<Range> replacement) {
    QString text = input;
    // Pairs go first so that each counts as one break; replacing the lone return first would turn
    // a, CR, LF, b into three pieces with an empty one between.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar(0x2029), u'\n');
    text.replace(QChar(0x85), u'\n');
    QStringList pieces = text.split(u'\n');
    edit(QStringLiteral("Typing"), [&](QTextCursor&) {
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0) handleReturn();
            // The replaced range belongs to the first piece alone; later ones go in at the caret
            // that handleReturn left. No piece holds a break, so insertText does not come back
            // here.
            if (!pieces[i].isEmpty()) insertText(pieces[i], i == 0 ? replacement : std::nullopt);
        }
    });
}

// Opens a text paragraph after or before the rule and leaves the caret at the end of the text;
// with empty text it just makes room, as pasteBlocks and inputMethodEvent need.
void ProseTextView::insertBesideRule(const Paragraph& rule, bool after, const QString& text) {
    BlockInfo info = AttributedDocument::blockInfo(document_->findBlock(rule.start));
    std::vector<Container> continued = AttributedDocument::continuationContainers(info.containers);
    BlockInfo plainContinued{BlockType{BlockType::paragraph{}}, continued};
    int caret = 0;
    edit(QStringLiteral("Typing"), [&](QTextCursor& c) {
        if (after) {
            c.setPosition(rule.contentsEnd);
            c.insertBlock(AttributedDocument::blockFormat(plainContinued, theme_), QTextCharFormat());
            c.insertText(text, QTextCharFormat());
            // Below a final rule in a list or quote, a plain paragraph is added as well, so the
            // document does not end inside the container.
            if (!rule.hasTerminator() && !continued.empty()) {
                c.insertBlock(AttributedDocument::blockFormat(BlockInfo{}, theme_), QTextCharFormat());
            }
            caret = rule.contentsEnd + static_cast<int>(text.size()) + 1;
        } else {
            c.setPosition(rule.start);
            // The split pushes the rule down into the new block; the empty one left above becomes
            // the text paragraph. That one gets the original containers and the rule the continued
            // ones, so an item's beginning moves up with the text.
            c.insertBlock(AttributedDocument::blockFormat(BlockInfo{info.kind, continued}, theme_), QTextCharFormat());
            c.setPosition(rule.start);
            c.setBlockFormat(AttributedDocument::blockFormat(BlockInfo{BlockType{BlockType::paragraph{}}, info.containers}, theme_));
            c.insertText(text, QTextCharFormat());
            caret = rule.start + static_cast<int>(text.size());
        }
    });
    select(caret);
}

void ProseTextView::handleReturn() {
    if (hasMarkedText()) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QTextEdit::keyPressEvent(&enter);
        return;
    }
    QTextCursor cursor = textCursor();
    Range selection{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    Paragraph paragraph = AttributedDocument::paragraph(*document_, selection.location);
    if (selection.length == 0 && isRuleParagraph(paragraph)) {
        insertBesideRule(paragraph, true, QString());
        return;
    }
    BlockInfo info = textInfo(AttributedDocument::blockInfo(document_->findBlock(paragraph.start)));
    if (std::holds_alternative<BlockType::codeBlock>(info.kind.value)) {
        insertText(QString(QChar(lineSeparator)));
        return;
    }
    // Return in an empty list item or quote paragraph moves that paragraph outward instead of
    // adding another empty one.
    if (selection.length == 0 && paragraph.contentsLength() == 0 && !info.containers.empty()) {
        outdentParagraph(paragraph, info, QStringLiteral("Return"));
        return;
    }
    splitParagraph(selection, paragraph, info);
}

void ProseTextView::splitParagraph(Range selection, const Paragraph& paragraph, BlockInfo info) {
    int l = selection.location, f = selection.end();
    Paragraph q = AttributedDocument::paragraph(*document_, f);
    int tail = q.contentsEnd - f;
    std::vector<Container> next = AttributedDocument::nextItemContainers(info.containers);
    BlockType first = info.kind, second = info.kind;
    // For a heading at 20 to 25: Return at 25 has tail 0 and opens a plain paragraph; at 20 it
    // leaves a plain empty one above and the heading moves down whole; at 22 both halves are
    // headings.
    if (std::holds_alternative<BlockType::heading>(info.kind.value)) {
        if (tail < 1) second = BlockType{BlockType::paragraph{}};
        else if (l == paragraph.start) first = BlockType{BlockType::paragraph{}};
    }
    std::vector<Mark> marks;
    // Marks such as bold go on into the new paragraph, but a link ends at the break. From the
    // paragraph's very start nothing is carried over.
    if (l != paragraph.start) {
        marks = AttributedDocument::marks(typing_);
        std::erase_if(marks, [](const Mark& m) { return std::holds_alternative<Mark::link>(m.value); });
    }
    BlockInfo secondInfo{second, next};
    edit(QStringLiteral("Return"), [&](QTextCursor& c) {
        removeKeepingParagraphs(c, l, f);
        c.setPosition(l);
        c.setBlockFormat(AttributedDocument::blockFormat(BlockInfo{first, info.containers}, theme_));
        c.insertBlock(AttributedDocument::blockFormat(secondInfo, theme_), QTextCharFormat());
        if (!q.hasTerminator() && tail < 1 && !isPlain(secondInfo)) {
            c.movePosition(QTextCursor::End);
            c.insertBlock(AttributedDocument::blockFormat(BlockInfo{}, theme_), QTextCharFormat());
        }
    });
    select(l + 1);
    // Set last and by hand, in place of the updateTypingAttributes call made elsewhere, so the
    // marks chosen above hold for the next typed text.
    typing_ = AttributedDocument::markFormat(marks);
}

void ProseTextView::outdentParagraph(const Paragraph& paragraph, const BlockInfo& info, const QString& actionName) {
    BlockInfo outdented{info.kind, AttributedDocument::outdentedContainers(info.containers)};
    int location = textCursor().position();
    edit(actionName, [&](QTextCursor& c) {
        c.setPosition(paragraph.start);
        c.setBlockFormat(AttributedDocument::blockFormat(outdented, theme_));
    });
    select(location);
    updateTypingAttributes();
}

void ProseTextView::deleteRule(const Paragraph& rule) {
    int from = rule.start, to = rule.end;
    // A final rule has no paragraph end of its own to remove, so the one before goes with it. For
    // a rule at 10 to 11 that removes 9 to 11 and puts the caret at the end of the previous
    // paragraph.
    if (!rule.hasTerminator() && from > 0) --from;
    edit(QStringLiteral("Delete"), [&](QTextCursor& c) { removeKeepingParagraphs(c, from, to); });
    select(from);
}

// At a paragraph's start the order of the tests matters: a rule above is deleted first, then an
// item or quote beginning here is outdented, and only then do the two paragraphs join.
void ProseTextView::deleteBackward() {
    QTextCursor cursor = textCursor();
    if (hasMarkedText()) return;
    if (cursor.hasSelection()) {
        int from = cursor.selectionStart(), to = cursor.selectionEnd();
        edit(QStringLiteral("Delete"), [&](QTextCursor& c) { removeKeepingParagraphs(c, from, to); });
        select(from);
        return;
    }
    int l = cursor.position();
    Paragraph paragraph = AttributedDocument::paragraph(*document_, l);
    if (isRuleParagraph(paragraph)) {
        deleteRule(paragraph);
        return;
    }
    if (l == paragraph.start) {
        if (l > 0) {
            Paragraph previous = AttributedDocument::paragraph(*document_, l - 1);
            if (isRuleParagraph(previous)) {
                deleteRule(previous);
                return;
            }
        }
        BlockInfo info = AttributedDocument::blockInfo(document_->findBlock(l));
        if (!info.containers.empty() && startsHere(info.containers.back())) {
            outdentParagraph(paragraph, info, QStringLiteral("Delete"));
            return;
        }
        // Nothing lies before the chapter's first character.
        if (l == 0) return;
        edit(QStringLiteral("Delete"), [&](QTextCursor& c) { removeKeepingParagraphs(c, l - 1, l); });
        select(l - 1);
        return;
    }
    // This path changes the text through the cursor and not through edit, so it tests for
    // read-only itself.
    if (isReadOnly()) return;
    cursor.deletePreviousChar();
    setTextCursor(cursor);
}

// The mirror of deleteBackward, without an outdent step: Delete at a paragraph's end joins the
// next one whatever container it begins.
void ProseTextView::deleteForward() {
    QTextCursor cursor = textCursor();
    if (hasMarkedText()) return;
    if (cursor.hasSelection()) {
        deleteBackward();
        return;
    }
    int l = cursor.position();
    Paragraph paragraph = AttributedDocument::paragraph(*document_, l);
    if (isRuleParagraph(paragraph)) {
        deleteRule(paragraph);
        return;
    }
    if (l == paragraph.contentsEnd) {
        if (!paragraph.hasTerminator()) return;
        Paragraph next = AttributedDocument::paragraph(*document_, paragraph.end);
        if (isRuleParagraph(next)) {
            deleteRule(next);
            return;
        }
        edit(QStringLiteral("Delete"), [&](QTextCursor& c) { removeKeepingParagraphs(c, l, l + 1); });
        select(l);
        return;
    }
    if (isReadOnly()) return;
    cursor.deleteChar();
    setTextCursor(cursor);
}

void ProseTextView::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is dropped so that keys on the keypad match the exact comparisons below.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // With Alt or Meta held it is a plain Return again.
        if (!hasMarkedText() && (mods & (Qt::ShiftModifier | Qt::ControlModifier)) && !(mods & (Qt::AltModifier | Qt::MetaModifier))) {
            insertLineBreak();
        } else {
            handleReturn();
        }
        return;
    }
    // The usual key for pasting without the source's formatting.
    if (key == Qt::Key_V && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (!isReadOnly()) pasteAsPlainText();
        return;
    }
    if (key == Qt::Key_Backspace && !(mods & ~Qt::ShiftModifier)) {
        deleteBackward();
        return;
    }
    if (key == Qt::Key_Delete && mods == Qt::NoModifier) {
        deleteForward();
        return;
    }
    QString text = event->text();
    // Alt is allowed through, since some layouts need it for printable characters. Control
    // characters fail isPrint, and tab is let in by name.
    if (!text.isEmpty() && !(mods & (Qt::ControlModifier | Qt::MetaModifier)) && !isReadOnly() &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint() || c == u'\t'; })) {
        insertText(text);
        ensureCursorVisible();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void ProseTextView::inputMethodEvent(QInputMethodEvent* event) {
    // A commit with no composition before it is ordinary typing and goes through insertText, so
    // shortcuts and links work. A commit that ends a composition, or replaces text, is left to
    // QTextEdit.
    bool committing = event->preeditString().isEmpty() && !event->commitString().isEmpty() &&
                      event->replacementLength() == 0 && !hasMarkedText();
    if (committing) {
        insertText(event->commitString());
        event->accept();
        return;
    }
    // Composed text would otherwise begin inside the rule's own paragraph; the caret is moved to a
    // new one before QTextEdit shows it.
    if (!hasMarkedText() && !event->preeditString().isEmpty()) {
        QTextCursor cursor = textCursor();
        Paragraph paragraph = AttributedDocument::paragraph(*document_, cursor.position());
        if (!cursor.hasSelection() && isRuleParagraph(paragraph)) {
            insertBesideRule(paragraph, cursor.position() > paragraph.start, QString());
        }
    }
    QTextEdit::inputMethodEvent(event);
}

}  // namespace quenbar::editor
