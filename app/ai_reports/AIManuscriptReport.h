#pragma once
// The screen of one AI report for one book. Opening it never runs the model: it shows
// the stored result with its review card and what the next run will read. Only the run
// button sends anything; the core builds the request, checks the reply and stores it.

#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

#include "ai_reports/ReportContent.h"
#include "ai_reports/ReportResultView.h"
#include "ai_reports/ReportReview.h"

class FullAiReport;
class LibraryModel;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class Segmented;
class Spinner;
class StyledButton;
class WritingConnection;

class AIManuscriptReport : public QWidget {
    Q_OBJECT
public:
    using Library = quenbar::bindings::BookLibrary;

    AIManuscriptReport(LibraryModel& model, std::shared_ptr<Library> db, std::string projectID,
                       quenbar::Screen screen, QWidget* parent = nullptr);
    ~AIManuscriptReport() override;

    // The id every core and connection call uses: the query letter's synopsis has its own.
    QString reportID() const;
    const QString& document() const { return document_; }
    void setDocument(const QString& document);
    const QString& genre() const { return genre_; }
    bool canRun() const;
    bool running() const { return generation_ != nullptr; }

    const std::optional<quenbar::ManuscriptAiRequest>& request() const { return request_; }
    const std::optional<ReportContent>& result() const { return result_; }
    const std::optional<quenbar::ReportInput>& savedInput() const { return savedInput_; }
    const std::optional<QString>& status() const { return status_; }
    const std::optional<QString>& scanProgress() const { return scanProgress_; }

    void run();
    void cancel();

    QLabel* infoLine() const { return info_; }
    StyledButton* runButton() const { return runButton_; }
    StyledButton* setupButton() const { return setup_; }
    StyledButton* cancelButton() const { return cancel_; }
    Segmented* documentPicker() const { return documentPicker_; }
    QLineEdit* genreField() const { return genreField_; }
    ReportReview* review() const { return review_; }
    ReportResultView* resultView() const { return resultView_; }

signals:
    // The load's request facts arrived or failed, or a run ended.
    void settled();

private:
    struct Generation;

    void load();
    void runTask(const QString& reportID, const std::optional<std::string>& genre);
    void runWhole(const std::shared_ptr<Generation>& task);
    void scanned(const std::shared_ptr<Generation>& task, const quenbar::SavedFullAiReport& saved);
    void requestBuilt(const std::shared_ptr<Generation>& task, const quenbar::ManuscriptAiRequest& request);
    void replied(const std::shared_ptr<Generation>& task, const QString& reply);
    void saved(const std::shared_ptr<Generation>& task, const std::string& stored);
    bool bookCheck();
    // Shows the failure unless the task was cancelled, then finishes it.
    void fail(const std::shared_ptr<Generation>& task, const QString& message);
    void finish(const std::shared_ptr<Generation>& task);
    void setStatus(std::optional<QString> status);
    void refresh();
    void showResult();
    WritingConnection& connection() const;

    LibraryModel& model_;
    std::shared_ptr<Library> db_;
    std::string projectID_;
    quenbar::Screen screen_;

    QString document_ = QStringLiteral("letter");
    QString genre_;
    std::optional<quenbar::ManuscriptAiRequest> request_;
    std::optional<ReportContent> result_;
    std::optional<quenbar::ReportInput> savedInput_;
    std::optional<QString> status_;
    std::optional<QString> scanProgress_;
    std::shared_ptr<Generation> generation_;
    // Kept with the screen, so a failed whole-manuscript run resumes on "Run again".
    FullAiReport* fullRun_ = nullptr;
    // Raised by every load, so a late answer of an older one is dropped.
    int loads_ = 0;

    QLabel* title_ = nullptr;
    Segmented* documentPicker_ = nullptr;
    QLineEdit* genreField_ = nullptr;
    QLabel* info_ = nullptr;
    StyledButton* runButton_ = nullptr;
    StyledButton* setup_ = nullptr;
    Spinner* spinner_ = nullptr;
    StyledButton* cancel_ = nullptr;
    QLabel* progress_ = nullptr;
    QLabel* statusLine_ = nullptr;
    QWidget* resultArea_ = nullptr;
    QPointer<ReportReview> review_;
    QPointer<ReportResultView> resultView_;
    QString reviewIdentity_;
};
