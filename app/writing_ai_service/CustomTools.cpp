/*
 * Runs custom writer tools, each a JSON definition that is either measured by the core's script or
 * turned into instructions for a model. Values cross to the script as JSON text through
 * scriptValue and come back through jsonValue, and callToolScript turns script failures into
 * ToolProblem. The synchronous operations throw; draftToolDefinition and runWriterTool catch those
 * exceptions and hand failureText to their done callback. A Task and its pending callbacks share
 * one State, whose cancelled flag is checked before an outcome is passed on.
 */
#include "writing_ai_service/CustomTools.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTimer>

#include "BackgroundWork.h"
#include "platform/AppModule.h"
#include "text/UiText.h"
#include "writing_ai_service/ModelErrorException.h"
#include "writing_ai_service/ToolProblem.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

ModelErrorException invalidResponse() { return ModelErrorException(ModelError{ModelError::Kind::invalidResponse}); }

QString textOf(const ScriptValue& value) { return value.isString ? value.text : QString(); }

// Runs `done` later on the main thread, as every asynchronous outcome arrives.
template <class F>
void later(F f) {
    // The zero delay puts the call on a later turn of the event loop, so the caller already holds
    // the Task, and can cancel it, when done runs.
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(f));
}

}  // namespace

// Shared by the Task handle and the pending callbacks, so it lives until the last of them lets go;
// dropping the handle does not cancel the work.
struct CustomTools::Task::State {
    std::atomic<bool> cancelled{false};
    // Borrowed, and null until a request is about to be sent; the connection has to outlive the
    // run that points to it.
    WritingConnection* connection = nullptr;
    QUuid request;
};

// The exchange lets only the first call through. While a tool run is still gathering its material
// there is no request to stop, and the flag alone ends it: the next callback returns before
// sending.
void CustomTools::Task::cancel() {
    if (!state_ || state_->cancelled.exchange(true)) return;
    if (state_->connection && !state_->request.isNull()) state_->connection->cancel(state_->request);
}

bool CustomTools::Task::cancelled() const { return state_ && state_->cancelled; }

// The order matters: the entry point is found, the engine made and the script evaluated before
// QuenbarTools can be looked up. A step that fails throws, and the unique_ptr frees an engine
// already made.
std::unique_ptr<ToolScript> CustomTools::makeToolContext() {
    const auto engine = app_module::entryAs<ToolScriptEntry>("script", "quenbar_script_engine");
    if (!engine) throw ToolProblem(app_module::unavailableText());
    std::unique_ptr<ToolScript> context(engine(callLimitMs));
    const QString script = QString::fromStdString(quenbar::bindings::customToolRuntime());
    const ScriptOutcome evaluated = context->evaluate(script, QStringLiteral("custom_tools.js"));
    if (evaluated.problem != ScriptOutcome::Problem::none) throw ToolProblem(evaluated.message);
    // Evaluation without an error does not prove that the script defined the object through which
    // callToolScript reaches its functions.
    if (!context->hasObject(QStringLiteral("QuenbarTools")))
        throw ToolProblem(uiText("The measurement engine could not start."));
    return context;
}

ScriptValue CustomTools::callToolScript(const QString& name, const QStringList& arguments, ToolScript& context) {
    const ScriptOutcome outcome = context.call(QStringLiteral("QuenbarTools"), name, arguments);
    switch (outcome.problem) {
    case ScriptOutcome::Problem::none: return outcome.value;
    case ScriptOutcome::Problem::interrupted: throw ToolProblem(uiText("The tool script took too long and was stopped."));
    case ScriptOutcome::Problem::thrown: break;
    }
    throw ToolProblem(outcome.message.isEmpty() ? uiText("The tool definition could not be read.") : outcome.message);
}

QString CustomTools::scriptValue(const QJsonValue& value) {
    if (value.isUndefined()) return QString();
    // The document writer takes only arrays and objects; the value is the array's one element.
    const QString text = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    // The text "Hi" was written as ["Hi"], and taking one character off each end leaves "Hi" with
    // its quotes; in the same way 5 goes through [5] back to 5.
    return text.mid(1).chopped(1);
}

QJsonValue CustomTools::jsonValue(const ScriptValue& value) {
    if (value.json.isNull()) return QJsonValue(QJsonValue::Undefined);
    // The brackets let a bare string or number parse. A text that is empty or holds two values,
    // such as 1,2, gives an array whose size is not 1 and comes back as undefined.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + value.json.toUtf8() + "]");
    return wrapped.isArray() && wrapped.array().size() == 1 ? wrapped.array().at(0) : QJsonValue(QJsonValue::Undefined);
}

