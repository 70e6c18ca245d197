#pragma once
// A small sheet that asks the writer's model to write one field of a story-bible entry
// and puts the suggestion into the entry, as long as the field still holds what it held
// when the suggestion was asked for.

#include <QUuid>
#include <functional>
#include <optional>
#include <string>

#include <quenbar/records.h>

#include "controls/Sheet.h"

class LibraryModel;
class QComboBox;
class QLabel;
class QScrollArea;
class Spinner;

class BibleFieldAssistant : public Sheet {
    Q_OBJECT
public:
    // `updated` runs after the suggestion was written into the entry.
    BibleFieldAssistant(LibraryModel& model, std::string bookId, quenbar::BibleEntry entry,
                        std::function<void()> updated, QWidget* parent = nullptr);
    ~BibleFieldAssistant() override;

    const QString& field() const { return field_; }
    void setField(const QString& key);
    const QString& text() const { return text_; }
    const QString& status() const { return status_; }
    bool running() const { return running_.has_value(); }
    QComboBox* picker() const { return picker_; }
    SheetButton* suggestButton() const { return suggest_; }
    SheetButton* useButton() const { return use_; }

    void suggest();
    void useSuggestion();

signals:
    void stateChanged();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    struct Running {
        int serial = 0;
        std::optional<QUuid> send;
    };
    void finish(int serial, const std::optional<QString>& text, const std::optional<QString>& failure);
    void refresh();

    LibraryModel& model_;
    std::string bookId_;
    quenbar::BibleEntry entry_;
    std::function<void()> updated_;
    QString field_;
    QString text_;
    QString original_;
    QString status_;
    std::optional<Running> running_;
    int serial_ = 0;

    QComboBox* picker_;
    QLabel* statusLine_;
    QLabel* suggestion_;
    QScrollArea* suggestionBox_;
    Spinner* spinner_;
    SheetButton* suggest_;
    SheetButton* use_;
};
