#pragma once
// The one text view of the prose editor. It holds a chapter in the form
// AttributedDocument fixes, passes typing through the core's input rules, applies
// marks and block formats, and draws list markers and quote bars in the margin.
// Every change it makes is one undoable step with its own action name.

#include <QMap>
#include <QTextEdit>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include <quenbar/records.h>

#include "AttributedDocument.h"
#include "ParagraphStyler.h"
#include "ProseEdit.h"
#include "ProseTheme.h"

namespace quenbar::editor {

class ProofreadingMarks;
class RuleAttachment;
class SpellingMarks;
class TextRestyler;

class ProseTextView : public QTextEdit {
    Q_OBJECT
public:
    // A range of the text in UTF-16 units.
    struct Range {
        int location = 0;
        int length = 0;
        int end() const { return location + length; }
    };
    enum class MarkKind { bold, italic, underline, strike, highlight, code };

    explicit ProseTextView(QWidget* parent = nullptr);
    ~ProseTextView() override;

    // The text the view edits; shared so that a capture made for a save outlives nothing it needs.
    std::shared_ptr<QTextDocument> sharedDocument() const { return document_; }

    const ProseTheme& theme() const { return theme_; }
    void setTheme(const ProseTheme& theme) { theme_ = theme; }
    void applyAppearance();

    bool smartInput = true;
    QString manuscriptLanguage = QStringLiteral("und");
    bool typewriterOn = false;
    // Drawn in the muted colour while the text is empty.
    QString placeholder;
    bool isLoading = false;
    std::function<void(std::optional<ProseSelection>)> onSelectionAnchor;

    // Misspelt words are marked in `manuscriptLanguage` while this is on.
    bool continuousSpellChecking() const;
    void setContinuousSpellChecking(bool on);
    // Opens the dictionary of `manuscriptLanguage` in the background ahead of the paint.
    void prepareSpelling();

    // Replaces the whole text without an undo step and without reporting an edit.
    void load(const Document& chapter);

    // Typing, as the keyboard, the app and accepted suggestions reach it.
    void insertText(const QString& text, std::optional<Range> replacement = std::nullopt);
    // Inserts blocks at the selection, the first joined to the paragraph at the caret
    // and the last to the rest of it, after the core's paste conversion.
    void pasteBlocks(const std::vector<DocBlock>& blocks);
    void pasteAsPlainText();
    void insertLineBreak();
    void handleReturn();
    void deleteBackward();
    void deleteForward();

    void performCommand(FormatCommand command);
    // The commands the view carries out itself; the library model takes the others.
    static bool performs(FormatCommand command);
    void toggleMark(MarkKind mark, const QString& actionName);
    void formatParagraph(FormatCommand command);

    QTextCharFormat typingAttributes() const { return typing_; }
    void updateTypingAttributes();
    // The name of the step that undo would take back; empty when there is none.
    QString undoActionName() const;

    struct ProofreadingHit {
        ProofreadIssue issue;
        Range range;
    };
    struct GuardianHit {
        QString key;
        Range range;
    };
    // Places proofreading and continuity marks by their spans; a mark that no longer fits
    // its paragraph, or a continuity quote the text no longer holds, is left out. Any
    // change of the text removes them all.
    void applyMarks(const std::vector<ProofreadIssue>& issues, const std::vector<GuardianAnnotation>& annotations);
    const std::vector<ProofreadingHit>& proofreadingHits() const { return proofreadingHits_; }
    const std::vector<GuardianHit>& guardianHits() const { return guardianHits_; }
    ProofreadingMarks& proofreadingMarks() const { return *proofreading_; }
    // The link of the character under a point of the viewport, if any.
    QString linkAt(const QPoint& viewportPoint) const;

    // The text around the caret that a model proofreads: up to 1,000 units before the
    // caret and 300 after, 1,200 at most, widened to whole characters; none while text is
    // composed or when fewer than 60 units remain once blanks are trimmed.
    struct ProofreadingPassage {
        Range range;
        QString text;
        DocPosition start;
    };
    std::optional<ProofreadingPassage> proofreadingPassage() const;
    // The text still holds the passage where it was taken.
    bool isPassageCurrent(const ProofreadingPassage& passage) const;

