#pragma once
// A secret store that hands every call to another one, so a workspace that takes its
// store can share the secrets of a store that outlives it.

#include "platform/SecretStore.h"

class ForwardingSecretStore final : public SecretStore {
public:
    explicit ForwardingSecretStore(SecretStore& target) : target_(target) {}
    void read(const QString& s, const QString& a, Done d) override { target_.read(s, a, std::move(d)); }
    void save(const QString& s, const QString& a, const QString& v, Done d) override {
        target_.save(s, a, v, std::move(d));
    }
    void remove(const QString& s, const QString& a, Done d) override { target_.remove(s, a, std::move(d)); }

private:
    SecretStore& target_;
};
