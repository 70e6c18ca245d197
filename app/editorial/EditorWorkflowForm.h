#pragma once
// The sheet in which the editor writes a workflow of their own: one to eight checks in
// run order with their instructions, the workflow's instructions, the report's
// introduction and the style rules that travel with it. The core stores it as a template.

#include <memory>
#include <optional>
#include <string>
#include <vector>


#include <quenbar/bindings.h>
#include <quenbar/records.h>

#include "controls/Sheet.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

class EditorWorkflowForm : public Sheet {
    Q_OBJECT
public:
    using Library = quenbar::bindings::BookLibrary;

    EditorWorkflowForm(std::shared_ptr<Library> db, std::string language, std::optional<quenbar::EditorTemplate> seed,
                       QWidget* parent = nullptr);

    // The form for a pin: a new workflow when the pin is empty, a saved template, or a
    // built-in workflow; a duplicate starts as a copy without id. None when the pin opens nothing.
    static EditorWorkflowForm* forPin(const std::shared_ptr<Library>& db, const std::string& language,
                                      const std::string& pinId, bool duplicate, QWidget* parent);

    // The template a save hands to the core.
    quenbar::EditorTemplate draft() const;

signals:
    void saved();

private:
    void refreshSteps();
    void refreshRules();
    void fillMenu();
    void save();
    void updateSave();

    std::shared_ptr<Library> db_;
    std::string language_;
    std::optional<quenbar::EditorTemplate> seed_;
    std::vector<quenbar::WorkflowStep> steps_;
    std::vector<quenbar::StyleRule> rules_;
    QLineEdit* name_ = nullptr;
    QPlainTextEdit* instructions_ = nullptr;
    QPlainTextEdit* introduction_ = nullptr;
    QVBoxLayout* stepsColumn_ = nullptr;
    QWidget* stepsBox_ = nullptr;
    QVBoxLayout* rulesColumn_ = nullptr;
    QWidget* rulesBox_ = nullptr;
    QPushButton* add_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* save_ = nullptr;
};
