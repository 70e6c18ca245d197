/*
 * Keeps one export sheet in step with the model's export ID. Each change queues present(), which
 * opens a sheet for a listed book, swaps out an idle sheet for another book, or closes an idle one
 * when the ID is empty; a sheet with an export running is left alone.
 */
#include "transfer/ExportSheetPresenter.h"

#include <QTimer>

#include <quenbar/bindings.h>

#include "library/LibraryModel.h"
#include "transfer/ManuscriptExportSheet.h"

ExportSheetPresenter::ExportSheetPresenter(LibraryModel& model, QWidget* window)
    : QObject(window), model_(model), window_(window) {
    // Presented after the change that raised it, never inside the model's setter.
    connect(&model_, &LibraryModel::exportIDChanged, this, [this] { QTimer::singleShot(0, this, &ExportSheetPresenter::present); });
}

void ExportSheetPresenter::present() {
    const auto& id = model_.exportID();
    if (!id) {
        // Only a sheet with no export running goes; a running one ends first.
        if (sheet_ && !sheet_->exporting()) sheet_->reject();
        return;
    }
    if (sheet_ && sheet_->book().id == *id) return;
    std::optional<quenbar::ProjectSummary> book;
    for (const auto& candidate : model_.books())
        if (candidate.id == *id) book = candidate;
    if (!book || (sheet_ && sheet_->exporting())) {
        if (!sheet_) model_.setExportID(std::nullopt);
        return;
    }
    if (sheet_) {
        // Disconnected first, so the old sheet's finished signal does not reach the handler below.
        sheet_->disconnect(this);
        sheet_->reject();
    }
    sheet_ = new ManuscriptExportSheet(model_, *book, quenbar::bindings::exportFormats(), window_);
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    const std::string shown = *id;
    connect(sheet_, &QDialog::finished, this, [this, shown] {
        // A newer ID may already stand in the model, so only the one this sheet was opened for is
        // cleared.
        if (model_.exportID() == shown) model_.setExportID(std::nullopt);
    });
    sheet_->open();
}
