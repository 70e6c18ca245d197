#pragma once
// The spell checker of one language, over Enchant and the Hunspell dictionaries the
// system has installed. It stands in for the platform's own checker; this platform
// has none for grammar.

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

struct str_enchant_broker;
struct str_enchant_dict;

namespace quenbar::editor {

class SpellChecker {
public:
    // A misspelt word of a paragraph, in UTF-16 units of its text.
    struct Word {
        int start = 0;
        int length = 0;
        bool operator==(const Word&) const = default;
    };

    // The checker for a language tag ("en", "pt-BR"), or none when no installed
    // dictionary serves it; "und" has none.
    static std::unique_ptr<SpellChecker> forLanguage(const QString& tag);
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    const QString& language() const { return language_; }
    bool isCorrect(const QString& word);
    // The misspelt words of a paragraph's text, in order.
    std::vector<Word> misspellings(const QString& text);

private:
    SpellChecker(QString language, str_enchant_broker* broker, str_enchant_dict* dictionary);

    QString language_;
    str_enchant_broker* broker_;
    str_enchant_dict* dictionary_;
    // Words recur all through a chapter; each is asked of the dictionary once.
    QHash<QString, bool> known_;
};

}  // namespace quenbar::editor
