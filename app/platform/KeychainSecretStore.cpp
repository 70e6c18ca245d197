// QtKeychain's jobs over the Secret Service. Its plain-file fallback is off: without a
// secret service a job fails instead of writing the key to disk.

#include "platform/SecretStore.h"

#include <qt6keychain/keychain.h>

namespace {

using Result = SecretStore::Result;

// Starts from an outcome of done and code 0. A missing entry becomes notFound without a code, so
// callers can tell an absent secret from a service that failed.
Result resultOf(const QKeychain::Job& job) {
    Result result;
    if (job.error() == QKeychain::EntryNotFound) {
        result.outcome = Result::Outcome::notFound;
    } else if (job.error() != QKeychain::NoError) {
        result.outcome = Result::Outcome::failed;
        result.code = static_cast<int>(job.error());
    }
    return result;
}

// The job deletes itself after it has finished, so callers must not keep the pointer beyond start
// and the finished signal.
template <typename JobType>
JobType* prepared(const QString& service, const QString& account) {
    auto* job = new JobType(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

// Holds no state of its own: the callbacks capture only done, so a job can still answer after the
// store is destroyed.
class KeychainSecretStore final : public SecretStore {
public:
    void read(const QString& service, const QString& account, Done done) override {
        auto* job = prepared<QKeychain::ReadPasswordJob>(service, account);
        // Connected before start, so the end of the job cannot be missed.
        QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* finished) {
            Result result = resultOf(*finished);
            // The text is read inside the signal, while the job still exists; for the other
            // outcomes value stays empty.
            if (result.outcome == Result::Outcome::done)
                result.value = static_cast<QKeychain::ReadPasswordJob*>(finished)->textData();
            done(result);
        });
        job->start();
    }

    void save(const QString& service, const QString& account, const QString& value, Done done) override {
        auto* job = prepared<QKeychain::WritePasswordJob>(service, account);
        job->setTextData(value);
        QObject::connect(job, &QKeychain::Job::finished,
                         [done = std::move(done)](QKeychain::Job* finished) { done(resultOf(*finished)); });
        job->start();
    }

    void remove(const QString& service, const QString& account, Done done) override {
        auto* job = prepared<QKeychain::DeletePasswordJob>(service, account);
        QObject::connect(job, &QKeychain::Job::finished,
                         [done = std::move(done)](QKeychain::Job* finished) { done(resultOf(*finished)); });
        job->start();
    }
};

}  // namespace

std::unique_ptr<SecretStore> SecretStore::keychain() { return std::make_unique<KeychainSecretStore>(); }
