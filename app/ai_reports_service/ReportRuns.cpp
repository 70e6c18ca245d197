/*
 * Turns a prepared report request into a writing request, and bases the choice of route and the
 * note about it on the service currently configured.
 */
#include "ai_reports_service/ReportRuns.h"

#include <quenbar/bindings.h>

#include "text/UiText.h"

QUuid runReport(WritingConnection& connection, const quenbar::ManuscriptAiRequest& request, const QString& reportID,
                WritingConnection::Done done) {
    WritingRequest sent;
    sent.prompt = request.prompt;
    sent.feature = reportID;
    sent.manuscriptRequest = request;
    return connection.send(sent, std::move(done));
}

bool sendsWholeManuscript(const WritingConnection& connection, const QString& reportID) {
    // Settled before the core is asked, so under this service even a continuity report goes as one
    // request.
    if (connection.configuration().service == ModelService::quenbar) return false;
    return quenbar::bindings::aiReportIsContinuity(reportID.toStdString());
}

QString wholeManuscriptNote(const WritingConnection& connection) {
    switch (connection.configuration().service) {
    case ModelService::appleIntelligence:
    case ModelService::ollama:
    case ModelService::lmStudio: return uiText("Analyzes every chapter on this computer.");
    // Any service not listed above gets this text, so a new one that runs on this computer needs
    // its own case.
    default: return uiText("Sends every chapter to your selected AI provider for this report.");
    }
}
