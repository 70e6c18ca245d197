// An AI report's screen as its plan page shows it: before a first run, while a
// whole-manuscript run waits on the model, and with a stored result and its review card;
// and the AI block of a tool grid, open.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include "Backstage.h"
#include "ai_reports/AIManuscriptReport.h"
#include "ai_reports/AIReportCatalog.h"
#include "controls/DisclosureGroup.h"
#include "workspace/BookView.h"
#include "planning/PlanningView.h"
#include "scenes.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// A model server that takes every request and never answers, so a run stays under way.
class SilentServer : public QTcpServer {
public:
    // No port is named, so the system picks a free one, which serverPort then tells. Nothing
    // handles new connections, so a client connects, sends its request and waits.
    SilentServer() { listen(QHostAddress::LocalHost); }
};

// Opens one report on the sample book inside its plan page. The sample is fetched straight from
// the library, so the model reloads its list before it can select the book. The id is the family
// and the name joined by a colon, as in "publishing:cover-copy". The cast gives null when the page
// holds another kind of screen, which ends the scene with an error.
AIManuscriptReport& reportOnSample(Backstage& stage, const char* id, const char* family, const char* name,
                                   const char* label) {
    LibraryModel& model = stage.model();
    const auto sample = model.library()->sampleBook();
    model.reloadBooks();
    model.selectBook(sample.book.id);
    auto& host = stage.make<PlanningView>(model, stage.theme(), *model.selectedBook(),
                                          quenbar::Screen{id, family, name, label, true});
    stage.show(host, QSize(900, 700));
    auto* report = qobject_cast<AIManuscriptReport*>(host.content());
    if (!report) throw SceneError("the report screen did not open");
    return *report;
}

}  // namespace

QWidget& aiReportEmpty(Backstage& stage) {
    auto& report = reportOnSample(stage, "publishing:cover-copy", "publishing", "cover-copy", "Cover Copy");
    settle();
    // The report sits inside the plan page, so its window is the whole page, and that is what gets
    // pictured.
    return *report.window();
}

QWidget& aiReportRunning(Backstage& stage) {
    // Made before the report, so it is destroyed after it: the stage lets go of the newest first,
    // and the connection stays open as long as the report lives.
    auto& server = stage.make<SilentServer>();
    LibraryModel& model = stage.model();
    WritingConfiguration c = model.writingAI().configuration();
    c.enabled = true;
    c.service = ModelService::ollama;
    c.setModel(QStringLiteral("llama3.2:3b"));
    // The port is known only once the server listens, so it is read from the server and not fixed.
    c.setPort(server.serverPort());
    model.writingAI().setConfiguration(c);
    auto& report = reportOnSample(stage, "analysis:ai-dev-editor", "analysis", "ai-dev-editor", "Developmental Editor");
    // The facts a run needs arrive through the event loop, so run has to wait until canRun agrees.
    waitFor([&] { return report.canRun(); }, "the report's request facts");
    report.run();
    // Progress appears with the first pass, and the silent server keeps the run there, so the
    // picture does not race against a finished result.
    waitFor([&] { return report.scanProgress().has_value(); }, "the first pass");
    settle(200);
    return *report.window();
}

QWidget& aiReportResult(Backstage& stage) {
    LibraryModel& model = stage.model();
    const auto sample = model.library()->sampleBook();
    const QJsonObject reply{
        {"queryLetter", "Dear Agent,\n\nWhen the keeper of the last lighthouse finds a ledger of ships that never "
                        "sailed, she has one winter to learn who wrote it before the town forgets her name.\n\n"
                        "THE LAST LIGHT is complete at 84,000 words.\n\nThank you for your time."},
        {"hookVariants", QJsonArray{QJsonObject{{"hook", "A ledger of ships that never sailed."}, {"angle", "Mystery"}},
                                    QJsonObject{{"hook", "One winter to save a name."}, {"angle", "Stakes"}}}},
        {"tips", QJsonArray{"Name two recent comparable titles.", "Keep the letter under 300 words."}},
        {"compTitles", QJsonArray{}}};
    // Stored under the same book and report id that the screen is opened with below. The helper
    // asks for the sample book again, so the result shows only if both calls give the same book;
    // the check after it catches a mismatch. Saving comes first so that the screen finds the
    // result when it opens.
    model.library()->aiReportSave(sample.book.id, "publishing:query-letter",
                                  QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString());
    auto& report = reportOnSample(stage, "publishing:query-letter", "publishing", "query-letter", "Query Letter");
    if (!report.result()) throw SceneError("the stored result did not show");
    settle();
    return *report.window();
}

QWidget& aiReportCatalog(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse", "en");
    // The new book is already selected when its stage is chosen, and the view built next takes
    // both from the model.
    model.selectStage(quenbar::Stage::prepare);
    auto& view = stage.make<BookView>(model, stage.theme(), *model.selectedBook());
    stage.show(view, QSize(1240, 900));
    auto* catalog = view.findChild<AIReportCatalog*>();
    // The catalog may exist without a group, so both are checked before the group is opened.
    if (!catalog || !catalog->group()) throw SceneError("the grid has no AI block");
    // Opening the block changes the height of the grid, so the layout gets longer than usual to
    // settle before the picture.
    catalog->group()->setExpanded(true);
    settle(100);
    return view;
}
