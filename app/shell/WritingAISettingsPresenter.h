#pragma once
// Shows the writing-AI settings over the window while the library model asks for them,
// and clears the request when they close.

#include <QObject>
#include <QPointer>

#include "writing_ai/WritingAISettings.h"

class LibraryModel;
class QWidget;

class WritingAISettingsPresenter : public QObject {
    Q_OBJECT
public:
    // The sheet opens over `window`.
    WritingAISettingsPresenter(LibraryModel& model, QWidget* window);

    WritingAISettings* sheet() const { return sheet_; }

private:
    void present();

    LibraryModel& model_;
    QWidget* window_;
    QPointer<WritingAISettings> sheet_;
};
