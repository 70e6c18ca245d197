/*
 * Runs tool scripts in a bare JavaScript engine and reports each result as JSON and plain text.
 * call() turns its JSON arguments into script values, runs the function under a Watchdog and sorts
 * the ending into interrupted, thrown or a value. The engine is kept between calls, so a pending
 * error or interrupt flag must be cleared before the next one.
 */
#include "script_module/ToolScript.h"

#include <QJSEngine>
#include <QJSValue>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Interrupts the engine from its own thread when a call overruns; the engine's thread is
// busy inside the call and cannot notice the time itself.
class Watchdog {
public:
    // The thread uses the other members at once, so thread_ is declared last and starts after they
    // are ready. stop() must be called before destruction, since destroying a joinable std::thread
    // ends the program.
    Watchdog(QJSEngine& engine, int limitMs)
        : thread_([this, &engine, limitMs] {
              std::unique_lock lock(mutex_);
              // False means the limit passed with finished_ still unset. With a limit of 500 ms, a
              // call done after 120 ms wakes the thread early and fired_ stays false.
              if (!wake_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return finished_; })) {
                  fired_ = true;
                  engine.setInterrupted(true);
              }
          }) {}
    // True when the call was interrupted.
    bool stop() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        wake_.notify_all();
        // Joining first makes fired_ final and ensures that no interrupt can arrive after the
        // caller has cleared the flag.
        thread_.join();
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    bool fired_ = false;
    std::thread thread_;
};

class Engine final : public ToolScript {
public:
    explicit Engine(int callLimitMs) : callLimitMs_(callLimitMs) {}

    ScriptOutcome evaluate(const QString& program, const QString& fileName) override {
        const QJSValue result = engine_.evaluate(program, fileName);
        if (engine_.hasError()) return thrown(engine_.catchError().toString());
        // An Error object that the script hands back as its result counts as thrown too.
        if (result.isError()) return thrown(result.toString());
        return {ScriptOutcome::Problem::none, QString(), valueOf(result)};
    }

    bool hasObject(const QString& name) override { return engine_.globalObject().property(name).isObject(); }

    ScriptOutcome call(const QString& object, const QString& function, const QStringList& jsonArguments) override {
        // An error left from earlier would otherwise be reported as this call's own.
        if (engine_.hasError()) engine_.catchError();
        QJSValueList arguments;
        for (const QString& text : jsonArguments) arguments.push_back(parsed(text));
        QJSValue instance = engine_.globalObject().property(object);
        QJSValue method = instance.property(function);
        Watchdog watchdog(engine_, callLimitMs_);
        const QJSValue result = method.callWithInstance(instance, arguments);
        if (watchdog.stop()) {
            // The flag stays set until cleared and would stop the next script as well.
            engine_.setInterrupted(false);
            if (engine_.hasError()) engine_.catchError();
            return {ScriptOutcome::Problem::interrupted, QString(), {}};
        }
        if (engine_.hasError()) return thrown(engine_.catchError().toString());
        if (result.isError()) return thrown(result.toString());
        return {ScriptOutcome::Problem::none, QString(), valueOf(result)};
    }

private:
    static ScriptOutcome thrown(const QString& message) { return {ScriptOutcome::Problem::thrown, message, {}}; }

    QJSValue json(const char* name) {
        return engine_.globalObject().property(QStringLiteral("JSON")).property(QLatin1String(name));
    }

    QJSValue parsed(const QString& text) {
        // JSON has no undefined, so a null text stands for it; an empty text that is not null
        // still goes to the parser.
        if (text.isNull()) return QJSValue(QJSValue::UndefinedValue);
        return json("parse").call({text});
    }

    ScriptValue valueOf(const QJSValue& value) {
        ScriptValue result;
        const QJSValue text = json("stringify").call({value});
        // For undefined or a function, stringify gives no string and json stays null. For a cyclic
        // object it throws; that error is dropped below and the text form is still filled in.
        if (text.isString()) result.json = text.toString();
        if (engine_.hasError()) engine_.catchError();
        result.text = value.toString();
        result.isString = value.isString();
        result.isNothing = value.isNull() || value.isUndefined();
        return result;
    }

    // No extension is installed: the script sees no console, timers, XMLHttpRequest or files.
    QJSEngine engine_;
    int callLimitMs_;
};

}  // namespace

// C linkage keeps the name unmangled, so it can be looked up by name in the loaded library.
extern "C" Q_DECL_EXPORT ToolScript* quenbar_script_engine(int callLimitMs) { return new Engine(callLimitMs); }
