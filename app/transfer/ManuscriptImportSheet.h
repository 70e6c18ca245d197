#pragma once
// The sheet that brings a manuscript in as a new book: a file chosen, dropped or
// text pasted is read by the core on a worker thread, then the review of its
// chapter breaks is shown and edited until the writer imports it.

#include <functional>
#include <memory>
#include <optional>

#include "controls/Sheet.h"
#include <QString>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

#include "library/LibraryModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class ManuscriptImportSheet : public Sheet {
    Q_OBJECT
public:
    enum class Prompt { discard, startOver, join };

    explicit ManuscriptImportSheet(LibraryModel& model, QWidget* parent = nullptr);

    // Tests and the screenshots answer the prompts and the open panel themselves.
    void setConfirm(std::function<bool(Prompt)> confirm) { confirm_ = std::move(confirm); }
    void setChooseFile(std::function<std::optional<QString>()> choose) { chooseFile_ = std::move(choose); }

    bool reading() const { return reading_; }
    bool reviewing() const { return draft_ && view_; }
    const std::optional<quenbar::DraftView>& view() const { return view_; }
    const std::optional<QString>& error() const { return error_; }
    QPlainTextEdit* pasteArea() const { return paste_; }
    QPushButton* findButton() const { return find_; }
    QPushButton* importButton() const { return import_; }
    QLineEdit* titleField() const { return title_; }

    void openFile(const QString& path);
    void findChapters();
    void finishImport();
    void cancel();
    void reject() override;

signals:
    // After each read ends, whatever the outcome.
    void readEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* chooseScreen();
    QWidget* reviewScreen();
    void readSource(quenbar::ImportSource source);
    void showReview(quenbar::DraftView view);
    void showState();
    void chooseFromPanel();
    bool ask(Prompt prompt);
    void confirmPrompt(Prompt prompt);

    LibraryModel& model_;
    std::shared_ptr<quenbar::bindings::ImportDraft> draft_;
    std::optional<quenbar::DraftView> view_;
    QString language_;
    bool reading_ = false;
    bool closing_ = false;
    std::optional<QString> error_;
    std::function<bool(Prompt)> confirm_;
    std::function<std::optional<QString>()> chooseFile_;

    QStackedWidget* screens_ = nullptr;
    QPlainTextEdit* paste_ = nullptr;
    QPushButton* find_ = nullptr;
    QLineEdit* title_ = nullptr;
    QComboBox* languages_ = nullptr;
    QLabel* summary_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QLabel* error_label_ = nullptr;
    QPushButton* startOver_ = nullptr;
    QProgressBar* busy_ = nullptr;
    QPushButton* import_ = nullptr;
};
