#pragma once
// The notes panel of one chapter: its private notes, its summary and its word
// target with the progress towards it. Typing goes to the chapter list model's
// buffer; a committed target goes to the model's setTarget.

#include <QWidget>

#include <quenbar/records.h>

class ChapterListModel;
class NotesField;
class ProgressBar;
class QLabel;
class QLineEdit;
class QPushButton;

class ChapterDetailsView : public QWidget {
    Q_OBJECT
public:
    ChapterDetailsView(ChapterListModel& model, const quenbar::ChapterRow& row, QWidget* parent = nullptr);
    ~ChapterDetailsView() override;

    // The row read again after a reload.
    void setRow(const quenbar::ChapterRow& row);

    bool editingTarget() const { return editingTarget_; }
    void beginTarget();
    void commitTarget();
    void cancelTarget();

    NotesField* notesField() const { return notes_; }
    NotesField* summaryField() const { return summary_; }
    QPushButton* targetButton() const { return targetButton_; }
    QLineEdit* targetField() const { return targetField_; }
    ProgressBar* targetBar() const { return bar_; }
    QLabel* targetLabel() const { return progressLabel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDetails();
    void showRow();
    void restyle();

    ChapterListModel& model_;
    quenbar::ChapterRow row_;
    bool editingTarget_ = false;
    NotesField* notes_;
    NotesField* summary_;
    QLabel* summaryHeading_;
    QLabel* scope_;
    QPushButton* targetButton_;
    QLineEdit* targetField_;
    QWidget* progress_;
    ProgressBar* bar_;
    QLabel* progressLabel_;
};
