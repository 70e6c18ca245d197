#pragma once
// The sentence model meaning search embeds passages and queries with. This platform
// ships none, so the shipped embedder has a model for no language; tests give their own.

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SentenceEmbedder {
public:
    // One language's model.
    class Embedding {
    public:
        virtual ~Embedding() = default;
        // The vector of a text, or none when the model gives none.
        virtual std::optional<std::vector<double>> vector(const QString& text) const = 0;
    };

    virtual ~SentenceEmbedder() = default;
    // The model for a language code, or none when this computer has none installed.
    virtual std::shared_ptr<const Embedding> embedding(const std::string& language) const = 0;

    static std::unique_ptr<SentenceEmbedder> shipped();
};
