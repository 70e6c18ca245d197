#pragma once
// The script engine of custom writer tools, in a library of its own (Qt Qml) that the app
// loads on the first tool operation. Values cross as JSON text, so objects keep the key
// order the script gave them and both sides see exactly the same data.

#include <QString>
#include <QStringList>

// A value the script gave back.
struct ScriptValue {
    QString json;  // JSON.stringify of the value; null when it has none (undefined, a function)
    QString text;  // the value converted to text
    bool isString = false;
    bool isNothing = true;  // null or undefined
};

// How an evaluation or a call ended.
struct ScriptOutcome {
    enum class Problem { none, thrown, interrupted };
    Problem problem = Problem::none;
    QString message;  // the exception or error value as text, when thrown
    ScriptValue value;
};

// One bare engine: the script sees no console, timers, network or files.
class ToolScript {
public:
    virtual ~ToolScript() = default;
    virtual ScriptOutcome evaluate(const QString& program, const QString& fileName) = 0;
    // Whether the global object holds an object of this name.
    virtual bool hasObject(const QString& name) = 0;
    // Calls `object`.`function` with each argument read from its JSON text (a null text is
    // undefined); a call that runs past the engine's call limit is interrupted.
    virtual ScriptOutcome call(const QString& object, const QString& function, const QStringList& jsonArguments) = 0;
};

// A new engine whose calls are interrupted after `callLimitMs`; the caller owns it.
extern "C" Q_DECL_EXPORT ToolScript* quenbar_script_engine(int callLimitMs);
using ToolScriptEntry = ToolScript* (*)(int callLimitMs);
