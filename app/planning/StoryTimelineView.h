#pragma once
// The story timeline: the scene cards grouped by story date, each card with its
// chips and an editable story date. Each reload reads the timeline again; a card
// that changes group moves there with its field, which keeps what was typed.

#include <map>
#include <vector>
#include <string>

#include <QStringList>
#include <QWidget>

#include "planning/Rereading.h"

class PlanField;
class PlanningView;
class QLabel;
class QVBoxLayout;

class StoryTimelineView : public QWidget {
    Q_OBJECT
public:
    explicit StoryTimelineView(PlanningView& host);

    void reload();
    // What the page shows, top to bottom, as the writer reads it.
    QStringList shownLines() const;
    PlanField* dateField(const std::string& cardId) const;

private:
    struct Item {
        QWidget* box;
        QLabel* title;
        QLabel* chips;
        PlanField* date;
    };
    void readOnce();
    Item& item(const std::string& cardId, const std::string& storyDate);
    QLabel* groupLabel(const QString& text);
    void restyle();

    PlanningView& host_;
    QVBoxLayout* column_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyBody_ = nullptr;
    std::map<std::string, Item> items_;
    std::map<QString, QLabel*> groups_;
    std::vector<QWidget*> shown_;
    Rereading rereading_;
};
