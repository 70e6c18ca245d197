#pragma once
// The report of one local analysis of the open book. It keeps the analysis's input
// values, runs the analysis on a worker thread whenever they change, and draws the
// newest report: its title, subtitle and blocks. A run that a later change replaced
// never reaches the screen.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include <quenbar/records.h>

class PlanningView;
class QLabel;
class QVBoxLayout;

class ManuscriptReports : public QWidget {
    Q_OBJECT
public:
    using Inputs = std::map<std::string, std::string>;

    explicit ManuscriptReports(PlanningView& host, QWidget* parent = nullptr);
    ~ManuscriptReports() override;

    PlanningView& host() const { return host_; }
    const Inputs& inputs() const { return inputs_; }
    const std::optional<quenbar::ToolReport>& report() const { return report_; }
    const std::optional<std::string>& error() const { return error_; }
    const std::optional<std::string>& columnKey() const { return columnKey_; }
    // Runs started so far; the newest is the only one whose outcome is drawn.
    int runs() const { return generation_; }

    // The rule of choices and cards: a speed preset drops a typed custom speed.
    void setInput(const std::string& id, const std::string& value);
    // Toggles and fields store their value as it is.
    void storeInput(const std::string& id, const std::string& value);
    void chooseColumn(const std::string& key);
    // False once the screen starts to go: a field that commits as it closes stores nothing.
    std::shared_ptr<bool> alive() const { return alive_; }

signals:
    // A run's outcome was drawn.
    void shown();

private:
    void runTool();
    void apply(int generation, const quenbar::ToolReport* report, const std::string* error);
    void render();

    PlanningView& host_;
    Inputs inputs_;
    std::optional<quenbar::ToolReport> report_;
    std::optional<std::string> error_;
    std::optional<std::string> columnKey_;
    int generation_ = 0;
    QVBoxLayout* column_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
