/*
 * Edits a working copy of a template's steps and rules and builds a template from it again on
 * saving. The rows are drawn from steps_ and rules_: a button changes the list and then rebuilds
 * its rows, while typing writes into the list and leaves the rows standing. Name, instructions and
 * introduction live in their fields until draft() reads them. save() hands the draft to the
 * library and closes the sheet only when that succeeds.
 */
#include "editorial/EditorWorkflowForm.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/DisclosureGroup.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Spacing.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Runs during a click on a button inside the column, so widgets go through deleteLater instead of
// being deleted at once. They are hidden first because they would otherwise show beside the new
// rows until the event loop deletes them. takeAt gives up the layout item, so it is deleted here.
void clear(QVBoxLayout* column) {
    while (auto* item = column->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

// A text field that grows with its content.
QPlainTextEdit* growingField(const QString& label, const std::string& text, QWidget* parent) {
    auto* field = new QPlainTextEdit(qs(text), parent);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height follows the line count with a floor of two: one line of text still gets room for
    // two, five lines get five times the line spacing plus Space::m. It has to run once by hand,
    // since the initial text was set before the connection.
    const auto fit = [field] {
        const int lines = std::max(2, field->document()->lineCount());
        field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + Space::m);
    };
    QObject::connect(field, &QPlainTextEdit::textChanged, field, fit);
    fit();
    return field;
}

}  // namespace

EditorWorkflowForm::EditorWorkflowForm(std::shared_ptr<Library> db, std::string language,
                                       std::optional<quenbar::EditorTemplate> seed, QWidget* parent)
    : Sheet(QString(), parent), db_(std::move(db)), language_(std::move(language)), seed_(std::move(seed)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(420);
    if (seed_) {
        steps_ = seed_->steps;
        rules_ = seed_->rules;
    }
    layout()->setContentsMargins(Space::even(Space::xl));
    setCloseControl(uiText("Cancel"));
    QVBoxLayout* column = body();
    column->setSpacing(Space::s);

    name_ = new QLineEdit(seed_ ? qs(seed_->name) : QString(), this);
    name_->setPlaceholderText(uiText("Workflow name"));
    name_->setAccessibleName(uiText("Workflow name"));
    connect(name_, &QLineEdit::textChanged, this, &EditorWorkflowForm::updateSave);
    column->addWidget(name_);

    stepsBox_ = new QWidget(this);
    stepsColumn_ = new QVBoxLayout(stepsBox_);
    stepsColumn_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(stepsBox_);

    add_ = new QPushButton(uiText("Add a check"), this);
    auto* menu = new QMenu(add_);
    connect(menu, &QMenu::aboutToShow, this, &EditorWorkflowForm::fillMenu);
    add_->setMenu(menu);
    column->addWidget(add_, 0, Qt::AlignLeft);

    instructions_ = growingField(uiText("Workflow instructions"), seed_ ? seed_->instructions : "", this);
    column->addWidget(instructions_);
    introduction_ = growingField(uiText("Report introduction"), seed_ ? seed_->reportIntroduction : "", this);
    column->addWidget(introduction_);

    rulesBox_ = new QWidget(this);
    rulesColumn_ = new QVBoxLayout(rulesBox_);
    rulesColumn_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new DisclosureGroup(uiText("Style rules"), rulesBox_, this));

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("formError"));
    error_->setWordWrap(true);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(error_);

    save_ = addActionButton(SheetAction::primary, uiText("Save workflow"));
    save_->setDefault(true);
    connect(save_, &QPushButton::clicked, this, &EditorWorkflowForm::save);

    // These come last because refreshSteps() ends in updateSave(), which needs save_ to exist.
    refreshSteps();
    refreshRules();
}

// The prefix "saved:" has six characters, so substr(6) turns "saved:abc" into the id "abc"; other
// pins are looked up among the built-in templates. A catalog that throws while being read counts
// as nothing found and gives null. A duplicate loses its id here, so draft() later hands over an
// empty one.
EditorWorkflowForm* EditorWorkflowForm::forPin(const std::shared_ptr<Library>& db, const std::string& language,
                                               const std::string& pinId, bool duplicate, QWidget* parent) {
    if (!db) return nullptr;
    if (pinId.empty()) return new EditorWorkflowForm(db, language, std::nullopt, parent);
    std::optional<quenbar::EditorTemplate> found;
    if (pinId.starts_with("saved:")) {
        try {
            for (const auto& saved : db->editorialCatalogSettings().templates)
                if (saved.id == pinId.substr(6)) {
                    found = saved;
                    break;
                }
        } catch (const std::exception&) {
        }
    } else {
        found = quenbar::bindings::editorialTemplate(pinId);
    }
    if (!found) return nullptr;
    if (duplicate) {
        found->id.clear();
        found->name = quenbar::bindings::editorialTemplateCopyName(found->name);
    }
    return new EditorWorkflowForm(db, language, std::move(found), parent);
}

// The template's own preset follows the first step, so moving another check to the top changes it;
// without steps it keeps its default. The id is the seed's, and empty for a new workflow.
quenbar::EditorTemplate EditorWorkflowForm::draft() const {
    quenbar::EditorTemplate out;
    out.id = seed_ ? seed_->id : std::string();
    out.name = name_->text().toStdString();
    if (!steps_.empty()) out.preset = steps_.front().preset;
    out.instructions = instructions_->toPlainText().toStdString();
    out.steps = steps_;
    out.rules = rules_;
    out.reportIntroduction = introduction_->toPlainText().toStdString();
    return out;
}

