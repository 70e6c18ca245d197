/*
 * Keeps a library's voice profiles as one encrypted JSON object in the settings and adds their
 * voice blocks to writing prompts. When stored data must be opened or written, the work first goes
 * through key(), which gathers concurrent callers behind one lookup. A save then changes the whole
 * map and seals it again. The cache pairs opened profiles with the exact bytes they came from, so
 * it serves only while the stored value is unchanged. Failures reach the callback as a message to
 * show.
 */
#include "writing_ai_service/Voices.h"

#include <QJsonDocument>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "platform/SecretStore.h"
#include "text/Graphemes.h"
#include "text/UiText.h"
#include "writing_ai_service/CustomTools.h"
#include "writing_ai_service/ModelError.h"
#include "writing_ai_service/ToolProblem.h"

namespace {

// These sizes fix the layout of the stored value, so changing one makes values already saved
// unreadable. 32 bytes is the 256-bit key that AES-256 takes.
constexpr int keyBytes = 32;
constexpr int nonceBytes = 12;
constexpr int tagBytes = 16;

// Looked up when raised, so they follow the interface language.
QString missingKey() { return uiText("The encryption key for your saved voice samples is unavailable in Keychain."); }
QString overLimits() {
    return uiText("Keep up to 20 samples of at most 5,000 characters and a profile of at most 2,000 characters.");
}
QString notSealed() { return uiText("The voice could not be encrypted."); }
QString notOpened() { return uiText("The saved voice samples could not be opened."); }

// Borrows the wording of ModelError, so a failed key lookup reads like other keychain errors.
QString keychainFailure(int code) { return ModelError{ModelError::Kind::keychain, code, {}}.message(); }

// Frees the context on every way out of seal and open, including the early returns. Freeing a null
// context does nothing, so a failed allocation needs no special case.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

// Nonce, ciphertext and tag in one value: the sealed box's combined form.
std::optional<QByteArray> seal(const QByteArray& plain, const QByteArray& key) {
    // Each seal draws a new nonce, because GCM loses its protection when a nonce is repeated under
    // the same key. It also means that saving identical profiles again gives different bytes.
    QByteArray nonce(nonceBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), nonceBytes) != 1) return std::nullopt;
    CipherContext c;
    // GCM output is as long as its input, so a buffer of the plain size is enough.
    QByteArray cipher(plain.size(), '\0');
    QByteArray tag(tagBytes, '\0');
    int length = 0;
    int tail = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* n = reinterpret_cast<const unsigned char*>(nonce.constData());
    // The order matters: the first call only picks the cipher, the nonce length is set next, and
    // then key and nonce go in together. The tag exists only after the final call.
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, nonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, k, n) != 1 ||
        EVP_EncryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(cipher.data()), &length,
                          reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(cipher.data()) + length, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, tagBytes, tag.data()) != 1)
        return std::nullopt;
    // 100 bytes of JSON become 12 + 100 + 16 = 128 bytes, and open cuts them apart by the same
    // sizes.
    return nonce + cipher.left(length + tail) + tag;
}

// Undoes seal. A wrong key, an altered value and a value that is too short all give nothing, with
// no way for the caller to tell them apart.
std::optional<QByteArray> open(const QByteArray& sealed, const QByteArray& key) {
    // The shortest value accepted is 12 + 16 = 28 bytes, which holds an empty text. Without this
    // check the middle part would get a negative length.
    if (sealed.size() < nonceBytes + tagBytes || key.size() != keyBytes) return std::nullopt;
    const QByteArray nonce = sealed.left(nonceBytes);
    const QByteArray cipher = sealed.mid(nonceBytes, sealed.size() - nonceBytes - tagBytes);
    QByteArray tag = sealed.right(tagBytes);
    CipherContext c;
    QByteArray plain(cipher.size(), '\0');
    int length = 0;
    int tail = 0;
    // The expected tag has to be set before the final call, which compares it. Until that call
    // succeeds the bytes in plain are unverified, so they are returned only after it.
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, nonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
        EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &length,
                          reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, tagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + length, &tail) != 1)
        return std::nullopt;
    return plain.left(length + tail);
}

