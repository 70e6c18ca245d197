#pragma once
// One section of the draft's side panel: a column of its fixed controls followed
// by the rows of the list it reads from the open library. A section keeps only its
// list and fields; every change goes through the library and is read back.

#include <QList>
#include <QWidget>
#include <string>

#include "library/LibraryModel.h"

class QVBoxLayout;

class DraftSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 12;

    explicit DraftSection(LibraryModel& model, QWidget* parent = nullptr);

    // Reads the list again for the selected book and chapter; without an open
    // library or either of them nothing changes. Throws what the core throws.
    void reloadSection();

protected:
    virtual void reload(LibraryModel::Library& library, const std::string& bookId, const std::string& chapterId) = 0;

    // Row elements sit below the fixed controls, each a child of the column.
    void addRowElement(QWidget* element, Qt::Alignment alignment = {});
    void clearRows();

    LibraryModel& model_;
    QVBoxLayout* column_;

private:
    QList<QWidget*> rows_;
};
