#pragma once
// The writing aids' settings: typewriter mode, proofreading with its checks and
// overview markers, and the way into the writing AI's settings, written through to the library the moment a switch turns; there
// is no Save or Cancel.

#include <QWidget>
#include <map>

#include <quenbar/records.h>

class LibraryModel;
class QCheckBox;
class QLabel;
class StyledButton;

class WritingAidSettings : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 310;

    explicit WritingAidSettings(LibraryModel& model, QWidget* parent = nullptr);

    QCheckBox* typewriterSwitch() const { return typewriter_; }
    QCheckBox* proofreadSwitch() const { return proofread_; }
    QCheckBox* checkSwitch(quenbar::ProofreadCheck check) const { return checks_.at(check); }
    QCheckBox* hideMarkersSwitch() const { return hideMarkers_; }
    StyledButton* aiSettingsButton() const { return aiSettings_; }

private:
    void setTypewriter(bool on);
    // Shows what the model holds, whoever changed it.
    void refresh();
    void restyle();

    LibraryModel& model_;
    QLabel* headline_;
    QCheckBox* typewriter_;
    QCheckBox* proofread_;
    std::map<quenbar::ProofreadCheck, QCheckBox*> checks_;
    QCheckBox* hideMarkers_;
    StyledButton* aiSettings_;
};