// The result names both the preferences value and the item in the secret store. It depends on the
// exact text of the scope, so a differently written path to the same library finds neither.
QString storageKeyOf(const QString& scope) {
    const QByteArray bytes = scope.toUtf8();
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()), digest);
    return QStringLiteral("quenbar.voices.") +
           QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), 12).toHex());
}

// Lengths are counted in graphemes, not UTF-16 units. Exactly 20 samples pass and 21 do not; an
// empty sample is refused, while an empty list or description is allowed.
bool withinLimits(const VoiceProfile& profile) {
    if (profile.samples.size() > Voices::maxSamples) return false;
    for (const QString& sample : profile.samples) {
        const int length = graphemeCount(sample);
        if (length == 0 || length > Voices::maxSampleLength) return false;
    }
    return graphemeCount(profile.description) <= Voices::maxDescriptionLength;
}

}  // namespace

Voices::Voices(QSettings& storage, const QString& scope, std::shared_ptr<SecretStore> secrets, std::optional<QByteArray> key,
               QObject* parent)
    : QObject(parent), storage_(storage), secrets_(std::move(secrets)), storageKey_(storageKeyOf(scope)),
      loadedKey_(std::move(key)) {}

template <class F>
void Voices::later(F f) {
    // Waits for the next turn of the event loop, so a caller's code after the call runs before its
    // callback. With this object as context, the callback is dropped if the object is destroyed
    // first.
    QTimer::singleShot(0, this, std::move(f));
}

// All or nothing: one entry that does not parse fails the whole read, and the cache is filled only
// after every entry has been accepted.
Voices::Profiles Voices::readSealed(const QByteArray& sealed, const QByteArray& key) {
    // Equal bytes mean equal contents, so a match skips the decryption. The key given is not
    // looked at in that case.
    if (cache_ && cache_->encrypted == sealed) return cache_->profiles;
    const auto plain = open(sealed, key);
    if (!plain) throw ToolProblem(notOpened());
    const QJsonDocument document = QJsonDocument::fromJson(*plain);
    if (!document.isObject()) throw ToolProblem(notOpened());
    Profiles profiles;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto profile = VoiceProfile::fromJson(it.value());
        if (!profile) throw ToolProblem(notOpened());
        profiles.emplace(it.key(), *profile);
    }
    cache_ = Cache{sealed, profiles};
    return profiles;
}

void Voices::profiles(std::function<void(const Outcome<Profiles>&)> done) {
    const QByteArray sealed = storage_.value(storageKey_).toByteArray();
    // Nothing stored is an ordinary empty result. It is answered without the secret store, so
    // merely looking at a new library creates no key.
    if (sealed.isEmpty()) {
        cache_.reset();
        return later([done] { done(Profiles{}); });
    }
    // The profiles are copied into the callback because the cache may be replaced before it runs.
    if (cache_ && cache_->encrypted == sealed) return later([done, profiles = cache_->profiles] { done(profiles); });
    key([this, done, sealed](const Outcome<QByteArray>& key) {
        if (const auto* failure = std::get_if<QString>(&key)) return done(*failure);
        try {
            done(readSealed(sealed, std::get<QByteArray>(key)));
        } catch (const ToolProblem& problem) {
            done(problem.message);
        }
    });
}

