#pragma once
// The typeset preview of the open book: the core's PDF pages in a chosen typeface,
// spacing and size, the page and word counts, jumps to chapters and to the last
// line, printing, and the read-through in a window of its own.

#include <memory>
#include <optional>

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

#include "transfer_service/PdfPages.h"

class LibraryModel;
class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QStackedLayout;
class QToolButton;
class ReadThroughView;
class Spinner;

class ManuscriptPreviewView : public QWidget {
    Q_OBJECT
public:
    using Library = quenbar::bindings::BookLibrary;

    ManuscriptPreviewView(LibraryModel& model, std::shared_ptr<Library> library, quenbar::ProjectSummary book,
                          quenbar::PreviewControls copy, QWidget* parent = nullptr);
    ~ManuscriptPreviewView() override;

    const quenbar::PreviewStyle& style() const { return style_; }
    void setStyle(const quenbar::PreviewStyle& style);
    bool loading() const { return loading_; }
    const std::optional<quenbar::ManuscriptPreview>& result() const { return result_; }
    PdfDocument* pdf() const { return pdf_; }
    PdfPages* pages() const { return pages_; }
    QWidget* readerWindow() const;

    void showChapter(int index);
    void showLastPage();
    // Each page rendered at the printer's resolution; false without pages.
    bool printTo(QPrinter& printer);
    void print();
    void openReadThrough();

signals:
    // A load ended with the pages shown (or none for an empty book).
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void showPdf(const std::vector<uint8_t>& bytes);
    void refresh();
    void navigate(PreviewDestination destination);

    LibraryModel& model_;
    std::shared_ptr<Library> library_;
    quenbar::ProjectSummary book_;
    quenbar::PreviewControls copy_;

    quenbar::PreviewStyle style_;
    std::optional<quenbar::ManuscriptPreview> result_;
    QPointer<PdfDocument> pdf_;
    PreviewDestination destination_;
    int navigation_ = 0;
    bool loading_ = false;
    int generation_ = 0;
    bool started_ = false;
    std::unique_ptr<QWidget> reader_;

    QComboBox* typeface_ = nullptr;
    QComboBox* spacing_ = nullptr;
    QComboBox* size_ = nullptr;
    QToolButton* chapters_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* reading_ = nullptr;
    Spinner* spinner_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* lastPage_ = nullptr;
    PdfPages* pages_ = nullptr;
    QLabel* empty_ = nullptr;
};
