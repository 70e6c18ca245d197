/*
 * Keeps the account workspace pointer, possibly null, that sync and allowance checks read.
 */
#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"

AccountWorkspace* LibraryModel::accountWorkspace() const { return accountWorkspace_.data(); }

void LibraryModel::setAccountWorkspace(AccountWorkspace* workspace) { accountWorkspace_ = workspace; }