void Voices::save(const std::optional<VoiceProfile>& profile, const QString& target,
                  std::function<void(const std::optional<QString>&)> done) {
    // Removing from an empty store is already done, so it succeeds without asking for a key, which
    // would otherwise create one.
    if (!profile && storage_.value(storageKey_).toByteArray().isEmpty()) {
        cache_.reset();
        return later([done] { done(std::nullopt); });
    }
    // With nothing stored the read needs no key, so a profile over the limits is refused
    // before a key is made for it.
    if (profile && !withinLimits(*profile) && storage_.value(storageKey_).toByteArray().isEmpty())
        return later([done] { done(overLimits()); });
    // Read, change and write in one step once the key is at hand, so two saves never
    // start from the same copy.
    key([this, done, profile, target](const Outcome<QByteArray>& key) {
        if (const auto* failure = std::get_if<QString>(&key)) return done(*failure);
        const QByteArray& k = std::get<QByteArray>(key);
        Profiles profiles;
        try {
            // The value is read here and not before the key lookup, since another save may have
            // finished while this one waited.
            const QByteArray sealed = storage_.value(storageKey_).toByteArray();
            if (!sealed.isEmpty()) profiles = readSealed(sealed, k);
        } catch (const ToolProblem& problem) {
            return done(problem.message);
        }
        if (profile) {
            // With profiles already stored the limits are checked only now, so stored data that
            // cannot be opened is reported ahead of a profile that is too large.
            if (!withinLimits(*profile)) return done(overLimits());
            profiles[target] = *profile;
        } else {
            // Erasing a target that has no profile changes nothing in the map and still counts as
            // success.
            profiles.erase(target);
        }
        // Removing the last profile deletes the stored value instead of sealing an empty object.
        // The key stays in the secret store and is used again by the next save.
        if (profiles.empty()) {
            storage_.remove(storageKey_);
            cache_.reset();
            return done(std::nullopt);
        }
        QJsonObject object;
        for (const auto& [name, p] : profiles) object.insert(name, p.toJson());
        const auto sealed = seal(QJsonDocument(object).toJson(QJsonDocument::Compact), k);
        // Storage and cache are untouched up to here, so a failed encryption leaves the earlier
        // profiles in place.
        if (!sealed) return done(notSealed());
        storage_.setValue(storageKey_, *sealed);
        // Caching the bytes just written lets the next read match them without decrypting.
        cache_ = Cache{*sealed, profiles};
        done(std::nullopt);
    });
}

// A key held in memory is answered at once through later. Otherwise the lookup has three outcomes:
// it failed, it found a key, or there is none and one may be made.
void Voices::key(std::function<void(const Outcome<QByteArray>&)> done) {
    if (loadedKey_) return later([done, key = *loadedKey_] { done(key); });
    keyWaiters_.push_back(std::move(done));
    // Only the first waiter starts a lookup. If two saves arrive together, the second finds two
    // waiters in the list and returns, and finishKey answers both.
    if (keyWaiters_.size() > 1) return;
    QPointer<Voices> self(this);
    secrets_->read(keyService, storageKey_, [self](const SecretStore::Result& result) {
        // The store may answer after this object is gone; the waiters then go unanswered.
        if (!self) return;
        using O = SecretStore::Result::Outcome;
        if (result.outcome == O::failed) return self->finishKey(keychainFailure(result.code));
        if (result.outcome == O::done) {
            const QByteArray key = QByteArray::fromBase64(result.value.toLatin1());
            // A stored text that does not decode to 32 bytes is reported as a keychain failure and
            // is not overwritten with a new key.
            if (key.size() != keyBytes) return self->finishKey(keychainFailure(0));
            self->loadedKey_ = key;
            return self->finishKey(key);
        }
        // A missing key with sealed data present is never replaced: the samples stay for a key that may come back.
        if (self->storage_.contains(self->storageKey_)) return self->finishKey(missingKey());
        QByteArray key(keyBytes, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), keyBytes) != 1)
            return self->finishKey(notSealed());
        // The secret service keeps text, so the raw key travels as Base64.
        self->secrets_->save(keyService, self->storageKey_, QString::fromLatin1(key.toBase64()),
                             [self, key](const SecretStore::Result& saved) {
                                 if (!self) return;
                                 if (saved.outcome == SecretStore::Result::Outcome::failed)
                                     return self->finishKey(keychainFailure(saved.code));
                                 // The new key is kept only once the store has saved it. Sealing
                                 // samples with a key that was never saved would leave them
                                 // unreadable after a restart.
                                 self->loadedKey_ = key;
                                 self->finishKey(key);
                             });
    });
}

