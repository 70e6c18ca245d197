/*
 * Converts a voice profile to a JSON object and back for the sealed store. Reading is strict: a
 * value of the wrong shape gives nothing rather than a profile filled with defaults.
 */
#include "writing_ai_service/VoiceProfile.h"

#include <QJsonArray>

QJsonObject VoiceProfile::toJson() const {
    return {{QStringLiteral("name"), name},
            {QStringLiteral("samples"), QJsonArray::fromStringList(samples)},
            {QStringLiteral("description"), description},
            {QStringLiteral("paused"), paused}};
}

std::optional<VoiceProfile> VoiceProfile::fromJson(const QJsonValue& value) {
    // A value that is no object becomes an empty one here, so the lookups simply find nothing and
    // the check after them turns it away.
    const QJsonObject o = value.toObject();
    const QJsonValue name = o.value(QStringLiteral("name"));
    const QJsonValue samples = o.value(QStringLiteral("samples"));
    const QJsonValue description = o.value(QStringLiteral("description"));
    const QJsonValue paused = o.value(QStringLiteral("paused"));
    if (!value.isObject() || !name.isString() || !samples.isArray() || !description.isString() || !paused.isBool())
        return std::nullopt;
    VoiceProfile profile{name.toString(), {}, description.toString(), paused.toBool()};
    for (const QJsonValue& sample : samples.toArray()) {
        if (!sample.isString()) return std::nullopt;
        profile.samples.push_back(sample.toString());
    }
    return profile;
}
