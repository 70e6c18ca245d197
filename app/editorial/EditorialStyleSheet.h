#pragma once
// The manuscript's approved style sheet: a button per rule that opens its form, and
// one for a new rule. Saving a rule replaces any rule of the same id and puts it last.

#include <functional>
#include <string>

#include <QWidget>

#include <quenbar/records.h>

#include "library/LibraryModel.h"

class EditorialStyleSheet : public QWidget {
    Q_OBJECT
public:
    EditorialStyleSheet(std::shared_ptr<LibraryModel::Library> library, const quenbar::ReviewHeader& header,
                        std::function<void(const quenbar::StyleRule&)> edit, QWidget* parent = nullptr);

    // Stores the rule in place of the one with its id, at the end; failures reach the caller.
    static void saveStyleRule(LibraryModel::Library& library, const std::string& project, const quenbar::StyleRule& rule);

private:
    std::function<void(const quenbar::StyleRule&)> edit_;
};
