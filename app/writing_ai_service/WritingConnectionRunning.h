#pragma once
// One request in flight: what it was asked, the configuration it started with, and the
// network exchange it waits for.

#include "writing_ai_service/WritingConnection.h"

struct WritingConnection::Running {
    WritingRequest request;
    WritingConfiguration snapshot;
    Done done;
    bool cancelled = false;
    // The schema came from the core, so the reply passes the core's checks.
    bool validate = false;
    // The ModelHttp exchange in flight, if any.
    quint64 exchange = 0;
};
