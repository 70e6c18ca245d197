#pragma once
// What the editor reports to its owner: each edit, the text it captures for a save,
// and where the visible selection lies.

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <variant>

#include <quenbar/records.h>

#include "AttributedDocument.h"

namespace quenbar::editor {

struct ProseSnapshot {
    std::variant<EditorText, Document> contents;
    // Converting a text copy is work for the save thread, not the main thread.
    Document document() const;
};

struct ProseEdit {
    QString id;
    // The whole plain text after the edit.
    QString text;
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
