#include "ProseEdit.h"

namespace quenbar::editor {

Document ProseSnapshot::document() const {
    if (auto* text = std::get_if<EditorText>(&contents)) return AttributedDocument::document(*text);
    return std::get<Document>(contents);
}

}  // namespace quenbar::editor
