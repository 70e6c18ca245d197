#include "SpellChecker.h"

#include <QTextBoundaryFinder>
#include <enchant.h>

namespace quenbar::editor {

std::unique_ptr<SpellChecker> SpellChecker::forLanguage(const QString& tag) {
    // Enchant asserts on an empty tag; the undecided language has no dictionary.
    if (tag.isEmpty() || tag == QLatin1String("und")) return nullptr;
    EnchantBroker* broker = enchant_broker_init();
    if (!broker) return nullptr;
    // Enchant refuses tags with characters a language tag cannot hold, and falls back
    // from "pt-BR" to "pt" and from "en" to an installed "en_US".
    EnchantDict* dictionary = enchant_broker_request_dict(broker, tag.toUtf8().constData());
    if (!dictionary) {
        enchant_broker_free(broker);
        return nullptr;
    }
    return std::unique_ptr<SpellChecker>(new SpellChecker(tag, broker, dictionary));
}

SpellChecker::SpellChecker(QString language, EnchantBroker* broker, EnchantDict* dictionary)
    : language_(std::move(language)), broker_(broker), dictionary_(dictionary) {}

SpellChecker::~SpellChecker() {
    enchant_broker_free_dict(broker_, dictionary_);
    enchant_broker_free(broker_);
}

bool SpellChecker::isCorrect(const QString& word) {
    auto found = known_.constFind(word);
    if (found != known_.constEnd()) return *found;
    const QByteArray bytes = word.toUtf8();
    // A failing check (negative) is no reason to mark the writer's word.
    const bool correct = enchant_dict_check(dictionary_, bytes.constData(), bytes.size()) <= 0;
    known_.insert(word, correct);
    return correct;
}

std::vector<SpellChecker::Word> SpellChecker::misspellings(const QString& text) {
    std::vector<Word> words;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    int start = 0;
    for (int end = finder.toNextBoundary(); end != -1; start = end, end = finder.toNextBoundary()) {
        bool letters = false, digits = false;
        for (char32_t c : QStringView(text).mid(start, end - start).toUcs4()) {
            letters = letters || QChar::isLetter(c);
            digits = digits || QChar::isDigit(c);
        }
        // Numbers, and words written with digits, are no matter for a dictionary.
        if (!letters || digits) continue;
        if (!isCorrect(text.mid(start, end - start))) words.push_back({start, end - start});
    }
    return words;
}

}  // namespace quenbar::editor
