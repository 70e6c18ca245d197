#pragma once
// The engine of custom writer tools: a bare script engine running the core's tool script
// (no file, network or process access), and the operations built on it. Nothing is kept
// between operations: each makes its own context on the thread that runs it and drops it.
// The engine is a module of its own, loaded by the first context made.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include <quenbar/bindings.h>

#include "script_module/ToolScript.h"

class WritingConnection;

class CustomTools {
public:
    using Library = quenbar::bindings::BookLibrary;
    // A call that runs longer than this is interrupted.
    static constexpr int callLimitMs = 10'000;

    // A fresh context with the script evaluated; ToolProblem when it cannot start.
    static std::unique_ptr<ToolScript> makeToolContext();
    // Calls one function of QuenbarTools with arguments as JSON texts; a script exception
    // or an interrupted call is a ToolProblem.
    static ScriptValue callToolScript(const QString& name, const QStringList& arguments, ToolScript& context);

    // Script values crossing as JSON, so both sides see exactly the same data.
    static QString scriptValue(const QJsonValue& value);
    static QJsonValue jsonValue(const ScriptValue& value);

    // Compact JSON, keys sorted.
    static QString toolJSONText(const QJsonObject& object);
    // A model reply or stored definition, a fenced block unwrapped; must be an object.
    static QJsonObject parseToolJSON(const QString& text);

    static QJsonObject normalizeToolDefinition(const QJsonObject& definition, ToolScript& context);
    // The normalised definition's JSON text, or the script's validation message as a ToolProblem.
    static QString validatedToolDefinition(const QJsonObject& definition, ToolScript& context);
    static QJsonArray toolMetricCatalog();
    // Runs a computed tool's measurement over the book's snapshot; any thread.
    static QString measureTool(const QJsonObject& definition, Library& library, const std::string& bookId);

    // A running draft or run. Cancelling it cancels its request; a cancelled task reports nothing.
    class Task {
    public:
        void cancel();
        bool cancelled() const;

    private:
        friend class CustomTools;
        struct State;
        std::shared_ptr<State> state_;
    };

    // How an operation ended without its value: the text to show.
    struct Failure {
        QString message;
    };
    template <class T>
    using Outcome = std::variant<T, Failure>;

    // Asks the model for a tool from a plain description; `done` gets the draft or the error's text.
    static Task draftToolDefinition(const QString& description, WritingConnection& connection,
                              std::function<void(const Outcome<QJsonObject>&)> done);
    // Runs a saved tool and stores its output for the book; `done` gets the output or the error's text.
    static Task runWriterTool(const quenbar::WriterTool& tool, std::shared_ptr<Library> library, const std::string& bookId,
                              WritingConnection& connection, std::function<void(const Outcome<QString>&)> done);

    // The text shown for a failure of any engine operation.
    static QString failureText(const std::exception& error);
};
