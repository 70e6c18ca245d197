#pragma once
// Ghost text after the caret: after a pause in typing, or on Alt+\, the text before the
// caret goes to the owner's fetch function and its answer is drawn, muted, after the
// caret. It never enters the document until the writer takes it: all of it with Tab,
// the next word with Right Arrow. Escape drops it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QKeyEvent;
class QTimer;

namespace quenbar::editor {

class ProseTextView;

struct CompletionOptions {
    bool enabled = false;
    bool automatic = true;
    int delay = 800;
    bool operator==(const CompletionOptions&) const = default;
};

struct CompletionDisplay {
    enum class Kind { suggestion, message, idle, waiting, stopping };
    Kind kind = Kind::idle;
    QString text;
    bool operator==(const CompletionDisplay&) const = default;
    static CompletionDisplay idle() { return {}; }
    static CompletionDisplay suggestion(const QString& text) { return {Kind::suggestion, text}; }
    static CompletionDisplay message(const QString& text) { return {Kind::message, text}; }
};

// What a fetch ends with: a suggestion (none or empty for none), an error's text, or a
// cancellation, which is never shown.
struct CompletionAnswer {
    std::optional<QString> text;
    std::optional<QString> error;
    bool cancelled = false;
};

class InlineCompletion : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const CompletionAnswer&)>;
    // Starts a call for the context; `done` runs once on the main thread, also after the
    // returned cancel function was called.
    using Fetch = std::function<std::function<void()>(const QString& context, Done done)>;

    // The view's own completion, made on first use.
    static InlineCompletion& of(ProseTextView& view);

    void setOptions(const CompletionOptions& options);
    const CompletionOptions& options() const { return options_; }
    void setFetch(Fetch fetch) { fetch_ = std::move(fetch); }
    void setReport(std::function<void(const CompletionDisplay&)> report) { report_ = std::move(report); }

    void request(bool explicitRequest);
    void dismiss();
    bool accept(bool wordOnly);
    const CompletionDisplay& display() const { return display_; }
    const QString& suffix() const { return suffix_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit InlineCompletion(ProseTextView& view);
    void show(const CompletionDisplay& display);
    bool handleKey(QKeyEvent* event);
    std::optional<QString> remainder(const QString& typed) const;
    void resume(const QString& rest);
    void selectionDidChange();
    bool caretAt(int location) const;
    bool atParagraphEnd(int location) const;
    bool hasMarkedText() const;
    void afterDelay(int generation, bool explicitRequest, const QString& context, int caret);
    void callModel(int generation, bool explicitRequest, const QString& context, int caret);
    void callEnded(int id, int generation, bool explicitRequest, int caret, const CompletionAnswer& answer);

    friend class SuggestionOverlay;
    QPointer<ProseTextView> view_;
    // A child of the viewport, which the view takes down before this object.
    QPointer<QWidget> overlay_;
    QTimer* delay_ = nullptr;
    CompletionOptions options_;
    Fetch fetch_;
    std::function<void(const CompletionDisplay&)> report_;
    CompletionDisplay display_;
    std::optional<int> anchor_;
    QString suffix_;
    int generation_ = 0;
    int callId_ = 0;
    // The call in flight, kept after cancellation until it ends; a new request waits for it.
    bool callRunning_ = false;
    std::function<void()> cancelCall_;
    std::function<void()> afterCall_;
};

}  // namespace quenbar::editor
