#pragma once
// The writer's choice of model service and its settings, stored as JSON in the
// preferences under "quenbar.writingAI.v1".

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

#include "writing_ai_service/ModelService.h"

struct WritingConfiguration {
    bool enabled = false;
    ModelService service = ModelService::ollama;
    QMap<QString, QString> models;
    QMap<QString, quint16> ports;
    std::optional<ModelService> lastPersonalService;
    std::optional<ModelService> allowedCloudService;
    std::optional<bool> backgroundChecks;
    bool autocomplete = true;
    bool automatic = true;
    int delay = 800;
    // The embedding model meaning search asks each local server for, by raw value; none
    // chosen takes the first the server lists. Stored under an optional key.
    QMap<QString, QString> embeddingModels;

    bool operator==(const WritingConfiguration&) const = default;

    QString model() const;
    // Trimmed of white space and line breaks; an empty result is stored as empty.
    void setModel(const QString& name);
    // The current service's chosen embedding model, or empty when none was chosen.
    QString embeddingModel() const { return embeddingModels.value(model_service::rawValue(service)); }
    void setEmbeddingModel(const QString& name);
    quint16 port() const;
    void setPort(quint16 port);
    bool isReady() const;
    QString usageNote(bool accountLibrary) const;

    QByteArray toJson() const;
    // Nothing when a required key is missing, of the wrong type or names no service.
    static std::optional<WritingConfiguration> fromJson(const QByteArray& json);
};