void Voices::finishKey(const Outcome<QByteArray>& outcome) {
    // The list is moved out first because a waiter may call key() again. That call must start a
    // new lookup when this one failed, not add to the list being walked.
    auto waiters = std::move(keyWaiters_);
    keyWaiters_.clear();
    for (auto& waiter : waiters) waiter(outcome);
}

void Voices::promptBlock(const quenbar::WritingPrompt& prompt, const QString& bookID, const QString& text,
                         std::function<void(const Outcome<quenbar::WritingPrompt>&)> done) {
    profiles([prompt, bookID, text, done](const Outcome<Profiles>& outcome) {
        if (const auto* failure = std::get_if<QString>(&outcome)) return done(*failure);
        const Profiles& all = std::get<Profiles>(outcome);
        // Without profiles the prompt goes back unchanged.
        if (all.empty()) return done(prompt);

        // The pointers refer into the map held by the outcome, which outlives this callback, so no
        // profile is copied. The narrator comes first and so does its block.
        std::vector<std::pair<QString, const VoiceProfile*>> candidates;
        const auto narrator = all.find(QStringLiteral("narrator"));
        candidates.emplace_back(QStringLiteral("narrator"), narrator == all.end() ? nullptr : &narrator->second);
        if (!bookID.isEmpty()) {
            // The slash keeps book ids apart: "b1/" matches "b1/7" but not "b12/7".
            const QString prefix = bookID + '/';
            for (const auto& [key, profile] : all) {
                // Unusable profiles are passed over before the match counts, so a paused character
                // does not take the single place from a later one who is also named in the text.
                if (!key.startsWith(prefix) || profile.paused || profile.description.isEmpty() || profile.name.isEmpty())
                    continue;
                if (!text.contains(profile.name, Qt::CaseInsensitive)) continue;
                candidates.emplace_back(key, &profile);
                break;
            }
        }

        quenbar::WritingPrompt extended = prompt;
        QString system = QString::fromStdString(prompt.system);
        try {
            for (const auto& [key, profile] : candidates) {
                if (!profile || profile->paused || profile->description.isEmpty()) continue;
                auto context = CustomTools::makeToolContext();
                QStringList examples;
                // At most three samples are used, each cut to 450 graphemes, which keeps the
                // examples within 1,350 however much is saved. Examples are numbered from 1.
                for (int n = 0; n < std::min<qsizetype>(3, profile->samples.size()); ++n) {
                    const ScriptValue example = CustomTools::callToolScript(
                        QStringLiteral("narratorExample"),
                        {CustomTools::scriptValue(n + 1), CustomTools::scriptValue(firstGraphemes(profile->samples[n], 450))},
                        *context);
                    examples.push_back(example.isString ? example.text : QString());
                }
                const bool isNarrator = key == QLatin1String("narrator");
                // The same script context serves a profile's examples and its block; the next
                // profile gets a new one.
                const ScriptValue block = CustomTools::callToolScript(
                    isNarrator ? QStringLiteral("narratorVoiceBlock") : QStringLiteral("characterDialogueBlock"),
                    {CustomTools::scriptValue(profile->description), CustomTools::scriptValue(examples.join('\n'))}, *context);
                if (!isNarrator) system += QStringLiteral("\nCharacter: ") + profile->name;
                system += block.isString ? block.text : QString();
            }
        } catch (const ToolProblem& problem) {
            // A script error gives up the whole request, so a prompt with only some of its voice
            // blocks is never passed on.
            return done(problem.message);
        }
        extended.system = system.toStdString();
        done(extended);
    });
}
