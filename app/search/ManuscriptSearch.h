#pragma once
// The sheet that searches one book, by keyword (chapters, chapter notes, outline
// cards and the story bible, narrowed by filters, with named filter sets kept in
// the library) or by similar meaning (manuscript passages ranked by the meaning
// index). The core and the index search; the sheet holds the query and filters,
// waits for typing to pause, and drops the answer of any run a newer input
// replaced. A hit in a chapter opens it in the editor with the match selected.

#include <QFuture>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

#include "controls/Sheet.h"

#include "bible_service/MeaningSearch.h"

class DisclosureGroup;
class LibraryModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class SearchHitRow;
class Segmented;
class StyledButton;

class ManuscriptSearch : public Sheet {
    Q_OBJECT
public:
    using Library = quenbar::bindings::BookLibrary;
    static constexpr int debounceMs = 150;
    // The similar-meaning search's most matches and its shortest description.
    static constexpr int meaningLimit = 8;
    static constexpr int meaningMinimum = 6;

    ManuscriptSearch(std::shared_ptr<Library> db, std::string book, LibraryModel& model, QWidget* parent = nullptr);
    ~ManuscriptSearch() override;

    // An act filter typed as an unsigned 32-bit decimal, a leading "+" allowed; else none.
    static std::optional<uint32_t> parseAct(const QString& text);
    quenbar::SearchFilters currentFilters() const;

    void savePreset();
    void applyPreset(const quenbar::SearchPreset& preset);
    void updatePreset(const quenbar::SearchPreset& preset);
    void deletePreset(const quenbar::SearchPreset& preset);
    void openHit(const quenbar::SearchHit& hit);

    const std::optional<quenbar::SearchResults>& result() const { return result_; }
    const std::optional<QString>& failure() const { return failure_; }
    bool meaning() const { return meaning_; }
    void setMeaning(bool meaning);
    bool searching() const { return searching_; }

    QLineEdit* queryField() const { return query_; }
    // Absent when the filter choices could not be read.
    DisclosureGroup* filtersGroup() const { return filters_; }
    QComboBox* chapterPicker() const { return chapterPicker_; }
    Segmented* modePicker() const { return mode_; }
    // The similar-meaning mode's chapter picker; absent when the choices could not be read.
    QComboBox* meaningChapterPicker() const { return meaningChapter_; }
    // "Finding similar passages…" with its spinner.
    QWidget* progressRow() const { return progress_; }
    QComboBox* statusPicker() const { return statusPicker_; }
    QComboBox* actPicker() const { return actPicker_; }
    QLineEdit* povField() const { return pov_; }
    QLineEdit* dateField() const { return date_; }
    QLineEdit* threadField() const { return thread_; }
    DisclosureGroup* presetsGroup() const { return presets_; }
    QLineEdit* nameField() const { return name_; }
    StyledButton* saveButton() const { return save_; }
    SheetButton* closeButton() const { return close_; }
    // The preset rows' buttons, by preset name; the empty line when there is none.
    QWidget* presetList() const { return presetList_; }
    QLabel* messageLine() const { return message_; }
    QLabel* failureLine() const { return failureLine_; }
    std::vector<SearchHitRow*> hitRows() const;

signals:
    // A run wrote its result or failure.
    void searched();

private:
    QStringList identity() const;
    void inputsChanged();
    void startRun();
    void runSearch(quint64 run);
    void runMeaning(quint64 run, std::optional<quenbar::LiveChapter> live);
    void showMode();
    void finishRun(quint64 run, const std::optional<quenbar::SearchResults>& result, const std::optional<QString>& failure);
    void showPresets();
    void showResults();
    void refreshSave();
    void selectValue(QComboBox* picker, const QString& value);
    void restyle();

    std::shared_ptr<Library> db_;
    std::string book_;
    LibraryModel& model_;

    // The picker values, kept apart from the pickers so a value no choice has survives.
    QString chapter_;
    QString status_;
    QString act_;
    bool meaning_ = false;
    bool searching_ = false;
    std::optional<QFuture<MeaningSearch::Outcome<std::vector<MeaningSearch::Match>>>> meaningTask_;
    std::optional<quenbar::SearchResults> result_;
    std::optional<QString> failure_;
    // The identity of the latest run; any other value of it starts a new run.
    QStringList started_;
    quint64 run_ = 0;

    Segmented* mode_;
    QWidget* modeRow_;
    QLineEdit* query_;
    QWidget* meaningFilters_ = nullptr;
    QComboBox* meaningChapter_ = nullptr;
    QWidget* progress_;
    DisclosureGroup* filters_ = nullptr;
    QComboBox* chapterPicker_ = nullptr;
    QComboBox* statusPicker_ = nullptr;
    QComboBox* actPicker_ = nullptr;
    QLineEdit* pov_;
    QLineEdit* date_;
    QLineEdit* thread_;
    DisclosureGroup* presets_;
    QLineEdit* name_;
    StyledButton* save_;
    SheetButton* close_;
    QWidget* presetList_;
    QVBoxLayout* presetRows_;
    QLabel* failureLine_;
    QLabel* message_;
    QWidget* results_;
    QVBoxLayout* resultRows_;
    QScrollArea* scroll_;
    QTimer* debounce_;
};
