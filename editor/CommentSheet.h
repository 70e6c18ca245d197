#pragma once
// The small sheet that asks for a comment's note: the selected words for context,
// one field, "Add" and "Cancel". It only collects the note; the view attaches it.
// It is framed like the app's sheets: "Cancel" ends the title row, "Add" the action row.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quenbar::editor {

class CommentSheet : public QDialog {
    Q_OBJECT
public:
    CommentSheet(const QString& selectedText, QWidget* parent);

    QString note() const;
    QLineEdit* noteField() const { return note_; }
    QPushButton* addButton() const { return add_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* note_;
    QPushButton* add_;
};

}  // namespace quenbar::editor
