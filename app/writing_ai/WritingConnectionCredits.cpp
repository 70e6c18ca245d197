#include <QTimer>

#include "writing_ai/WritingConnection.h"

void WritingConnection::creditCatalog(CatalogDone done) {
    // No account can be signed in on this computer, so no account session holds a price
    // list: the catalogue is refused as for a signed-out app, before any request.
    QTimer::singleShot(0, this, [done = std::move(done)] {
        done(WritingFailure::passed(WritingFailure::Source::account,
                                    QStringLiteral("Sign in to Quenbar to use account credits.")));
    });
}