    // Asks for a note on the selection in a sheet of the view's window; "Add" attaches it.
    void promptForComment();
    // A comment of the core's making over the range, as one step "Add comment"; a blank
    // note or a range outside the text adds nothing.
    void attachComment(Range range, const QString& note);

    // Opens a clicked link; by default the desktop's handler.
    std::function<void(const QUrl&)> linkOpener;
    // Called with a continuity mark's key when a plain click lands on the mark.
    std::function<void(const QString&)> onGuardianClick;
    // Only web and mail addresses are handed on; any other link stays text.
    static bool opensLink(const QString& link);
    void clickedOnLink(const QString& link);

    // Decorations of each paragraph, numbered over the whole text.
    const std::vector<ParagraphStyle>& paragraphStyles() const;
    // Whether an edit of the text from `from` over `added` characters left the styles as they are.
    bool stylesStillHold(int from, int added) const;
    std::optional<ProseSelection> selectionAnchor() const;

    // The platform's editing items, then the format commands the view carries out; the
    // position is in document coordinates, and the caller owns the menu.
    QMenu* menuForEvent(const QPoint& position);

signals:
    // After every change of the text, the view's own steps, undo and redo included.
    void textEdited();
    // A selection made by dragging is complete.
    void selectionSettled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    // One undoable step: the operations run inside one edit block; nested steps join the outer one.
    bool edit(const QString& actionName, const std::function<void(QTextCursor&)>& operations);
    void select(int location, int length = 0);
    void removeKeepingParagraphs(QTextCursor& cursor, int from, int to);
    void standardInsert(const QString& text, std::optional<Range> replacement);
    Document selectedDocument() const;
    void linkSelection(Range range, const std::string& href);
    void linkTypedAddress();
    bool hasMarkedText() const;
    // A plain click that placed the caret on a continuity mark, off any proofreading mark.
    void clickGuardianMark(const QPointF& point);

    bool applyInputRules(const QString& typed, int caret, const Paragraph& paragraph);
    void applyChangeBlock(const InputRuleEffect::changeBlock& effect, int caret, const Paragraph& paragraph,
                          const std::optional<WrapperBefore>& before);
    void insertLines(const QString& text, std::optional<Range> replacement);
    void insertBesideRule(const Paragraph& rule, bool after, const QString& text);
    void splitParagraph(Range selection, const Paragraph& paragraph, BlockInfo info);
    void outdentParagraph(const Paragraph& paragraph, const BlockInfo& info, const QString& actionName);
    void deleteRule(const Paragraph& rule);
    bool isRuleParagraph(const Paragraph& paragraph) const;
    std::optional<WrapperBefore> wrapperBefore(int paragraphStart);

    void paintDecorations(QPainter& painter, const QRect& area);
    void paintPlaceholder(QPainter& painter);
    void restyle();
    void noteUndoStep();

    std::shared_ptr<QTextDocument> document_;
    ProseTheme theme_;
    double appliedBodySize_ = 0;
    RuleAttachment* rule_ = nullptr;
    TextRestyler* restyler_ = nullptr;
    std::unique_ptr<SpellingMarks> spelling_;
    ProofreadingMarks* proofreading_ = nullptr;
    QTextCharFormat typing_;
    mutable std::optional<std::vector<ParagraphStyle>> styles_;
    // What the styles were worked out from: every paragraph's kind and containers, and the body size.
    mutable std::vector<BlockInfo> styledInfos_;
    mutable double styledBodySize_ = 0;
    bool restyling_ = false;
    int editDepth_ = 0;
    int stepsBefore_ = 0;
    QString stepName_;
    QMap<int, QString> undoNames_;
    std::vector<ProofreadingHit> proofreadingHits_;
    std::vector<GuardianHit> guardianHits_;
    // The link under the last plain click, followed when the click leaves no selection.
    QString pressedLink_;
    bool plainPress_ = false;
};

}  // namespace quenbar::editor
