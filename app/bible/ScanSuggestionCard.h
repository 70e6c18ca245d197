#pragma once
// One pending story-bible suggestion in the scan sheet: its kind and chapter, the name
// the writer may edit, the quoted evidence, the facts, and the two decisions.

#include <QFrame>

#include <quenbar/records.h>

class QLineEdit;
class StyledButton;

class ScanSuggestionCard : public QFrame {
    Q_OBJECT
public:
    ScanSuggestionCard(const quenbar::BibleCandidate& candidate, const QString& name, QWidget* parent = nullptr);

    // The kind with each word capitalised, " · " and the chapter title.
    static QString kindLine(const quenbar::BibleCandidate& candidate);

    QLineEdit* nameField() const { return name_; }
    StyledButton* addButton() const { return add_; }
    StyledButton* dismissButton() const { return dismiss_; }

signals:
    void nameEdited(const QString& name);
    void decided(bool accept);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* name_;
    StyledButton* add_;
    StyledButton* dismiss_;
};
