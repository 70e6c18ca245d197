#pragma once
// The sheet that writes one book to a file: the writer picks a format and an
// author name, chooses the file, and watches the export's progress, which
// "Cancel" (or Escape) stops without closing the sheet. A finished export closes
// it; a failed one leaves its message under the form.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

#include "controls/Sheet.h"
#include "library/LibraryModel.h"

class ProgressBar;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

class ManuscriptExportSheet : public Sheet {
    Q_OBJECT
public:
    // The destination for a proposed file name and extension; none when the writer cancels.
    using ChooseDestination = std::function<std::optional<QString>(const QString& name, const quenbar::ExportFormatInfo& format)>;

    ManuscriptExportSheet(LibraryModel& model, quenbar::ProjectSummary book,
                          std::vector<quenbar::ExportFormatInfo> formats, QWidget* parent = nullptr);
    ~ManuscriptExportSheet() override;

    // Tests and the screenshots put their own destination in place of the save dialog.
    void setChooseDestination(ChooseDestination choose) { choose_ = std::move(choose); }

    const quenbar::ProjectSummary& book() const { return book_; }
    int index() const { return index_; }
    void setIndex(int index);
    QString author() const;
    bool exporting() const { return progress_ != nullptr; }
    const std::optional<QString>& error() const { return error_; }
    SheetButton* chooseButton() const { return chooseButton_; }

    // "Choose file…": asks for the destination and starts the export there.
    void chooseFile();
    // "Cancel": stops a running export, else closes the sheet.
    void cancel();
    // Closing asks a running export to stop and keeps the sheet.
    void reject() override;

    // The path with the format's extension added when the writer typed none.
    static QString withExtension(const QString& path, const QString& extension);

signals:
    // After each export ends, whatever the outcome.
    void exportEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showFormat();
    void showState();
    void restyle();
    void finish(const std::shared_ptr<quenbar::bindings::JobProgress>& progress,
                const LibraryModel::ExportResult& result);
    static std::optional<QString> saveDialog(QWidget* parent, const QString& name,
                                             const quenbar::ExportFormatInfo& format);

    LibraryModel& model_;
    quenbar::ProjectSummary book_;
    std::vector<quenbar::ExportFormatInfo> formats_;
    int index_ = 0;
    bool authorFilled_ = false;
    std::shared_ptr<quenbar::bindings::JobProgress> progress_;
    std::optional<QString> error_;
    ChooseDestination choose_;

    QComboBox* picker_;
    QLabel* description_;
    QLineEdit* author_;
    ProgressBar* bar_;
    QLabel* errorLabel_;
    SheetButton* cancel_;
    SheetButton* chooseButton_;
    QTimer* poll_;
};
