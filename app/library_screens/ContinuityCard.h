#pragma once
// The library home's card for the continuity check: a manuscript imported and
// checked, or the sample book opened on its check.

#include <QWidget>

class LibraryModel;
class QPushButton;

class ContinuityCard : public QWidget {
    Q_OBJECT
public:
    explicit ContinuityCard(LibraryModel& model, QWidget* parent = nullptr);

    QPushButton* sampleButton() const { return sample_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* sample_ = nullptr;
};
