// Marks and block formats: the commands of the Format menu and toolbars.
#include <QTextBlock>
#include <QTextCursor>

#include "ProseTextView.h"

namespace quenbar::editor {

namespace {

// Gives the property under which a mark is stored in a character format; the return after the
// switch only serves a value outside the enum.
int keyOf(ProseTextView::MarkKind mark) {
    switch (mark) {
    case ProseTextView::MarkKind::bold: return keys::bold;
    case ProseTextView::MarkKind::italic: return keys::italic;
    case ProseTextView::MarkKind::underline: return keys::underline;
    case ProseTextView::MarkKind::strike: return keys::strike;
    case ProseTextView::MarkKind::highlight: return keys::highlight;
    case ProseTextView::MarkKind::code: return keys::code;
    }
    return keys::bold;
}

// A highlight is stored as a string and the other marks as true, which is why isOn tests them
// differently.
QVariant onValue(ProseTextView::MarkKind mark) {
    return mark == ProseTextView::MarkKind::highlight ? QVariant(QString()) : QVariant(true);
}

// For a highlight, the presence of the property is enough; any other mark needs a boolean that is
// true, so a value of another type counts as off.
bool isOn(const QTextFormat& format, ProseTextView::MarkKind mark) {
    QVariant value = format.property(keyOf(mark));
    if (mark == ProseTextView::MarkKind::highlight) return value.isValid();
    return value.typeId() == QMetaType::Bool && value.toBool();
}

bool inCode(const QTextFormat& format) { return isOn(format, ProseTextView::MarkKind::code); }

}  // namespace

void ProseTextView::performCommand(FormatCommand command) {
    switch (command) {
    case FormatCommand::bold: toggleMark(MarkKind::bold, QStringLiteral("Bold")); break;
    case FormatCommand::italic: toggleMark(MarkKind::italic, QStringLiteral("Italic")); break;
    case FormatCommand::underline: toggleMark(MarkKind::underline, QStringLiteral("Underline")); break;
    case FormatCommand::strike: toggleMark(MarkKind::strike, QStringLiteral("Strikethrough")); break;
    case FormatCommand::code: toggleMark(MarkKind::code, QStringLiteral("Code")); break;
    case FormatCommand::highlight: toggleMark(MarkKind::highlight, QStringLiteral("Highlight")); break;
    case FormatCommand::heading1:
    case FormatCommand::heading2:
    case FormatCommand::heading3:
    case FormatCommand::paragraph:
    case FormatCommand::blockquote:
    case FormatCommand::bulletList:
    case FormatCommand::orderedList:
    case FormatCommand::codeBlock: formatParagraph(command); break;
    // A scene break takes the path of a paste, as a single rule block, so it lands at the
    // selection under the same joining rules.
    case FormatCommand::sceneBreak: pasteBlocks({DocBlock{BlockType{BlockType::horizontalRule{}}, {}, {}}}); break;
    case FormatCommand::hardBreak: insertLineBreak(); break;
    case FormatCommand::undo: undo(); break;
    case FormatCommand::redo: redo(); break;
    default: break;  // the library model handles the others before they reach the view
    }
}

// A new command counts as the view's own unless it is listed here, and the context menu will then
// offer it; performCommand needs a matching case, or choosing it does nothing.
bool ProseTextView::performs(FormatCommand command) {
    switch (command) {
    case FormatCommand::dictate:
    case FormatCommand::findReplace:
    case FormatCommand::history:
    case FormatCommand::focusMode:
    case FormatCommand::search: return false;
    default: return true;
    }
}

// Without a selection only the format for the next typed text changes, with no undo step. With
// one, the runs are gathered first and rewritten afterwards, since changing formats can split or
// join the fragments being walked.
void ProseTextView::toggleMark(MarkKind mark, const QString& actionName) {
    const int key = keyOf(mark);
    QTextCursor selection = textCursor();
    if (!selection.hasSelection()) {
        // Code excludes the other marks: while typing in code, only code itself can be switched.
        if (inCode(typing_) && mark != MarkKind::code) return;
        if (isOn(typing_, mark)) typing_.clearProperty(key);
        else typing_.setProperty(key, onValue(mark));
        // Rebuilt from its marks alone, so the look belonging to a mark just removed does not
        // linger.
        typing_ = AttributedDocument::markFormat(AttributedDocument::marks(typing_));
        return;
    }
    int from = selection.selectionStart(), to = selection.selectionEnd();
    struct Run {
        int start;
        int end;
        QTextCharFormat format;
    };
    std::vector<Run> runs;
    bool allOn = true;
    for (QTextBlock block = document_->findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            // Clips the fragment to the selection: a fragment from 10 to 18 under a selection from
            // 12 to 30 gives the run 12 to 18.
            int a = std::max(from, fragment.position()), b = std::min(to, fragment.position() + fragment.length());
            if (a >= b) continue;
            QTextCharFormat format = fragment.charFormat();
            // Code and rule characters are left alone and have no say in whether the mark is
            // already on everywhere.
            if ((inCode(format) && mark != MarkKind::code) || AttributedDocument::isRuleFormat(format)) continue;
            runs.push_back({a, b, format});
            // A mixed selection is switched on first: with "ab" bold and "cd" plain, the first
            // Bold makes all four bold and the second clears them.
            allOn = allOn && isOn(format, mark);
        }
    }
    // Leaves before edit, so a selection with nothing to change adds no undo step.
    if (runs.empty()) return;
    edit(actionName, [&](QTextCursor& c) {
        for (Run& run : runs) {
            if (allOn) run.format.clearProperty(key);
            else run.format.setProperty(key, onValue(mark));
            c.setPosition(run.start);
            c.setPosition(run.end, QTextCursor::KeepAnchor);
            // This replaces the whole format, so each run carries its own copy with just the one
            // key altered; a shared format would flatten the other marks.
            c.setCharFormat(run.format);
        }
    });
    setTextCursor(selection);
    updateTypingAttributes();
}

