#pragma once
// The Client handoff section of a review: the report's introduction, the client
// report in four formats, an annotated copy of the client's own Word file after a
// dry run the editor confirms, and the mark that the hand-off was sent. Files are
// read and written on a worker holding its own reference to the library, so a
// large report or Word file never stalls the window.

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include <quenbar/bindings.h>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

class EditorialHandoff : public QWidget {
    Q_OBJECT
public:
    EditorialHandoff(std::shared_ptr<quenbar::bindings::BookLibrary> library, quenbar::ReviewHeader header,
                     QWidget* parent = nullptr);

    // Tests replace the file panels: the save panel gets the proposed name.
    std::function<std::optional<QString>(const QString& proposed)> chooseSaveLocation;
    std::function<std::optional<QString>()> chooseOriginal;

    void saveIntroduction();
    void exportReport(quenbar::ReportFormat format);
    void pickOriginalWordFile();
    void saveAnnotatedCopy();
    void markHandoffSent();

    bool busy() const { return busy_; }
    QPlainTextEdit* introField() const { return intro_; }
    QPushButton* exportButton(quenbar::ReportFormat format) const;
    QPushButton* wordButton() const { return word_; }
    QCheckBox* originalCheck() const { return checked_; }
    QPushButton* saveCopyButton() const { return saveCopy_; }
    QLabel* messageLabel() const { return message_; }
    QWidget* previewSection() const { return previewSection_; }

signals:
    // The hand-off was marked as sent; the desk reads everything again.
    void changed();
    // A file read or write on the worker has ended, well or not.
    void workEnded();

private:
    void refresh();
    void setMessage(const QString& text);
    void startWork();
    void endWork(const std::optional<QString>& failure);
    std::optional<QString> save(const QString& proposed);

    std::shared_ptr<quenbar::bindings::BookLibrary> library_;
    quenbar::ReviewHeader header_;
    std::optional<quenbar::WordExport> preview_;
    std::optional<QString> original_;
    bool busy_ = false;
    QWidget* body_ = nullptr;
    QLabel* approved_ = nullptr;
    QPlainTextEdit* intro_ = nullptr;
    QLabel* exportNote_ = nullptr;
    QPushButton* exports_[4] = {};
    QPushButton* word_ = nullptr;
    QWidget* previewSection_ = nullptr;
    QLabel* summary_ = nullptr;
    QVBoxLayout* warnings_ = nullptr;
    QCheckBox* checked_ = nullptr;
    QPushButton* saveCopy_ = nullptr;
    QPushButton* send_ = nullptr;
    QLabel* message_ = nullptr;
};
