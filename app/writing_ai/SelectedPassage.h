#pragma once
// One selection of the chapter editor as the writer actions hand it around: the chapter's
// opening token, the range in UTF-16 units and the words in it when it was read.

#include <QPointer>
#include <QString>
#include <QUuid>
#include <optional>

class LibraryModel;
namespace quenbar::editor {
class ProseTextView;
}

struct SelectedPassage {
    QUuid id;
    QString chapterToken;
    int location = 0;
    int length = 0;
    QString words;
    // The editor the selection was read from.
    QPointer<quenbar::editor::ProseTextView> editor;

    // None without an open chapter, with an empty selection or one past the text's end.
    static std::optional<SelectedPassage> fromSelection(LibraryModel& model, quenbar::editor::ProseTextView* editor);
    // Puts `text` in place of the passage through the editor's typing path, only while the
    // passage stands where and as it was read in the same opening of the chapter.
    bool replace(const QString& text, LibraryModel& model) const;
};
