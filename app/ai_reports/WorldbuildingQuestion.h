#pragma once
// One world-building question of a report: an Answered box beside the question, which
// folds open to its details. Answered questions are struck through; nothing is stored.

#include <QWidget>

class DisclosureGroup;
class QCheckBox;

class WorldbuildingQuestion : public QWidget {
    Q_OBJECT
public:
    WorldbuildingQuestion(const QString& question, QWidget* details, QWidget* parent = nullptr);

    bool answered() const;
    void setAnswered(bool answered);
    QCheckBox* checkBox() const { return answered_; }
    DisclosureGroup* group() const { return group_; }

private:
    void restyle();

    QCheckBox* answered_;
    DisclosureGroup* group_;
};
