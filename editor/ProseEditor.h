#pragma once
// The chapter editor that screens embed: one ProseTextView, loaded from a Document,
// kept in step with its owner's inputs, reporting every edit and every move of the
// visible selection back to the owner.

#include <QWidget>
#include <functional>
#include <optional>

#include <quenbar/records.h>

#include "ProseEdit.h"
#include "ProseTextView.h"
#include "ProseTheme.h"

namespace quenbar::editor {

struct ProseEditorInputs {
    // Identity of the text: a new id reloads it from `document`. The owner passes the
    // chapter's opening token, which changes at every opening.
    QString id;
    Document document;
    ProseTheme theme = defaultProseTheme();
    QString placeholder;
    QString manuscriptLanguage = QStringLiteral("und");
    // Spelling while typing; none leaves the view's checking as it is. There is no
    // grammar checker on this platform, so `grammarWithSpelling` changes nothing.
    std::optional<EditorSettings> editorSettings;
    bool smartTypography = true;
    // Selected and scrolled to once per new revision.
    std::optional<TextSpan> reveal;
    int revealRevision = 0;
    bool typewriter = false;
    std::vector<ProofreadIssue> proofIssues;
    // Any new value places both kinds of marks again.
    int proofRevision = 0;
    std::vector<GuardianAnnotation> guardianAnnotations;
    // While there are continuity marks, a new value places them again; the owner passes
    // its document revision, which grows after every completed save.
    int guardianRevision = 0;
    // Called with the key of the continuity mark the writer clicked.
    std::function<void(const QString&)> onGuardianClick;
    std::function<void(std::optional<ProseSelection>)> onSelectionAnchor;
    std::function<void(const ProseEdit&)> onEdit;
};

class ProseEditor : public QWidget {
    Q_OBJECT
public:
    explicit ProseEditor(QWidget* parent = nullptr);

    // Applies the owner's inputs; cheap when nothing changed.
    void apply(const ProseEditorInputs& inputs);

    ProseTextView* textView() const { return view_; }
    std::optional<QString> loadedId() const { return loadedId_; }
    QSize sizeHint() const override;

private:
    void loadDocument(const QString& id, const Document& document);
    void applyManuscriptDirection();
    void reportEdit();
    void reveal(const TextSpan& span, int revision);
    void scheduleSelectionAnchor();
    void publishSelectionAnchor();
    void typewriterScroll();

    ProseTextView* view_;
    std::function<void(const ProseEdit&)> onEdit_;
    std::optional<QString> loadedId_;
    int lastReveal_ = -1;
    std::vector<GuardianAnnotation> guardianAnnotations_;
    int guardianRevision_ = -1;
    int proofRevision_ = -1;
    bool selectionUpdatePending_ = false;
    std::optional<ProseSelection> lastSelection_;
};

}  // namespace quenbar::editor
