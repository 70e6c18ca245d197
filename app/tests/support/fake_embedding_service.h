/*
 * The constructor lists the models and answers embedding requests under one service's paths and in
 * its JSON shape, then starts the server, so a built object is ready for requests. configuration()
 * points a client at its port. Both the embedding route and a test can call vectorOf, which makes
 * the returned vectors predictable, while embedded counts texts on the server's side as the test
 * reads it.
 */
#pragma once
// A local model server of the tests' own, Ollama's or LM Studio's: it lists a chat model
// and, unless told otherwise, an embedding model, and answers embeddings with fixed
// vectors that count a text's words along one axis per theme. Passages of one theme are
// thus close in meaning though they share no word.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <atomic>
#include <map>
#include <vector>

#include "support/fake_http_server.h"
#include "writing_ai_service/WritingConfiguration.h"

// The embedding route keeps a pointer to this object, so it must stay where it was built; the
// atomic member already rules out copying.
struct FakeEmbeddingService {
    static constexpr const char* ollamaModel = "nomic-embed-text:latest";
    static constexpr const char* otherOllamaModel = "all-minilm:latest";
    static constexpr const char* lmStudioModel = "text-embedding-nomic-embed-text-v1.5";

    FakeHttpServer http;
    ModelService service;
    // Texts embedded so far, over all requests.
    std::atomic<int> embedded{0};

    // Without an embedding model only the listing changes: the embedding route is added either
    // way.
    explicit FakeEmbeddingService(ModelService service = ModelService::ollama, bool embeddingModel = true)
        : service(service) {
        const bool ollama = service == ModelService::ollama;
        QJsonArray models;
        if (ollama) {
            models.append(QJsonObject{{"name", "gemma3:4b"}, {"details", QJsonObject{{"family", "gemma3"}}}});
            if (embeddingModel) {
                // Order matters, because a configuration that names no embedding model gets the
                // first one listed.
                models.append(QJsonObject{{"name", ollamaModel}, {"details", QJsonObject{{"family", "nomic-bert"}}}});
                models.append(QJsonObject{{"name", otherOllamaModel}, {"details", QJsonObject{{"family", "bert"}}}});
            }
        } else {
            models.append(QJsonObject{{"type", "llm"}, {"key", "qwen3-8b"}});
            if (embeddingModel) models.append(QJsonObject{{"type", "embedding"}, {"key", lmStudioModel}});
        }
        // Serialized once and captured by value below, since the handler runs after this
        // constructor's locals are gone.
        const std::string listing = QJsonDocument(QJsonObject{{"models", models}}).toJson().toStdString();
        http.get(ollama ? "/api/tags" : "/api/v1/models", [listing](const httplib::Request&, httplib::Response& response) {
            response.set_content(listing, "application/json");
        });
        http.post(ollama ? "/api/embed" : "/v1/embeddings",
                  [this, ollama](const httplib::Request& request, httplib::Response& response) {
                      const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
                      QJsonArray vectors;
                      int index = 0;
                      // The input must be an array. Anything else reads as an empty one, giving a
                      // reply without vectors and leaving the count as it was.
                      for (const QJsonValue text : body.value("input").toArray()) {
                          // Counts texts, not requests: one request with three texts adds 3.
                          ++embedded;
                          QJsonArray vector;
                          for (const double value : vectorOf(text.toString())) vector.append(value);
                          // Ollama's reply holds bare vectors in the order of the input, while the
                          // other shape wraps each one with its index.
                          vectors.append(ollama ? QJsonValue(vector)
                                                : QJsonValue(QJsonObject{{"index", index++}, {"embedding", vector}}));
                      }
                      const QJsonObject reply = ollama ? QJsonObject{{"embeddings", vectors}}
                                                       : QJsonObject{{"data", vectors}, {"object", "list"}};
                      response.set_content(QJsonDocument(reply).toJson().toStdString(), "application/json");
                  });
        http.start();
    }

    // Writing AI on this server; its embedding model left to the server's first.
    WritingConfiguration configuration() const {
        WritingConfiguration c;
        c.enabled = true;
        c.service = service;
        // The port is known only once the server has started, which the constructor has seen to.
        c.setPort(quint16(http.port()));
        return c;
    }

    // Lower-cases the text, splits it at everything but a to z and counts exact theme words: "The
    // waves, the tide and smoke" gives 2, 0, 1. "wave" counts for nothing, and a text without
    // theme words gives all zeros.
    static std::vector<double> vectorOf(const QString& text) {
        static const std::map<QString, int> themes{
            {"sea", 0},     {"ocean", 0},   {"waves", 0},  {"tide", 0},    {"shore", 0},   {"surf", 0},
            {"grief", 1},   {"mourning", 1}, {"sorrow", 1}, {"funeral", 1}, {"wept", 1},   {"tears", 1},
            {"fire", 2},    {"flames", 2},  {"smoke", 2},  {"embers", 2},  {"burning", 2}, {"blaze", 2},
        };
        // One slot for each theme number, 0 to 2; a fourth theme in the map needs a longer vector,
        // or the count would be written past its end.
        std::vector<double> out(3, 0.0);
        for (const QString& word : text.toLower().split(QRegularExpression("[^a-z]+"), Qt::SkipEmptyParts))
            if (const auto theme = themes.find(word); theme != themes.end()) out[std::size_t(theme->second)] += 1;
        return out;
    }
};
