/*
 * Answers questions about the chosen model service and converts the settings to JSON and back.
 * Models, embedding models and ports are kept in maps by the service's raw value, so switching
 * services and returning finds the earlier choices. The getters fill in defaults when nothing is
 * stored, without writing them to the maps. isReady and usageNote both weigh the switch, the place
 * where the service runs and the permission to send text. Reading accepts the settings as a whole
 * or not at all.
 */
#include "writing_ai_service/WritingConfiguration.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "text/UiText.h"

// The first two services have fixed names, so a name stored for them has no effect here.
QString WritingConfiguration::model() const {
    if (service == ModelService::quenbar) return QStringLiteral("Quenbar");
    if (service == ModelService::appleIntelligence) return QStringLiteral("System language model");
    // A stored empty name counts as a choice. After setModel("  ") the lookup finds an empty
    // string, Ollama does not fall back to its default, and isReady is false.
    const auto it = models.constFind(model_service::rawValue(service));
    if (it != models.constEnd()) return *it;
    return service == ModelService::ollama ? QStringLiteral("gemma3:4b") : QString();
}

void WritingConfiguration::setModel(const QString& name) { models[model_service::rawValue(service)] = name.trimmed(); }

void WritingConfiguration::setEmbeddingModel(const QString& name) {
    embeddingModels[model_service::rawValue(service)] = name.trimmed();
}

quint16 WritingConfiguration::port() const {
    // A port never set falls back to the service's default; a stored 0 is returned as it is.
    return ports.value(model_service::rawValue(service), model_service::defaultPort(service));
}

void WritingConfiguration::setPort(quint16 value) { ports[model_service::rawValue(service)] = value; }

bool WritingConfiguration::isReady() const {
    // The on-device model is never available on this processor, so a stored choice of
    // it can never send.
    if (service == ModelService::appleIntelligence) return false;
    // Permission names one service only. Allowing one cloud service and then choosing another
    // gives false until the new one is allowed, while a service on this computer needs no
    // permission.
    return enabled && (model_service::onThisComputer(service) || allowedCloudService == service) && !model().isEmpty();
}

// The order of the checks decides the text: being switched off hides everything else, and a local
// service is settled before any question of payment or permission.
QString WritingConfiguration::usageNote(bool accountLibrary) const {
    if (!enabled) return uiText("Writing AI is off.");
    const QString name = model_service::title(service);
    if (model_service::onThisComputer(service))
        return uiFormat("{service} runs on this computer and uses no Quenbar account credits.", {{"service", name}});
    if (service == ModelService::quenbar) {
        // A library outside the account is told so first, because granting permission would not
        // make credits available there.
        if (!accountLibrary)
            return uiText("Quenbar account credits are available in editable projects in your web library.");
        if (allowedCloudService != ModelService::quenbar)
            return uiText("Allow Quenbar to receive manuscript text to use Quenbar account credits.");
        return uiText("Writing requests send manuscript text to Quenbar and use Quenbar account credits.");
    }
    if (allowedCloudService != service)
        return uiFormat("Your {service} account pays for requests made with your API key. Allow manuscript access to send a request.",
                        {{"service", name}});
    return uiFormat("Your {service} account pays for requests made with your API key.", {{"service", name}});
}

