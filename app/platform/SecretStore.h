#pragma once
// Secrets (provider keys) live in the desktop's secret service and nowhere else. Every
// operation is asynchronous, as the service's jobs are; the callback runs on the main
// thread once the job ends.

#include <QString>
#include <functional>
#include <memory>

class SecretStore {
public:
    struct Result {
        enum class Outcome { done, notFound, failed };
        Outcome outcome = Outcome::done;
        // The secret service's error code when it failed.
        int code = 0;
        QString value;
    };
    using Done = std::function<void(const Result&)>;

    virtual ~SecretStore() = default;

    virtual void read(const QString& service, const QString& account, Done done) = 0;
    virtual void save(const QString& service, const QString& account, const QString& value, Done done) = 0;
    virtual void remove(const QString& service, const QString& account, Done done) = 0;

    // The desktop's secret service; without one every job fails and nothing is written.
    static std::unique_ptr<SecretStore> keychain();
    // A store that keeps its secrets in memory, for tests and screenshots.
    static std::unique_ptr<SecretStore> inMemory();
};