QString CustomTools::toolJSONText(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject CustomTools::parseToolJSON(const QString& text) {
    QString body = text.trimmed();
    // A fence is removed only when it spans more than one line: the first line goes with its
    // language tag, then the three closing backticks. The newline left before them is plain white
    // space to the parser.
    if (body.startsWith(QLatin1String("```")) && body.endsWith(QLatin1String("```")) && body.contains('\n'))
        body = body.mid(body.indexOf('\n') + 1).chopped(3);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        // A lone string or number is JSON, only not an object.
        const QJsonDocument scalar = QJsonDocument::fromJson("[" + body.toUtf8() + "]");
        // So 5 raises invalidResponse, while broken text such as {"a": raises the parser's own
        // message; a top-level array parses and is refused further down.
        if (scalar.isArray() && scalar.array().size() == 1) throw invalidResponse();
        throw std::runtime_error(error.errorString().toStdString());
    }
    if (!document.isObject()) throw invalidResponse();
    return document.object();
}

QJsonObject CustomTools::normalizeToolDefinition(const QJsonObject& definition, ToolScript& context) {
    const QJsonValue result = jsonValue(callToolScript(QStringLiteral("normalize"), {scriptValue(definition)}, context));
    if (!result.isObject()) throw invalidResponse();
    return result.toObject();
}

QString CustomTools::validatedToolDefinition(const QJsonObject& definition, ToolScript& context) {
    const QJsonObject normalized = normalizeToolDefinition(definition, context);
    // The script checks the normalised form, the same one that is returned, so the text handed
    // back is exactly what passed. A result of nothing means there was no objection.
    const ScriptValue message = callToolScript(QStringLiteral("validation"), {scriptValue(normalized)}, context);
    if (!message.isNothing) throw ToolProblem(message.text);
    return toolJSONText(normalized);
}

QJsonArray CustomTools::toolMetricCatalog() {
    auto context = makeToolContext();
    const QJsonValue result = jsonValue(callToolScript(QStringLiteral("catalog"), {}, *context));
    if (!result.isArray()) throw invalidResponse();
    for (const QJsonValue& entry : result.toArray())
        if (!entry.isObject()) throw invalidResponse();
    return result.toArray();
}

// The metric's needs value tells the library which snapshot to make, so the catalogue is read
// before the book. toolMetricCatalog makes its own context, so one measurement starts two.
QString CustomTools::measureTool(const QJsonObject& definition, Library& library, const std::string& bookId) {
    auto context = makeToolContext();
    if (!definition.value(QStringLiteral("metric")).isString()) throw invalidResponse();
    const QString metric = definition.value(QStringLiteral("metric")).toString();
    QJsonValue needs;
    for (const QJsonValue& entry : toolMetricCatalog()) {
        const QJsonObject object = entry.toObject();
        if (object.isEmpty() || object.value(QStringLiteral("id")) != metric) continue;
        needs = object.value(QStringLiteral("needs"));
        break;
    }
    // A metric the catalogue does not list leaves needs null and is refused here, before the
    // library is asked for a snapshot.
    if (!needs.isString()) throw invalidResponse();
    const QJsonObject book = parseToolJSON(
        QString::fromStdString(library.customToolSnapshot(bookId, needs.toString().toStdString())));
    const QJsonValue input = definition.value(QStringLiteral("metricInput"));
    const ScriptValue result = callToolScript(
        QStringLiteral("measure"),
        {scriptValue(metric), scriptValue(input.isString() ? input.toString() : QString()), scriptValue(book)}, *context);
    const QJsonValue measured = jsonValue(result);
    if (!measured.isObject()) throw invalidResponse();
    return toolJSONText(measured.toObject());
}

// CoreError and ToolProblem carry their own message text, so they are tried first. A
// ModelErrorException falls through to what(), which its constructor filled with the ModelError
// message as UTF-8.
QString CustomTools::failureText(const std::exception& error) {
    if (const auto* core = dynamic_cast<const quenbar::CoreError*>(&error)) return QString::fromStdString(core->message());
    if (const auto* problem = dynamic_cast<const ToolProblem*>(&error)) return problem->message;
    return QString::fromUtf8(error.what());
}

// Asks the script for its drafting instructions, then sends them with the description to the
// model. The reply is only parsed into an object; normalising and validating it are separate
// operations.
CustomTools::Task CustomTools::draftToolDefinition(const QString& description, WritingConnection& connection,
                                             std::function<void(const Outcome<QJsonObject>&)> done) {
    Task task;
    task.state_ = std::make_shared<Task::State>();
    auto state = task.state_;
    QString system;
    try {
        auto context = makeToolContext();
        system = textOf(callToolScript(QStringLiteral("draftInstructions"), {}, *context));
    } catch (const std::exception& error) {
        later([state, done, text = failureText(error)] {
            if (!state->cancelled) done(Failure{text});
        });
        return task;
    }
    // The prompt's last flag is true because the reply has to be a JSON object, and the request's
    // flag after the feature name is its opposite; runWriterTool sets the same pair from
    // withSchema.
    WritingRequest request{quenbar::WritingPrompt{system.toStdString(), description.toStdString(), 1200, 0.3, true},
                           QStringLiteral("custom-tool-builder"), false, std::nullopt, std::nullopt};
    state->connection = &connection;
    state->request = connection.send(request, [state, done](const WritingOutcome& outcome) {
        if (state->cancelled) return;
        if (const auto* failure = std::get_if<WritingFailure>(&outcome)) {
            if (!failure->cancelled()) done(Failure{failure->message()});
            return;
        }
        try {
            done(parseToolJSON(std::get<QString>(outcome)));
        } catch (const std::exception& error) {
            done(Failure{failureText(error)});
        }
    });
    return task;
}

