#pragma once
// One voice profile: the narrator's or one character's samples, the description of the
// voice used in prompts, and whether voice matching is paused for it.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

struct VoiceProfile {
    // The character's display name when saved; empty for the narrator.
    QString name;
    QStringList samples;
    QString description;
    bool paused = false;

    bool operator==(const VoiceProfile&) const = default;

    QJsonObject toJson() const;
    // All four keys are required.
    static std::optional<VoiceProfile> fromJson(const QJsonValue& value);
};
