#pragma once
// Finishing or undoing a restore that was cut short, before the library opens.

#include <string>

namespace quenbar::backup {

// Reads the intent file beside the library, if any, and brings the files back to
// either the old or the restored library. Throws CoreError.
void recover_restore(const std::string& library);

}  // namespace quenbar::backup
