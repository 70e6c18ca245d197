#pragma once
// Shows the export sheet while the library model names a book to export, and
// clears that book when the sheet closes.

#include <QObject>
#include <QPointer>

#include "transfer/ManuscriptExportSheet.h"

class LibraryModel;
class QWidget;

class ExportSheetPresenter : public QObject {
    Q_OBJECT
public:
    // The sheet opens over `window`.
    ExportSheetPresenter(LibraryModel& model, QWidget* window);

    ManuscriptExportSheet* sheet() const { return sheet_; }

private:
    void present();

    LibraryModel& model_;
    QWidget* window_;
    QPointer<ManuscriptExportSheet> sheet_;
};
