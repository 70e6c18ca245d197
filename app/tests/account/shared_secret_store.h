#pragma once
// Forwards to a store the test keeps, so a second workspace reads what the first saved.

#include "platform/SecretStore.h"

class SharedSecretStore final : public SecretStore {
public:
    explicit SharedSecretStore(SecretStore& target) : target_(target) {}
    void read(const QString& s, const QString& a, Done d) override { target_.read(s, a, std::move(d)); }
    void save(const QString& s, const QString& a, const QString& v, Done d) override { target_.save(s, a, v, std::move(d)); }
    void remove(const QString& s, const QString& a, Done d) override { target_.remove(s, a, std::move(d)); }

private:
    SecretStore& target_;
};