// Works on whole paragraphs, from the one holding the selection's start. The new block infos are
// collected first and applied in one step, and each paragraph is toggled by its own state, unlike
// toggleMark, which decides once for the whole selection.
void ProseTextView::formatParagraph(FormatCommand command) {
    QTextCursor selection = textCursor();
    int location = selection.selectionStart();
    int length = selection.selectionEnd() - location;
    int first = AttributedDocument::paragraph(*document_, location).start;
    // A selection that ends right at the start of a paragraph does not include it: location 10 and
    // length 5 give 14, so a block at 15 stays untouched.
    int last = length > 0 ? location + length - 1 : location;
    struct Change {
        int position;
        BlockInfo info;
        bool dropMarks;
    };
    std::vector<Change> changes;
    int index = 0;
    for (QTextBlock block = document_->findBlock(first); block.isValid() && block.position() <= last;
         block = block.next(), ++index) {
        BlockInfo info = AttributedDocument::blockInfo(block);
        if (std::holds_alternative<BlockType::horizontalRule>(info.kind.value)) continue;
        // Three selected paragraphs get true, false, false, so the later ones continue the
        // container that the first one opens.
        bool opens = index == 0;
        bool dropMarks = false;
        auto& c = info.containers;
        // Only the innermost container counts: in a bullet inside a quote, the bullet command
        // takes the bullet off and keeps the quote, while the quote command adds a further quote
        // within the bullet.
        auto innermostIs = [&]<class T>() { return !c.empty() && std::holds_alternative<T>(c.back().value); };
        switch (command) {
        case FormatCommand::heading1:
        case FormatCommand::heading2:
        case FormatCommand::heading3: {
            auto level = static_cast<uint8_t>(command == FormatCommand::heading1 ? 1 : command == FormatCommand::heading2 ? 2 : 3);
            auto* heading = std::get_if<BlockType::heading>(&info.kind.value);
            // The same level again turns the heading back into a paragraph; another level replaces
            // it. Containers stay in both cases.
            info.kind = heading && heading->level == level ? BlockType{BlockType::paragraph{}} : BlockType{BlockType::heading{level}};
            break;
        }
        case FormatCommand::paragraph:
            // Clears the containers too, so a heading in a quoted list becomes a plain paragraph
            // outside both.
            info = BlockInfo{};
            break;
        case FormatCommand::blockquote:
            if (innermostIs.template operator()<Container::blockquote>()) c.pop_back();
            else c.push_back(Container{Container::blockquote{opens}});
            break;
        case FormatCommand::bulletList:
            if (innermostIs.template operator()<Container::bulletItem>()) c.pop_back();
            else c.push_back(Container{Container::bulletItem{true, opens}});
            break;
        case FormatCommand::orderedList:
            if (innermostIs.template operator()<Container::orderedItem>()) c.pop_back();
            else c.push_back(Container{Container::orderedItem{1, std::nullopt, true, opens}});
            break;
        case FormatCommand::codeBlock:
            if (std::holds_alternative<BlockType::codeBlock>(info.kind.value)) {
                info.kind = BlockType{BlockType::paragraph{}};
            } else {
                info.kind = BlockType{BlockType::codeBlock{std::nullopt}};
                // Marks are dropped only on the way into a code block; turning it back into a
                // paragraph does not bring them back.
                dropMarks = true;
            }
            break;
        // Nothing has been applied yet, so any other command leaves the text as it was.
        default: return;
        }
        changes.push_back({block.position(), std::move(info), dropMarks});
    }
    if (changes.empty()) return;
    edit(QStringLiteral("Format paragraph"), [&](QTextCursor& c) {
        for (const Change& change : changes) {
            // The stored positions hold throughout the loop because only formats change and no
            // character is added or removed.
            c.setPosition(change.position);
            c.setBlockFormat(AttributedDocument::blockFormat(change.info, theme_));
            if (change.dropMarks) {
                c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                c.setCharFormat(QTextCharFormat());
            }
        }
    });
    setTextCursor(selection);
    updateTypingAttributes();
    // With just a caret in an empty paragraph, the next typed text starts without marks, whatever
    // updateTypingAttributes has picked up.
    if (length == 0 && AttributedDocument::paragraph(*document_, location).contentsLength() == 0) typing_ = QTextCharFormat();
}

}  // namespace quenbar::editor
