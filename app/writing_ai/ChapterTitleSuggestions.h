#pragma once
// The sheet that asks the writer's model for title ideas for one chapter, lists them with
// the model's reasons and gives the chapter the one the writer picks.

#include <QUuid>
#include <optional>
#include <vector>

#include <quenbar/records.h>

#include "controls/Sheet.h"

class LibraryModel;
class QLabel;
class QVBoxLayout;
class Spinner;

class ChapterTitleSuggestions : public Sheet {
    Q_OBJECT
public:
    struct TitleChoice {
        QString title;
        std::optional<QString> rationale;
    };
    // The reply's titles, or the reason it is not the asked-for JSON.
    static std::variant<std::vector<TitleChoice>, QString> decodeTitles(const QString& reply);

    ChapterTitleSuggestions(const quenbar::ChapterSummary& chapter, LibraryModel& model, QWidget* parent = nullptr);
    ~ChapterTitleSuggestions() override;

    const std::vector<TitleChoice>& choices() const { return choices_; }
    const QString& message() const { return message_; }
    bool running() const { return running_; }
    void tryAgain();
    // Renames the chapter while its title is still the one this sheet opened with.
    void useTitle(const QString& title);

signals:
    void stateChanged();

private:
    void request();
    void finish(std::vector<TitleChoice> choices, const QString& message);
    void refresh();

    quenbar::ChapterSummary chapter_;
    LibraryModel& model_;
    std::vector<TitleChoice> choices_;
    QString message_;
    bool running_ = false;
    int attempt_ = 0;
    std::optional<QUuid> send_;

    QLabel* progress_;
    Spinner* spinner_;
    QLabel* messageLabel_;
    QWidget* list_;
    QVBoxLayout* rows_;
    SheetButton* again_ = nullptr;
};
