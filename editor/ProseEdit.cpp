/*
 * Converts a captured text to a Document when asked, and reads an edit's text at the first
 * request, keeping it for later ones.
 */
#include "ProseEdit.h"

namespace quenbar::editor {

Document ProseSnapshot::document() const {
    if (auto* text = std::get_if<EditorText>(&contents)) return AttributedDocument::document(*text);
    return std::get<Document>(contents);
}

EditText::EditText(QString text) : read_(std::make_shared<Read>()), length_(text.size()) {
    read_->text = std::move(text);
}

EditText::EditText(std::function<QString()> read, qsizetype length)
    : read_(std::make_shared<Read>(Read{std::move(read), std::nullopt})), length_(length) {}

// The kept text sits in the shared Read, so copies of an EditText benefit from one reading.
const QString& EditText::toString() const {
    if (!read_->text) read_->text = read_->read();
    return *read_->text;
}

}  // namespace quenbar::editor
