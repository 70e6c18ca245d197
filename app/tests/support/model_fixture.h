#pragma once
// A model over a fresh library in a themed temporary folder, with alerts recorded
// instead of shown: the set-up of the window tests that need no book of their own.

#include <memory>

#include "library/LibraryModel.h"
#include "controls/AlertPresenter.h"
#include "support/recording_presenter.h"
#include "support/themed_test.h"

struct ModelFixture {
    std::unique_ptr<ThemeFixture> theme;
    std::unique_ptr<AlertPresenter> previous;
    std::unique_ptr<LibraryModel> model;

    QString path() const { return theme->dir.filePath("library.sqlite"); }
    void open() {
        theme = std::make_unique<ThemeFixture>();
        previous = AlertPresenter::replace(std::make_unique<RecordingPresenter>());
        model = std::make_unique<LibraryModel>(path().toStdString(), theme->prefs, std::nullopt, nullptr, nullptr);
    }
    // The model goes before the presenter it may still alert through.
    void close() {
        model.reset();
        AlertPresenter::replace(std::move(previous));
        theme.reset();
    }
};
