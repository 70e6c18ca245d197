// Provider keys in the secret service, and the banner shown when a cloud service refuses
// the saved key or none is saved.

#include "platform/SecretStore.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

ModelError keychainError(const SecretStore::Result& result) { return {ModelError::Kind::keychain, result.code, {}}; }

}  // namespace

void WritingConnection::readProviderKey(ModelService service, KeyDone done) {
    // The service's raw value names the entry. Reading, saving and removing all pass the same pair
    // of names, so a change to either would leave stored keys where no read finds them.
    secrets_.read(keyService, model_service::rawValue(service), [done = std::move(done)](const SecretStore::Result& result) {
        using O = SecretStore::Result::Outcome;
        if (result.outcome == O::failed) return done(keychainError(result));
        // An entry that holds an empty string counts as no key, so a caller that receives a string
        // can put it in a header without testing it again.
        if (result.outcome == O::notFound || result.value.isEmpty()) return done(ModelError{ModelError::Kind::key});
        done(result.value);
    });
}

void WritingConnection::saveProviderKey(const QString& key, ModelService service, SaveDone done) {
    // Spaces or a line break picked up when pasting are dropped here, because `post` copies the
    // stored key into a header as it is. A key of spaces alone writes nothing and calls `done`
    // before this method returns.
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty()) return done(ModelError{ModelError::Kind::key});
    secrets_.save(keyService, model_service::rawValue(service), trimmed,
                  [done = std::move(done)](const SecretStore::Result& result) {
                      if (result.outcome == SecretStore::Result::Outcome::failed) return done(keychainError(result));
                      done(std::nullopt);
                  });
}

void WritingConnection::removeProviderKey(ModelService service, SaveDone done) {
    secrets_.remove(keyService, model_service::rawValue(service), [done = std::move(done)](const SecretStore::Result& result) {
        if (result.outcome == SecretStore::Result::Outcome::failed) return done(keychainError(result));
        done(std::nullopt);
    });
}

void WritingConnection::noteKeyProblem(const WritingFailure& failure, ModelService service) {
    const WritingConfiguration& c = configuration_;
    // The failure may belong to a service the writer has since left, so it must match the service
    // chosen now. A dismissed banner stays away until `complete` sees a successful cloud reply.
    if (!c.enabled || model_service::onThisComputer(c.service) || c.service != service || dismissedKeyProblem_) return;
    if (failure.source != WritingFailure::Source::model) return;
    const ModelError& e = failure.model;
    // A 401 or 403 blames the key; a 429 or 500 says nothing about it and leaves the banner as it
    // was.
    const bool declined = e.kind == ModelError::Kind::rejected && (e.code == 401 || e.code == 403);
    if (!declined && e.kind != ModelError::Kind::key) return;
    setKeyProblem(model_service::rawValue(service) + QStringLiteral(" · ") + e.message());
}
