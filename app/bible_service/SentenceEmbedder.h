#pragma once
// The sentence model meaning search embeds passages and queries with. On this platform it
// is an embedding model of the writer's local model service (LocalSentenceEmbedder);
// tests give their own.

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SentenceEmbedder {
public:
    // The model stopped answering or answered nonsense: whatever the attempt was for is
    // dropped, so a half-embedded chapter is never kept.
    struct Unavailable : std::exception {
        const char* what() const noexcept override { return "sentence model unavailable"; }
    };

    // One language's model.
    class Embedding {
    public:
        virtual ~Embedding() = default;
        // Names the model, so that vectors of two different models are never compared.
        virtual std::string identity() const { return {}; }
        // The vector of a text, or none when the model gives none.
        virtual std::optional<std::vector<double>> vector(const QString& text) const = 0;
        // The vectors of several texts in their order, one at a time unless the model
        // takes a batch. Cancelled part way, it returns what it has.
        virtual std::vector<std::optional<std::vector<double>>> vectors(const QStringList& texts,
                                                                        const std::function<bool()>& cancelled) const;
    };

    virtual ~SentenceEmbedder() = default;
    // The model for a language code, or none when this computer has none to offer.
    virtual std::shared_ptr<const Embedding> embedding(const std::string& language) const = 0;
};
