#pragma once
// A preferences store that keeps every value in memory, so the models the self
// check drives never read or change the writer's own preferences.

#include <QSettings>

class MemoryDefaults : public QSettings {
public:
    MemoryDefaults();

    // The format of these stores, registered once for the process.
    static QSettings::Format format();
};
