#pragma once
// What plan stage tests share: a real library with one book open, its plan pages
// made for a screen id, and alerts answered by a recording presenter.

#include <QApplication>
#include <QSettings>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "library/LibraryModel.h"
#include "planning/PlanningView.h"
#include "support/recording_presenter.h"
#include "support/themed_test.h"

struct PlanningFixture {
    ThemeFixture theme;
    std::unique_ptr<LibraryModel> model;
    RecordingPresenter* presenter = nullptr;
    std::unique_ptr<AlertPresenter> previousPresenter;

    PlanningFixture() {
        auto recording = std::make_unique<RecordingPresenter>();
        presenter = recording.get();
        previousPresenter = AlertPresenter::replace(std::move(recording));
        model = std::make_unique<LibraryModel>(libraryPath().toStdString(), theme.prefs, std::nullopt, nullptr,
                                               nullptr);
        model->createBook("The Lighthouse", "en");
    }
    ~PlanningFixture() {
        model.reset();
        AlertPresenter::replace(std::move(previousPresenter));
    }
    QString libraryPath() const { return theme.dir.filePath("library.sqlite"); }
    const std::string& bookId() const { return *model->selectedBookID(); }
    LibraryModel::Library& library() const { return *model->library(); }

    // The open chapter takes the first title and the others follow it in order; their ids.
    std::vector<std::string> nameChapters(std::initializer_list<const char*> titles) {
        std::vector<std::string> ids{*model->openChapterID()};
        auto title = titles.begin();
        library().libraryRenameChapter(ids[0], *title);
        for (++title; title != titles.end(); ++title)
            ids.push_back(library().libraryAddChapter(bookId(), *title, ids.back()).id);
        model->chapterList().reload();
        return ids;
    }

    // A shown plan page for the screen.
    std::unique_ptr<PlanningView> page(const std::string& screenId, int width = 900, int height = 700) {
        const quenbar::Screen screen{.id = screenId, .mode = "outline", .view = std::nullopt, .label = "Outline",
                                     .requiresAi = false};
        auto view = std::make_unique<PlanningView>(*model, theme.theme, *model->selectedBook(), screen);
        view->resize(width, height);
        view->show();
        QApplication::processEvents();
        return view;
    }
};
