#pragma once
// What the editor reports to its owner: each edit, the text it captures for a save,
// and where the visible selection lies.

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <quenbar/records.h>

#include "AttributedDocument.h"

namespace quenbar::editor {

struct ProseSnapshot {
    std::variant<EditorText, Document> contents;
    // Converting a text copy is work for the save thread, not the main thread.
    Document document() const;
};

// The whole plain text after an edit. The editor's is read from its document when first
// asked, so a keystroke in a long chapter copies nothing; an owner reads it at once or,
// for a long text, only after the writer pauses.
class EditText {
public:
    EditText(QString text = {});
    EditText(const char* text) : EditText(QString::fromUtf8(text)) {}
    EditText(std::function<QString()> read, qsizetype length);

    // In UTF-16 units, known without reading the text.
    qsizetype size() const { return length_; }
    const QString& toString() const;
    bool operator==(const QString& other) const { return toString() == other; }

private:
    struct Read {
        std::function<QString()> read;
        std::optional<QString> text;
    };
    std::shared_ptr<Read> read_;
    qsizetype length_ = 0;
};

struct ProseEdit {
    QString id;
    EditText text;
    // Copies the editor's text at the moment it is called, so a later save sees the newest text.
    std::function<ProseSnapshot()> capture;
};

// A continuity finding shown in the text, located by the passage it quotes.
struct GuardianAnnotation {
    QString key;
    StorySource source;
    bool operator==(const GuardianAnnotation& other) const { return key == other.key && source == other.source; }
};

struct ProseSelection {
    QRectF bounds;
    QSizeF viewport;
    bool operator==(const ProseSelection&) const = default;
};

}  // namespace quenbar::editor
