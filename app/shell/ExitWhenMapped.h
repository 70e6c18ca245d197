#pragma once
// For timing start-up from outside: with QUENBAR_EXIT_WHEN_MAPPED set (not empty),
// the process ends right after the main window's first frame, without the quit
// steps, so nothing is saved or backed up. Unset, it does nothing.

class QWidget;

namespace exitwhenmapped {

// Whether the environment asks for it; read once at start.
bool requested();

// Ends the process with status 0 once the shown `window` is first exposed and painted.
void watch(QWidget& window);

}  // namespace exitwhenmapped
