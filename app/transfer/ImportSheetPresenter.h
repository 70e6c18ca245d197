#pragma once
// Shows the import sheet while the library model asks for it, and clears the
// request and what the import carried when the sheet closes.

#include <QObject>
#include <QPointer>

#include "transfer/ManuscriptImportSheet.h"

class LibraryModel;
class QWidget;

class ImportSheetPresenter : public QObject {
    Q_OBJECT
public:
    ImportSheetPresenter(LibraryModel& model, QWidget* window);

    ManuscriptImportSheet* sheet() const { return sheet_; }

private:
    void present();

    LibraryModel& model_;
    QWidget* window_;
    QPointer<ManuscriptImportSheet> sheet_;
};
