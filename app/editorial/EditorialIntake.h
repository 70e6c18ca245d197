#pragma once
// The sheet that takes a client manuscript in, or its next client version: the text
// is read from a file or a paste into an import draft on a worker, its chapters
// shown, and the core stores it as a new manuscript or the next revision.

#include <functional>
#include <memory>
#include <optional>

#include <quenbar/bindings.h>

#include "controls/Sheet.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

class EditorialIntake : public Sheet {
    Q_OBJECT
public:
    using Draft = quenbar::bindings::ImportDraft;
    using Loader = std::function<std::shared_ptr<Draft>(const quenbar::ImportSource&)>;

    EditorialIntake(std::shared_ptr<quenbar::bindings::BookLibrary> library,
                    std::optional<quenbar::ReviewHeader> previous, QWidget* parent = nullptr);

    // Tests replace the file panel and the reader.
    std::function<std::optional<QString>()> chooseFile;
    Loader loader;

    void readSource(const quenbar::ImportSource& source);
    void submit();
    bool reading() const { return reading_; }
    QPushButton* primaryButton() const { return primary_; }
    QLineEdit* titleField() const { return title_; }
    QLineEdit* versionField() const { return version_; }
    QCheckBox* consentBox() const { return consent_; }
    QPlainTextEdit* pasteField() const { return paste_; }
    QLabel* messageLabel() const { return message_; }
    QLabel* countLabel() const { return count_; }
    QLabel* wordNoteLabel() const { return wordNote_; }

signals:
    void saved(const QString& projectId);
    void readEnded();

private:
    void chooseManuscriptFile();
    void showState();

    std::shared_ptr<quenbar::bindings::BookLibrary> library_;
    std::optional<quenbar::ReviewHeader> previous_;
    std::shared_ptr<Draft> draft_;
    bool reading_ = false;
    // Only the newest read applies: an older one finishing last is dropped.
    uint64_t newestRead_ = 0;
    QLineEdit* title_ = nullptr;
    QLineEdit* client_ = nullptr;
    QComboBox* service_ = nullptr;
    QLineEdit* deadline_ = nullptr;
    QComboBox* language_ = nullptr;
    QLineEdit* version_ = nullptr;
    QCheckBox* consent_ = nullptr;
    QPlainTextEdit* paste_ = nullptr;
    QPushButton* review_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* wordNote_ = nullptr;
    QLabel* chapters_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* primary_ = nullptr;
};
