// Whether this library may take one more book under the account's plan. Only the
// account's offline library has a limit; the library on this computer never does.

#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"

bool LibraryModel::checkBookAllowance() {
    const AccountWorkspace* account = accountWorkspace();
    if (!account || account->canAddBook(*this)) return true;
    setAlert(uiText("Your account has reached its personal project allowance.").toStdString());
    return false;
}
