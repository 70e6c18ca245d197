#pragma once
// The box "Chapter revision risks" of the consistency report: the book's five most
// at-risk chapters by the core's signals, read on a worker each time the box comes
// into view, and again on a refresh.

#include <memory>
#include <string>
#include <vector>

#include <QFuture>
#include <QGroupBox>

#include <quenbar/bindings.h>

class QLabel;
class QVBoxLayout;
class StyledButton;

class ChapterRiskList : public QGroupBox {
    Q_OBJECT
public:
    ChapterRiskList(std::shared_ptr<quenbar::bindings::BookLibrary> db, std::string book, QWidget* parent = nullptr);
    ~ChapterRiskList() override;

    const std::vector<quenbar::RiskRow>& rows() const { return rows_; }
    bool loading() const { return loading_; }
    StyledButton* refreshButton() const { return refresh_; }
    QLabel* message() const { return message_; }
    // The shown rows' texts.
    QStringList rowTexts() const;
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Loaded;
    void display();

    std::shared_ptr<quenbar::bindings::BookLibrary> db_;
    std::string book_;
    std::vector<quenbar::RiskRow> rows_;
    bool loading_ = false;
    int generation_ = 0;
    StyledButton* refresh_;
    QLabel* message_;
    QVBoxLayout* list_;
    QFuture<std::shared_ptr<Loaded>> task_;
};
