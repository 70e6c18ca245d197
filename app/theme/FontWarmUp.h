#pragma once
// The font system's configuration, read on a thread of its own while the toolkit starts:
// parsing it costs more than anything else before the first text is laid out.

namespace fontwarmup {

// Once, before the application object is made; later calls do nothing.
void start();

}  // namespace fontwarmup
