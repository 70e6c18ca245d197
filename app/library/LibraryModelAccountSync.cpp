// The account's offline library: its changes travel to the online copies at the next
// sync, and it is never replaced by a backup.

#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"

bool LibraryModel::isAccountLibrary() const {
    const AccountWorkspace* account = accountWorkspace();
    return account && account->cloud() == this;
}

void LibraryModel::scheduleAccountSync() {
    if (isAccountLibrary()) accountWorkspace()->scheduleSync();
}