namespace {

using Library = CustomTools::Library;

// Stores a finished run's output; the store's refusal is the run's failure.
CustomTools::Outcome<QString> stored(Library& library, const quenbar::WriterTool& tool, const std::string& bookId,
                                     const QString& output) {
    try {
        // The tool is the copy captured when the run began, so the output is filed under the
        // version that produced it even if the tool is edited meanwhile.
        library.customToolOutputSave(bookId, tool.id, tool.version, output.toStdString());
        return output;
    } catch (const std::exception& error) {
        return CustomTools::Failure{CustomTools::failureText(error)};
    }
}

// Runs `work` on a pool thread and hands its outcome to `then` on the main thread; the
// task's own state says whether the outcome is still wanted.
void offMainThread(std::function<CustomTools::Outcome<QString>()> work,
                   std::function<void(const CustomTools::Outcome<QString>&)> then) {
    quenbar::background::run(QCoreApplication::instance(), std::move(work), std::move(then));
}

}  // namespace

// Computed tools are measured on the pool thread and then saved, with no model involved; other
// kinds gather book text there, send one request and save the reply. Both paths check the
// cancelled flag before saving.
CustomTools::Task CustomTools::runWriterTool(const quenbar::WriterTool& tool, std::shared_ptr<Library> library,
                                             const std::string& bookId, WritingConnection& connection,
                                             std::function<void(const Outcome<QString>&)> done) {
    Task task;
    task.state_ = std::make_shared<Task::State>();
    auto state = task.state_;
    QJsonObject definition;
    try {
        definition = parseToolJSON(QString::fromStdString(tool.definition));
    } catch (const std::exception& error) {
        later([state, done, text = failureText(error)] {
            if (!state->cancelled) done(Failure{text});
        });
        return task;
    }

    if (definition.value(QStringLiteral("kind")) == QLatin1String("computed")) {
        // Cancelling does not interrupt the measurement; its outcome is dropped once the work
        // ends.
        offMainThread(
            [definition, library, bookId]() -> Outcome<QString> {
                try {
                    return measureTool(definition, *library, bookId);
                } catch (const std::exception& error) {
                    return Failure{failureText(error)};
                }
            },
            [state, done, library, tool, bookId](const Outcome<QString>& outcome) {
                if (state->cancelled) return;
                if (const auto* text = std::get_if<0>(&outcome)) return done(stored(*library, tool, bookId, *text));
                done(outcome);
            });
        return task;
    }

    WritingConnection* connectionPointer = &connection;
    offMainThread(
        [library, tool, bookId]() -> Outcome<QString> {
            try {
                return QString::fromStdString(library->customToolTextContext(bookId, tool.id, tool.version));
            } catch (const std::exception& error) {
                return Failure{failureText(error)};
            }
        },
        [state, done, library, tool, bookId, definition, connectionPointer](const Outcome<QString>& material) {
            if (state->cancelled) return;
            if (material.index() == 1) return done(material);
            QString system;
            const QJsonValue schema = definition.value(QStringLiteral("outputSchema"));
            try {
                auto context = makeToolContext();
                system = textOf(callToolScript(QStringLiteral("toolInstructions"), {}, *context));
            } catch (const std::exception& error) {
                return done(Failure{failureText(error)});
            }
            const auto text = [&](const char* key) {
                const QJsonValue v = definition.value(QLatin1String(key));
                return v.isString() ? v.toString() : QString();
            };
            system += '\n' + text("instructions") + '\n' + text("outputHint");
            // An object under outputSchema switches several things together: the schema joins the
            // instructions, both request flags flip, and the reply must parse as an object. Any
            // other value means free text, saved as it arrived.
            const bool withSchema = schema.isObject();
            if (withSchema)
                system += QStringLiteral("\nReturn an object following this JSON schema: ") + toolJSONText(schema.toObject());
            WritingRequest request{quenbar::WritingPrompt{system.toStdString(), std::get<0>(material).toStdString(), 1800,
                                                          0.3, withSchema},
                                   QStringLiteral("custom-tool-run"), !withSchema, std::nullopt, std::nullopt};
            state->connection = connectionPointer;
            state->request = connectionPointer->send(request, [state, done, library, tool, bookId,
                                                               withSchema](const WritingOutcome& outcome) {
                if (state->cancelled) return;
                if (const auto* failure = std::get_if<WritingFailure>(&outcome)) {
                    if (!failure->cancelled()) done(Failure{failure->message()});
                    return;
                }
                QString output = std::get<QString>(outcome);
                if (withSchema) {
                    try {
                        // Parsing and rewriting removes a code fence and gives one compact form: a
                        // fenced { "b": 1, "a": 2 } is saved as {"a":2,"b":1}.
                        output = toolJSONText(parseToolJSON(output));
                    } catch (const std::exception& error) {
                        return done(Failure{failureText(error)});
                    }
                }
                done(stored(*library, tool, bookId, output));
            });
        });
    return task;
}
