// Secrets kept in memory only; callbacks still arrive later, as the real store's do.

#include "platform/SecretStore.h"

#include <QMap>
#include <QTimer>

namespace {

class MemorySecretStore final : public SecretStore {
public:
    void read(const QString& service, const QString& account, Done done) override {
        Result result;
        // The newline keeps pairs apart: "a" with "bc" and "ab" with "c" would otherwise share the
        // key "abc".
        const auto it = items_.constFind(service + '\n' + account);
        if (it == items_.constEnd())
            result.outcome = Result::Outcome::notFound;
        else
            result.value = *it;
        // The result is fixed now, so a save made before the callback runs does not change it.
        finish(std::move(done), result);
    }
    void save(const QString& service, const QString& account, const QString& value, Done done) override {
        items_.insert(service + '\n' + account, value);
        finish(std::move(done), {});
    }
    void remove(const QString& service, const QString& account, Done done) override {
        Result result;
        if (!items_.remove(service + '\n' + account)) result.outcome = Result::Outcome::notFound;
        finish(std::move(done), result);
    }

private:
    // The zero timer runs done from the event loop, after the calling method has returned. The
    // timer's function holds both done and the result, so the store itself may be gone by then.
    static void finish(Done done, Result result) {
        QTimer::singleShot(0, [done = std::move(done), result] { done(result); });
    }
    QMap<QString, QString> items_;
};

}  // namespace

std::unique_ptr<SecretStore> SecretStore::inMemory() { return std::make_unique<MemorySecretStore>(); }
