/*
 * Gives a library model and its writing connection their pointer to this workspace.
 */
#include "account/AccountWorkspace.h"
#include "library/LibraryModel.h"
#include "writing_ai/WritingConnection.h"

void AccountWorkspace::link(LibraryModel& model) {
    model.setAccountWorkspace(this);
    model.writingAI().setAccount(this, &model);
}
