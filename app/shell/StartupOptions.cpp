/*
 * Searches the arguments for the options wherever they stand after the program, but takes an
 * address only from the first place.
 */
#include "shell/StartupOptions.h"

StartupOptions StartupOptions::parse(const QStringList& arguments) {
    StartupOptions options;
    options.relaunched = arguments.contains(QStringLiteral("--relaunched"));
    if (arguments.size() > 1 && arguments.at(1).startsWith(QLatin1String("quenbar:"))) options.address = arguments.at(1);
    // "--perf" wins over "--smoke"; whatever follows it is its argument, another option included.
    const qsizetype perf = arguments.indexOf(QStringLiteral("--perf"), 1);
    // With the program, "--perf" and "--smoke", perf is 1 and the size 3, so the mode is
    // measurement and its argument is "--smoke".
    if (perf >= 1) {
        if (perf + 1 >= arguments.size()) {
            options.mode = Mode::measurementNoArgument;
        } else {
            options.mode = Mode::measurement;
            options.measurementArgument = arguments.at(perf + 1);
        }
        return options;
    }
    if (arguments.indexOf(QStringLiteral("--smoke"), 1) >= 1) options.mode = Mode::selfCheck;
    return options;
}
