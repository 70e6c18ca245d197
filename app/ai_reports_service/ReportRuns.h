#pragma once
// What the report screens ask of the writing connection: one report request sent
// through the chosen service, whether a report reads the whole manuscript in passes
// instead, and the note that says where the chapters go then.

#include <QString>
#include <QUuid>

#include <quenbar/records.h>

#include "writing_ai_service/WritingConnection.h"

// Sends the prepared request under the report id as it is (a "#synopsis" id too); the
// connection checks the reply against the report's schema and the request's excerpts.
QUuid runReport(WritingConnection& connection, const quenbar::ManuscriptAiRequest& request, const QString& reportID,
                WritingConnection::Done done);
// Account credits always run a report as one request; a personal service reads the
// whole manuscript for the continuity and developmental-editor reports.
bool sendsWholeManuscript(const WritingConnection& connection, const QString& reportID);
QString wholeManuscriptNote(const WritingConnection& connection);
