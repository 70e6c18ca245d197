#pragma once
// One chapter of the chapter matrix: a folded group labelled with its number, title
// and words, holding an editor per shown column and the way to the chapter. A
// reload updates the row in place, so its open fields keep their typing.

#include <map>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include <quenbar/records.h>

class DisclosureGroup;
class PlanField;
class PlanningView;
class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;

class ChapterMatrixRow : public QWidget {
    Q_OBJECT
public:
    ChapterMatrixRow(PlanningView& host, const quenbar::ChapterMatrix& matrix, const quenbar::MatrixRow& row,
                     QWidget* parent = nullptr);

    // The editors this row shows; a row whose shape changes is built anew.
    static QString shape(const quenbar::ChapterMatrix& matrix, const quenbar::MatrixRow& row);
    // Takes the record's values; text fields keep what the writer has typed.
    void update(const quenbar::ChapterMatrix& matrix, const quenbar::MatrixRow& row);

    const std::string& chapterId() const { return row_.chapterId; }
    DisclosureGroup* group() const { return group_; }
    QComboBox* statusPicker() const { return status_; }
    QCheckBox* threadSwitch(const std::string& threadId) const;
    PlanField* field(const std::string& columnId) const;

private:
    void build(const quenbar::ChapterMatrix& matrix);
    void showValues();
    QLabel* caption(const QString& text, QWidget* parent);

    PlanningView& host_;
    quenbar::MatrixRow row_;
    DisclosureGroup* group_ = nullptr;
    QComboBox* status_ = nullptr;
    std::map<std::string, QCheckBox*> threads_;
    std::map<std::string, PlanField*> fields_;
    std::vector<QLabel*> captions_;
};
