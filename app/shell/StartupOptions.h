#pragma once
// What the command line asks of start-up. Matching is exact and case-sensitive.

#include <QString>
#include <QStringList>

struct StartupOptions {
    enum class Mode {
        app,
        measurement,        // "--perf" and the argument after it
        measurementNoArgument,  // "--perf" as the last argument: exit status 2
        selfCheck,          // "--smoke"
    };

    Mode mode = Mode::app;
    QString measurementArgument;
    // "--relaunched": take the instance lock in its waiting form.
    bool relaunched = false;
    // An address of the app's own scheme as the first argument, as the desktop passes it.
    QString address;

    // The process's own argument list, the program at index 0.
    static StartupOptions parse(const QStringList& arguments);

    bool operator==(const StartupOptions&) const = default;
};
