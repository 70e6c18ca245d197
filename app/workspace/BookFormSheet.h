#pragma once
// The sheet that creates a new book or edits a book's settings. It keeps the
// typed values to itself and hands them to the library model only on confirm;
// closing it by any means finishes the dialog, and the host clears its form then.

#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "controls/Sheet.h"
#include "library/LibraryModel.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class StyledButton;

// What the sheet needs of the library model; the book workspace fills it in.
struct BookFormHost {
    std::function<std::optional<quenbar::BookSettingsForm>(const std::string&)> bookSettingsForm =
        [](const std::string&) { return std::nullopt; };
    std::function<bool(const std::string&, const quenbar::BookSettings&)> saveBookSettings =
        [](const std::string&, const quenbar::BookSettings&) { return false; };
    std::function<void(const std::string&, const std::string&)> createBook = [](const std::string&, const std::string&) {};
    std::function<std::optional<QString>()> alert = [] { return std::nullopt; };
    std::function<std::vector<quenbar::ProjectSummary>()> books = [] { return std::vector<quenbar::ProjectSummary>{}; };
    std::function<void(const quenbar::ProjectSummary&)> presentDeleteBook = [](const quenbar::ProjectSummary&) {};
    // Unset: no importer to offer.
    std::function<void()> showImporter;
};

// The target word count as typed: none unless it is the decimal text of an
// unsigned 64-bit integer, with an optional "+" (or "-" before zero).
std::optional<uint64_t> parseTargetWordCount(const QString& text);

class BookFormSheet : public Sheet {
    Q_OBJECT
public:
    BookFormSheet(LibraryModel::BookForm form, BookFormHost host, QWidget* parent = nullptr);
    ~BookFormSheet() override;

    const LibraryModel::BookForm& form() const { return form_; }
    bool isSettings() const { return form_.settingsBookId.has_value(); }

    // Fills the values from the core; run each time the sheet is shown.
    void load();
    bool canSubmit() const;
    QStringList genreOptions() const;
    void setGenre(const QString& genre, bool on);
    void addCustomGenre();
    void submit();

    bool ready() const { return ready_; }
    const QStringList& genres() const { return genres_; }
    QString language() const { return language_; }

    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    QLineEdit* customField() const { return custom_; }
    QLineEdit* targetField() const { return target_; }
    QComboBox* languagePicker() const { return languagePicker_; }
    StyledButton* addButton() const { return add_; }
    SheetButton* cancelButton() const { return cancel_; }
    SheetButton* confirmButton() const { return confirm_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* importButton() const { return import_; }
    QCheckBox* genreBox(const QString& genre) const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showGenres();
    void showLanguages();
    void fitDescription();
    void refresh();
    void restyle();
    void deleteBook();
    void importInstead();

    LibraryModel::BookForm form_;
    BookFormHost host_;
    bool ready_ = false;
    QString language_;
    QStringList genres_;
    QStringList presets_;
    std::optional<quenbar::ProjectSummary> book_;

    QLabel* intro_ = nullptr;
    QWidget* group_ = nullptr;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QLabel* genresHeading_ = nullptr;
    QGridLayout* genreGrid_ = nullptr;
    std::vector<QCheckBox*> genreBoxes_;
    QLineEdit* custom_ = nullptr;
    StyledButton* add_ = nullptr;
    QLineEdit* target_ = nullptr;
    QComboBox* languagePicker_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* import_ = nullptr;
    SheetButton* cancel_ = nullptr;
    SheetButton* confirm_ = nullptr;
};