QByteArray WritingConfiguration::toJson() const {
    QJsonObject object;
    object["enabled"] = enabled;
    object["service"] = model_service::rawValue(service);
    QJsonObject modelObject;
    for (auto it = models.cbegin(); it != models.cend(); ++it) modelObject[it.key()] = it.value();
    object["models"] = modelObject;
    QJsonObject portObject;
    for (auto it = ports.cbegin(); it != ports.cend(); ++it) portObject[it.key()] = int(it.value());
    object["ports"] = portObject;
    // Optional settings are left out when unset, which fromJson reads back as unset. Absent and
    // false therefore stay distinct for backgroundChecks.
    if (lastPersonalService) object["lastPersonalService"] = model_service::rawValue(*lastPersonalService);
    if (allowedCloudService) object["allowedCloudService"] = model_service::rawValue(*allowedCloudService);
    if (backgroundChecks) object["backgroundChecks"] = *backgroundChecks;
    object["autocomplete"] = autocomplete;
    object["automatic"] = automatic;
    object["delay"] = delay;
    if (!embeddingModels.isEmpty()) {
        QJsonObject embeddingObject;
        for (auto it = embeddingModels.cbegin(); it != embeddingModels.cend(); ++it) embeddingObject[it.key()] = it.value();
        object["embeddingModels"] = embeddingObject;
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

namespace {

// Accepts whole numbers from low to high, both included: 800 and 800.0 pass, 800.5 does not. The
// range is tested before the cast, because converting a double too large for qint64 is undefined.
bool isWhole(const QJsonValue& value, double low, double high) {
    if (!value.isDouble()) return false;
    const double d = value.toDouble();
    return d >= low && d <= high && d == static_cast<double>(static_cast<qint64>(d));
}

// A missing or null optional service is fine; any other value must name a service.
bool optionalService(const QJsonObject& object, const char* key, std::optional<ModelService>& out) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) return true;
    if (!value.isString()) return false;
    out = model_service::fromRawValue(value.toString());
    return out.has_value();
}

}  // namespace

// Keys it does not know are ignored, so they are gone after the next toJson. A wrong type or an
// unknown service in a known setting refuses the whole document.
std::optional<WritingConfiguration> WritingConfiguration::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject o = document.object();
    const char* required[] = {"enabled", "service", "models", "ports", "autocomplete", "automatic", "delay"};
    for (const char* key : required)
        if (!o.contains(key)) return std::nullopt;
    // The delay's bounds are those of a 32-bit int, so toInt below cannot fall back to 0 for a
    // number out of range. Negative delays are accepted.
    if (!o["enabled"].isBool() || !o["service"].isString() || !o["models"].isObject() || !o["ports"].isObject() ||
        !o["autocomplete"].isBool() || !o["automatic"].isBool() || !isWhole(o["delay"], -2147483648.0, 2147483647.0))
        return std::nullopt;

    WritingConfiguration c;
    c.enabled = o["enabled"].toBool();
    const auto service = model_service::fromRawValue(o["service"].toString());
    if (!service) return std::nullopt;
    c.service = *service;
    const QJsonObject models = o["models"].toObject();
    for (auto it = models.begin(); it != models.end(); ++it) {
        if (!it.value().isString()) return std::nullopt;
        // The map's keys are not checked against the known services, so an entry for an unknown
        // one survives reading and writing.
        c.models.insert(it.key(), it.value().toString());
    }
    const QJsonObject ports = o["ports"].toObject();
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        // The bounds make the narrowing to quint16 exact; 65536 would otherwise wrap to 0.
        if (!isWhole(it.value(), 0, 65535)) return std::nullopt;
        c.ports.insert(it.key(), static_cast<quint16>(it.value().toInt()));
    }
    if (!optionalService(o, "lastPersonalService", c.lastPersonalService)) return std::nullopt;
    if (!optionalService(o, "allowedCloudService", c.allowedCloudService)) return std::nullopt;
    const QJsonValue checks = o.value("backgroundChecks");
    if (checks.isBool())
        c.backgroundChecks = checks.toBool();
    else if (!checks.isUndefined() && !checks.isNull())
        return std::nullopt;
    c.autocomplete = o["autocomplete"].toBool();
    c.automatic = o["automatic"].toBool();
    c.delay = o["delay"].toInt();
    // Settings without this key, or with null, still load and have no embedding model chosen.
    const QJsonValue embedding = o.value("embeddingModels");
    if (embedding.isObject()) {
        const QJsonObject chosen = embedding.toObject();
        for (auto it = chosen.begin(); it != chosen.end(); ++it) {
            if (!it.value().isString()) return std::nullopt;
            c.embeddingModels.insert(it.key(), it.value().toString());
        }
    } else if (!embedding.isUndefined() && !embedding.isNull()) {
        return std::nullopt;
    }
    return c;
}
