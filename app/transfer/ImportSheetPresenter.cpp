/*
 * Opens a window-modal import sheet when the model's importer flag is set, unless one still
 * exists. Clearing the flag closes nothing here; the sheet's own finish clears it and then calls
 * importerClosed().
 */
#include "transfer/ImportSheetPresenter.h"

#include <QTimer>

#include "library/LibraryModel.h"

ImportSheetPresenter::ImportSheetPresenter(LibraryModel& model, QWidget* window)
    : QObject(window), model_(model), window_(window) {
    // Presented after the change that raised it, never inside the model's setter.
    connect(&model_, &LibraryModel::showImporterChanged, this,
            [this] { QTimer::singleShot(0, this, &ImportSheetPresenter::present); });
}

void ImportSheetPresenter::present() {
    // sheet_ is a QPointer, so it empties itself once the closed sheet is deleted.
    if (!model_.showImporter() || sheet_) return;
    sheet_ = new ManuscriptImportSheet(model_, window_);
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    sheet_->setWindowModality(Qt::WindowModal);
    connect(sheet_, &QDialog::finished, this, [this] {
        model_.setShowImporter(false);
        model_.importerClosed();
    });
    sheet_->open();
}
