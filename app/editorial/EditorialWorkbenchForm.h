#pragma once
// The sheet that arranges the desk for the whole library: where a manuscript opens, which
// panels show, on which side and how wide, the reading width, text size and spacing, and
// the order of the pinned shortcuts. It reads the stored layout once, when it is made.

#include <memory>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

#include "controls/Sheet.h"

class QLabel;
class QVBoxLayout;

class EditorialWorkbenchForm : public Sheet {
    Q_OBJECT
public:
    using Library = quenbar::bindings::BookLibrary;

    explicit EditorialWorkbenchForm(std::shared_ptr<Library> db, QWidget* parent = nullptr);

    const quenbar::WorkbenchSettings& settings() const { return settings_; }

signals:
    void saved();

private:
    void rebuild();
    void addPins(QVBoxLayout* column, const QString& title, std::vector<std::string> quenbar::WorkbenchSettings::*pins);
    void save();

    std::shared_ptr<Library> db_;
    quenbar::WorkbenchSettings settings_;
    QString error_;
    QWidget* content_ = nullptr;
    // Which pin groups the editor unfolded, kept across rebuilds.
    bool chapterPinsOpen_ = false;
    bool overviewPinsOpen_ = false;
};
