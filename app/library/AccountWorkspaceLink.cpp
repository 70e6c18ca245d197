/*
 * Ties a library model to this workspace, directly and through its writing AI.
 */
#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"
#include "writing_ai_service/WritingConnection.h"

void AccountWorkspace::link(LibraryModel& model) {
    model.setAccountWorkspace(this);
    model.writingAI().setAccount(this, &model);
}
