#pragma once
// The writing aids' settings: typewriter mode, written through to the library the
// moment the switch turns; there is no Save or Cancel.

#include <QWidget>

class LibraryModel;
class QCheckBox;
class QLabel;

class WritingAidSettings : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 310;

    explicit WritingAidSettings(LibraryModel& model, QWidget* parent = nullptr);

    QCheckBox* typewriterSwitch() const { return typewriter_; }

private:
    void setTypewriter(bool on);
    // Shows what the model holds, whoever changed it.
    void refresh();
    void restyle();

    LibraryModel& model_;
    QLabel* headline_;
    QCheckBox* typewriter_;
};
