/*
 * Embeds texts one by one through vector(), asking `cancelled` before each, so a cancelled call
 * returns a shorter list.
 */
#include "bible_service/SentenceEmbedder.h"

std::vector<std::optional<std::vector<double>>> SentenceEmbedder::Embedding::vectors(
    const QStringList& texts, const std::function<bool()>& cancelled) const {
    std::vector<std::optional<std::vector<double>>> out;
    for (const QString& text : texts) {
        if (cancelled()) break;
        out.push_back(vector(text));
    }
    return out;
}
