#pragma once
// The voice profiles of one library, sealed with AES-256-GCM as one value in the
// preferences under a name derived from the library's path; the 256-bit key lives in the
// secret service, one item per library. Writing requests add the profiles' voice blocks
// to their system text. Main thread only; every outcome arrives later, on that thread.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <quenbar/records.h>

#include "writing_ai_service/VoiceProfile.h"

class QSettings;
class SecretStore;

class Voices : public QObject {
    Q_OBJECT
public:
    static constexpr const char* keyService = "com.quenbar.writer.voice-profiles";
    static constexpr int maxSamples = 20;
    static constexpr int maxSampleLength = 5000;
    static constexpr int maxDescriptionLength = 2000;

    // Target key ("narrator", or book id "/" story-bible entry id) to profile, in key order.
    using Profiles = std::map<QString, VoiceProfile>;
    // The value, or the failure's message.
    template <class T>
    using Outcome = std::variant<T, QString>;

    Voices(QSettings& storage, const QString& scope, std::shared_ptr<SecretStore> secrets,
           std::optional<QByteArray> key = std::nullopt, QObject* parent = nullptr);

    // "quenbar.voices." and 24 hex digits of the scope's SHA-256 digest.
    const QString& storageKey() const { return storageKey_; }

    void profiles(std::function<void(const Outcome<Profiles>&)> done);
    // Stores the profile under the target, or removes the target's profile without one.
    void save(const std::optional<VoiceProfile>& profile, const QString& target,
              std::function<void(const std::optional<QString>& failure)> done);
    // The library's key, read from the secret service or made on the first save.
    void key(std::function<void(const Outcome<QByteArray>&)> done);
    // The prompt with the narrator's block and at most one character's block of this book
    // whose name occurs in the text appended to its system text.
    void promptBlock(const quenbar::WritingPrompt& prompt, const QString& bookID, const QString& text,
                     std::function<void(const Outcome<quenbar::WritingPrompt>&)> done);

private:
    struct Cache {
        QByteArray encrypted;
        Profiles profiles;
    };
    // Reads the stored value with the key given; throws the failure's message.
    Profiles readSealed(const QByteArray& sealed, const QByteArray& key);
    void finishKey(const Outcome<QByteArray>& outcome);
    template <class F>
    void later(F f);

    QSettings& storage_;
    std::shared_ptr<SecretStore> secrets_;
    QString storageKey_;
    std::optional<Cache> cache_;
    std::optional<QByteArray> loadedKey_;
    // Callers waiting for a key read already under way, so only one key is ever made.
    std::vector<std::function<void(const Outcome<QByteArray>&)>> keyWaiters_;
};
