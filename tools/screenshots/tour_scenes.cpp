// The screen tour over a book's draft: the offer above the screen, a step of the tour
// ringing the chapter list, and the tour's not-ready callout; the chapter editor's
// manuscript-language prompt after a chapter in another language was saved.

#include <QAbstractButton>

#include <quenbar/bindings.h>

#include "Backstage.h"
#include "ProseEditor.h"
#include "ProseTextView.h"
#include "controls/PromptSurface.h"
#include "draft/ChapterEditor.h"
#include "scenes.h"
#include "settings/ManuscriptLanguagePrompt.h"
#include "controls/AlertPresenter.h"
#include "shell/ContentView.h"
#include "shell/ScreenTourHost.h"
#include "controls/TourSpotlight.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// Puts a three-chapter book in the main window and waits until the screen tour's offer is visible,
// the state from which four of the scenes start. They leave the offer standing, set a key problem
// beside it, or accept it and walk the tour's steps. The other two scenes skip that window: one
// puts a spotlight straight onto a sheet, the other types into a chapter editor. Whatever appears
// with a delay is awaited by condition, and settle runs last where a scene has changed something
// after the wait.
ContentView& bookWindow(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.setNeedsFirstRun(false);
    model.createBook("The Salt Road", "en");
    model.renameChapter(*model.selectedChapter(), "The Lamp in the Window");
    model.addChapter();
    model.addChapter();
    auto& window = stage.make<ContentView>(model, stage.theme(), AlertPresenter::shared());
    stage.show(window, QSize(1240, 820));
    waitFor([&] { return window.tours().offerStrip()->isVisible(); }, "the screen tour's offer");
    return window;
}

}  // namespace

QWidget& tourOffer(Backstage& stage) { return bookWindow(stage); }

QWidget& keyProblemOverOffer(Backstage& stage) {
    ContentView& window = bookWindow(stage);
    // Set only once the offer is already up, so the picture has both the message and the offer.
    window.model().writingAI().setKeyProblem(QStringLiteral("OpenAI · Save your API key in AI settings."));
    settle();
    return window;
}

QWidget& tourStep(Backstage& stage) {
    ContentView& window = bookWindow(stage);
    window.tours().answerOffer(true);
    // The spotlight is fetched after the offer is accepted, and null here means that no tour
    // began.
    TourSpotlight* spotlight = window.tours().spotlight();
    if (!spotlight) throw SceneError("the tour did not start");
    waitFor([&] { return spotlight->currentStep().has_value(); }, "the tour's first step");
    settle();
    return window;
}

QWidget& tourLastStep(Backstage& stage) {
    ContentView& window = bookWindow(stage);
    window.tours().answerOffer(true);
    TourSpotlight* spotlight = window.tours().spotlight();
    if (!spotlight) throw SceneError("the tour did not start");
    // The index is read only when a step is current. The loop then moves one step at a time until
    // the index is the last: with five steps it goes from 0 to 4 in four moves, and with a single
    // step it does not move.
    waitFor([&] { return spotlight->currentStep().has_value(); }, "the tour's first step");
    while (spotlight->index() + 1 < int(spotlight->steps().size())) spotlight->move(1);
    settle();
    return window;
}

QWidget& tourNotReady(Backstage& stage) {
    QWidget& host = sheet(stage);
    stage.show(host, QSize(900, 560));
    // The spotlight is made directly, without an offer to answer, and the callback ignores its
    // argument since nothing follows the tour here.
    stage.make<TourSpotlight>(host, quenbar::bindings::helpTourSteps(quenbar::WriterTour::series),
                              [](bool) {});
    settle();
    return host;
}

QWidget& languagePrompt(Backstage& stage) {
    LibraryModel& model = stage.model();
    // The book is declared English while its title and text are Russian; that mismatch is what the
    // language suggestion needs.
    model.createBook("Туман", "en");
    auto& screen = stage.make<ChapterEditor>(model, stage.theme());
    stage.show(screen, QSize(960, 640));
    auto* view = screen.proseEditor()->textView();
    // The text goes in through the editor's own view and not through the library, so the editor's
    // normal saving has to run before the wait below can end.
    view->insertText(QStringLiteral("Туман лежал над рекой, густой и белый, и фонари на том берегу почти не видны."));
    waitFor([&] { return model.saveState() == LibraryModel::SaveState::saved; }, "the chapter to be saved");
    // The prompt object and its suggestion are checked apart: the object must exist by now, while
    // the suggestion may still take time.
    auto* prompt = screen.findChild<ManuscriptLanguagePrompt*>();
    if (!prompt) throw SceneError("the chapter editor has no language prompt");
    waitFor([&] { return prompt->suggestion().has_value(); }, "the language suggestion");
    settle();
    return screen;
}