void EditorWorkflowForm::refreshSteps() {
    clear(stepsColumn_);
    const int count = int(steps_.size());
    for (int i = 0; i < count; ++i) {
        const quenbar::Preset preset = steps_[i].preset;
        auto* row = new QWidget(stepsBox_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        const auto tool = quenbar::bindings::editorialResolveTool(preset, language_);
        line->addWidget(new QLabel(QLocale().toString(i + 1) + QStringLiteral(". ") + qs(tool.label), row), 1);
        // Each action is followed by a full rebuild, so the index captured by a visible row always
        // matches the current order.
        const auto button = [&](const char* text, bool enabled, auto action) {
            auto* b = new QPushButton(uiText(text), row);
            b->setEnabled(enabled);
            connect(b, &QPushButton::clicked, this, [this, action] {
                action();
                refreshSteps();
            });
            line->addWidget(b);
        };
        // With three steps the first cannot move up (0 > 0 fails) and the third cannot move down
        // (2 + 1 < 3 fails), which keeps both swaps inside the vector.
        button(QB_TEXT("Move up"), i > 0, [this, i] { std::swap(steps_[i], steps_[i - 1]); });
        button(QB_TEXT("Move down"), i + 1 < count, [this, i] { std::swap(steps_[i], steps_[i + 1]); });
        button(QB_TEXT("Remove"), true, [this, i] { steps_.erase(steps_.begin() + i); });
        stepsColumn_->addWidget(row);

        // Looks the step up by preset at each edit instead of holding a pointer, which a change to
        // the vector could leave dangling. fillMenu() disables presets already in the list, so an
        // added check is not a second one of its kind.
        const auto first = [this, preset] {
            return std::find_if(steps_.begin(), steps_.end(), [preset](const auto& s) { return s.preset == preset; });
        };
        auto* instructions = new QLineEdit(stepsBox_);
        instructions->setPlaceholderText(uiText("Check instructions"));
        instructions->setAccessibleName(uiText("Check instructions"));
        if (const auto step = first(); step != steps_.end()) {
            instructions->setText(qs(step->instructions));
            // setText leaves the cursor at the end, where a long text would show only its tail.
            instructions->setCursorPosition(0);
        }
        // textEdited fires for typing but not for setText, and nothing is rebuilt here, so the
        // field keeps its focus and cursor.
        connect(instructions, &QLineEdit::textEdited, this, [this, first](const QString& text) {
            if (const auto step = first(); step != steps_.end()) step->instructions = text.toStdString();
        });
        stepsColumn_->addWidget(instructions);
    }
    updateSave();
}

// Filled anew each time the menu opens, so the entries match the current steps. With seven steps a
// check that is not yet present can still be added; with eight every entry is disabled.
void EditorWorkflowForm::fillMenu() {
    auto* menu = add_->menu();
    menu->clear();
    const auto library = quenbar::bindings::editorialToolLibrary(quenbar::ToolFilter::free, "all", "", language_);
    for (const auto& tool : library.tools) {
        auto* item = menu->addAction(qs(tool.label));
        item->setData(qs(tool.id));
        const bool present = std::any_of(steps_.begin(), steps_.end(), [&](const auto& s) { return s.preset == tool.preset; });
        item->setEnabled(!present && steps_.size() < 8);
        connect(item, &QAction::triggered, this, [this, preset = tool.preset] {
            steps_.push_back({preset, ""});
            refreshSteps();
        });
    }
}

void EditorWorkflowForm::refreshRules() {
    clear(rulesColumn_);
    for (const auto& rule : rules_) {
        auto* row = new QWidget(rulesBox_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        // Edits find their rule by id, since positions shift when another rule is removed; rules
        // sharing an id would change together. The member pointer lets one helper serve both the
        // term and the preferred spelling.
        const auto bind = [this, id = rule.id](const QString& label, const std::string& value, std::string quenbar::StyleRule::*field,
                                             QWidget* parent) {
            auto* edit = new QLineEdit(qs(value), parent);
            edit->setPlaceholderText(label);
            edit->setAccessibleName(label);
            connect(edit, &QLineEdit::textEdited, this, [this, id, field](const QString& text) {
                for (auto& r : rules_)
                    if (r.id == id) r.*field = text.toStdString();
            });
            return edit;
        };
        line->addWidget(bind(uiText("Term"), rule.term, &quenbar::StyleRule::term, row));
        line->addWidget(bind(uiText("Preferred spelling"), rule.preferred, &quenbar::StyleRule::preferred, row));
        auto* remove = new QPushButton(uiText("Remove"), row);
        connect(remove, &QPushButton::clicked, this, [this, id = rule.id] {
            std::erase_if(rules_, [&](const auto& r) { return r.id == id; });
            refreshRules();
        });
        line->addWidget(remove);
        rulesColumn_->addWidget(row);
    }
    auto* add = new QPushButton(uiText("Add style rule"), rulesBox_);
    connect(add, &QPushButton::clicked, this, [this] {
        rules_.push_back(quenbar::bindings::editorialStyleRules());
        refreshRules();
    });
    rulesColumn_->addWidget(add, 0, Qt::AlignLeft);
}

void EditorWorkflowForm::updateSave() { save_->setEnabled(!steps_.empty() && !name_->text().isEmpty()); }

// When the library throws, the sheet stays open with everything typed and shows the message, so
// saving can be tried again. saved() is emitted before accept() closes the form.
void EditorWorkflowForm::save() {
    if (steps_.empty()) return;
    try {
        db_->editorialCatalogSaveTemplate(draft());
    } catch (const std::exception& failure) {
        error_->setText(qs(LibraryModel::errorMessage(failure)));
        return;
    }
    emit saved();
    accept();
}
