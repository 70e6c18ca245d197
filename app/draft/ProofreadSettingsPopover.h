#pragma once
// The panel behind the proofreading chip: every check the core offers, grouped by
// section, each with a switch; the overview markers; and proofreading on or off. Every
// change is stored in the library first, then shown from the model.

#include <QWidget>
#include <map>

#include <quenbar/records.h>

class LibraryModel;
class QCheckBox;
class QLabel;
class QPushButton;

class ProofreadSettingsPopover : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 250;

    explicit ProofreadSettingsPopover(LibraryModel& model, QWidget* parent = nullptr);

    QCheckBox* checkSwitch(quenbar::ProofreadCheck check) const { return switches_.at(check); }
    QCheckBox* hideMarkersSwitch() const { return hideMarkers_; }
    QPushButton* enableButton() const { return enable_; }

private:
    void refresh();
    void restyle();

    LibraryModel& model_;
    std::map<quenbar::ProofreadCheck, QCheckBox*> switches_;
    std::vector<QLabel*> headers_;
    QCheckBox* hideMarkers_;
    QWidget* divider_;
    QPushButton* enable_;
};
