/*
 * Keeps one settings sheet in step with the model's request, whichever side ends it.
 */
#include "shell/WritingAISettingsPresenter.h"

#include <QTimer>

#include "library/LibraryModel.h"
#include "writing_ai/WritingAISettings.h"

WritingAISettingsPresenter::WritingAISettingsPresenter(LibraryModel& model, QWidget* window)
    : QObject(window), model_(model), window_(window) {
    // Presented after the change that raised it, never inside the model's setter.
    connect(&model_, &LibraryModel::showAISettingsChanged, this,
            [this] { QTimer::singleShot(0, this, &WritingAISettingsPresenter::present); });
}

void WritingAISettingsPresenter::present() {
    if (!model_.showAISettings()) {
        if (sheet_) sheet_->reject();
        return;
    }
    // A repeated request leaves the open sheet as it is.
    if (sheet_) return;
    sheet_ = new WritingAISettings(model_.writingAI(), window_);
    sheet_->offerVoiceLibrary(model_);
    // Deletion on closing empties the weak pointer sheet_, so the next request builds a new sheet.
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet_, &QDialog::finished, this, [this] { model_.setShowAISettings(false); });
    // Returns at once, which is why the request is cleared from the finished signal.
    sheet_->open();
}
