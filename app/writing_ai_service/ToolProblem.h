#pragma once
// The script engine's error, raised by the voice profiles too: its message is shown as it is.

#include <QString>
#include <stdexcept>

struct ToolProblem : std::runtime_error {
    explicit ToolProblem(const QString& text) : std::runtime_error(text.toStdString()), message(text) {}
    QString message;
};
