#pragma once
// The sheet that replaces a text everywhere in one book. As the writer types it
// previews every match chapter by chapter from the stored text; "Replace all in
// manuscript" asks first, writes the open chapter's pending save, and then has the
// core replace every match of the previewed query in one go.

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

#include "controls/Sheet.h"

class ChapterMatchRow;
class LibraryModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTimer;
class QVBoxLayout;

class ManuscriptReplace : public Sheet {
    Q_OBJECT
public:
    using Library = quenbar::bindings::BookLibrary;
    static constexpr int debounceMs = 120;

    ManuscriptReplace(std::shared_ptr<Library> db, std::string book, LibraryModel& model, QWidget* parent = nullptr);
    ~ManuscriptReplace() override;

    // The preview was made for the find text and case setting the fields hold now.
    bool previewCurrent() const;
    // Asks first; replaces only when the writer confirms.
    void confirmReplace();
    void replaceAll();
    void openChapter(const quenbar::ChapterMatches& matches);

    const std::optional<quenbar::FindResults>& result() const { return result_; }
    const QString& message() const { return message_; }

    QLineEdit* findField() const { return find_; }
    QLineEdit* replacementField() const { return replacement_; }
    QCheckBox* matchCaseBox() const { return matchCase_; }
    QLabel* summaryLine() const { return summary_; }
    QLabel* messageLine() const { return messageLine_; }
    SheetButton* replaceButton() const { return replace_; }
    SheetButton* closeButton() const { return close_; }
    std::vector<ChapterMatchRow*> chapterRows() const;

signals:
    // A preview run wrote its result or failure.
    void previewed();

private:
    void inputsChanged();
    void startPreview();
    void runPreview(quint64 run, quenbar::FindQuery query);
    void showPreview();
    void setMessage(const QString& text);
    void restyle();

    std::shared_ptr<Library> db_;
    std::string book_;
    LibraryModel& model_;

    std::optional<quenbar::FindResults> result_;
    // The query the preview in `result_` was made for.
    std::optional<quenbar::FindQuery> confirmedQuery_;
    int revision_ = 0;
    QString message_;
    // The preview's identity (find text, case, revision) of the latest run.
    std::optional<std::tuple<QString, bool, int>> started_;
    quint64 run_ = 0;

    QLineEdit* find_;
    QLineEdit* replacement_;
    QCheckBox* matchCase_;
    QLabel* summary_;
    QScrollArea* list_;
    QWidget* rows_;
    QVBoxLayout* rowLayout_;
    QWidget* spacer_;
    QLabel* messageLine_;
    SheetButton* replace_;
    SheetButton* close_;
    QTimer* debounce_;
};
