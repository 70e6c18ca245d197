/*
 * Maps each ModelService to its stored name, shown title, group, port and core provider. The
 * functions build on one another: onThisComputer adds the on-device model to isLocal, and
 * fromRawValue searches all() through rawValue, so a new service has to be in both before a saved
 * name can be read back.
 */
#include "writing_ai_service/ModelService.h"

#include "text/UiText.h"

namespace model_service {

QList<ModelService> all() {
    return {ModelService::quenbar, ModelService::appleIntelligence, ModelService::ollama, ModelService::lmStudio,
            ModelService::openAI,  ModelService::anthropic,         ModelService::openRouter};
}

QList<ModelService> offered() {
    QList<ModelService> out = all();
    out.removeAll(ModelService::appleIntelligence);
    return out;
}

// These strings are the stored form, so changing one makes fromRawValue miss values saved earlier.
QString rawValue(ModelService service) {
    switch (service) {
        case ModelService::quenbar: return QStringLiteral("Quenbar credits");
        case ModelService::appleIntelligence: return QStringLiteral("Apple Intelligence");
        case ModelService::ollama: return QStringLiteral("Ollama");
        case ModelService::lmStudio: return QStringLiteral("LM Studio");
        case ModelService::openAI: return QStringLiteral("OpenAI");
        case ModelService::anthropic: return QStringLiteral("Anthropic");
        case ModelService::openRouter: return QStringLiteral("OpenRouter");
    }
    return {};
}

// The match is exact, case included, and an unknown name gives nothing.
std::optional<ModelService> fromRawValue(const QString& raw) {
    for (const ModelService service : all())
        if (rawValue(service) == raw) return service;
    return std::nullopt;
}

// For display only: the credits title differs from its raw value, so fromRawValue would not find
// it.
QString title(ModelService service) {
    return service == ModelService::quenbar ? uiText("Quenbar account credits") : rawValue(service);
}

bool isLocal(ModelService service) { return service == ModelService::ollama || service == ModelService::lmStudio; }

bool onThisComputer(ModelService service) { return isLocal(service) || service == ModelService::appleIntelligence; }

bool isCloud(ModelService service) {
    return service == ModelService::openAI || service == ModelService::anthropic || service == ModelService::openRouter;
}

// Only meaningful where isLocal holds; every service but Ollama gets 1234, cloud ones included.
quint16 defaultPort(ModelService service) { return service == ModelService::ollama ? 11434 : 1234; }

// Account credits and the on-device model have no core provider.
std::optional<quenbar::WritingProvider> provider(ModelService service) {
    using P = quenbar::WritingProvider;
    switch (service) {
        case ModelService::ollama: return P::ollama;
        case ModelService::lmStudio: return P::lmStudio;
        case ModelService::openAI: return P::openAi;
        case ModelService::anthropic: return P::anthropic;
        case ModelService::openRouter: return P::openRouter;
        default: return std::nullopt;
    }
}

}  // namespace model_service
