#pragma once
// Loads one of the app's modules on its first use. A module is a library of our own that
// carries the code of a screen or service with a heavy Qt dependency (charts, the PDF
// view, the script engine, the network): the first window does not show them, so the
// program does not map and relocate those libraries before it is painted.
//
// The library is found through the program's own run path (the build folder, or
// ../lib/quenbar beside an installed program), never through a path from outside.

#include <QString>

namespace app_module {

// The module's entry function, resolved once and kept; nullptr when the library or the
// entry is missing, after the loader's reason went to the log.
void* entry(const char* module, const char* entryName);

// What a screen or service shows in place of what a module it could not load would do.
QString unavailableText();

// Tests: the loader finds this module missing, as a broken install would leave it;
// nullptr finds every module again.
void treatAsMissingForTesting(const char* module);

// The entry as a function pointer of the module's declared type.
template <typename Function>
Function entryAs(const char* module, const char* entryName) {
    return reinterpret_cast<Function>(entry(module, entryName));
}

}  // namespace app_module
