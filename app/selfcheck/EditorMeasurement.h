#pragma once
// The editor measurement of "--perf": the longest chapter of a 150,000-word fixture book
// in the prose editor, timed from loading through typing to a formatted save and reopen.
// It runs in the application of main() before anything of the normal start, prints one
// line per result, and never touches the fixture: every write goes to a library of its own.

#include <QString>

// Runs the whole measurement; the process's exit status: 0 when every step held, 1 at the
// first failure, whose message is on standard error.
int runEditorPerformanceHarness(const QString& libraryPath);
